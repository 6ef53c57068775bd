// Music sources on Linux: libsndfile for sampled formats (WAV, AIFF, FLAC,
// Ogg Vorbis, Opus, MP3, ...), libopenmpt for tracker modules, loaded with
// the first module (system_library.h; sources open on the track's worker).
#include "platform/music_source.h"

#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/sdl/system_library.h"

namespace plat::music {

namespace {

#define BRIMEL_OPENMPT_ENTRIES(X)                                                                        \
  X(openmpt_module_create_from_memory2) X(openmpt_module_destroy) X(openmpt_module_get_duration_seconds) \
  X(openmpt_module_read_interleaved_float_stereo) X(openmpt_module_set_position_seconds)                 \
  X(openmpt_log_func_silent) X(openmpt_error_func_ignore)

struct Openmpt {
  BRIMEL_OPENMPT_ENTRIES(BRIMEL_ENTRY_DECLARE)
};

// Null when the library is missing or lacks an entry point.
const Openmpt* LoadOpenmpt() {
  static const Openmpt* const loaded = LoadTable<Openmpt>("libopenmpt.so.0", [](void* library, Openmpt& table) {
    bool ok = true;
    BRIMEL_OPENMPT_ENTRIES(BRIMEL_ENTRY_RESOLVE)
    return ok;
  });
  return loaded;
}

class SoundFile : public Source {
 public:
  static std::unique_ptr<Source> Open(const char* fileName) {
    SF_INFO info{};
    SNDFILE* file = sf_open(fileName, SFM_READ, &info);
    if (!file) return nullptr;
    auto s = std::make_unique<SoundFile>();
    s->file_ = file;
    s->rate = info.samplerate;
    s->channels = info.channels;
    s->frames = info.frames;
    return s;
  }
  ~SoundFile() override { sf_close(file_); }
  size_t Read(float* out, size_t n) override {
    sf_count_t got = sf_readf_float(file_, out, static_cast<sf_count_t>(n));
    return got > 0 ? static_cast<size_t>(got) : 0;
  }
  void Rewind() override { sf_seek(file_, 0, SEEK_SET); }

 private:
  SNDFILE* file_ = nullptr;
};

// Tracker modules, rendered by libopenmpt straight at the device rate.
class Module : public Source {
 public:
  static std::unique_ptr<Source> Open(const char* fileName, uint32_t deviceRate) {
    std::vector<char> bytes;
    if (FILE* f = std::fopen(fileName, "rb")) {
      char block[65536];
      size_t n;
      while ((n = std::fread(block, 1, sizeof block, f)) > 0 && bytes.size() < kMaxModuleBytes)
        bytes.insert(bytes.end(), block, block + n);
      std::fclose(f);
    }
    const Openmpt* mpt = LoadOpenmpt();
    if (!mpt || bytes.empty() || bytes.size() >= kMaxModuleBytes) return nullptr;
    openmpt_module* module = mpt->openmpt_module_create_from_memory2(
        bytes.data(), bytes.size(), mpt->openmpt_log_func_silent, nullptr, mpt->openmpt_error_func_ignore, nullptr,
        nullptr, nullptr, nullptr);
    if (!module) return nullptr;
    auto s = std::make_unique<Module>();
    s->mpt_ = mpt;
    s->module_ = module;
    s->rate = static_cast<int>(deviceRate);
    s->channels = 2;
    s->frames = static_cast<int64_t>(std::llround(mpt->openmpt_module_get_duration_seconds(module) * deviceRate));
    return s;
  }
  ~Module() override { mpt_->openmpt_module_destroy(module_); }
  size_t Read(float* out, size_t n) override {
    size_t done = 0;
    while (done < n) {
      size_t got = mpt_->openmpt_module_read_interleaved_float_stereo(module_, rate, n - done, out + 2 * done);
      if (got == 0) break;
      done += got;
    }
    return done;
  }
  void Rewind() override { mpt_->openmpt_module_set_position_seconds(module_, 0.0); }

 private:
  static constexpr size_t kMaxModuleBytes = 64u << 20;
  const Openmpt* mpt_ = nullptr;
  openmpt_module* module_ = nullptr;
};

// Tracker modules are known by name: libsndfile would refuse them, and no
// test of their bytes is as sure as the name a program gave its file.
bool IsModuleName(const char* fileName) {
  return HasExtension(fileName, {".mod", ".xm", ".s3m", ".it", ".669", ".amf", ".dsm", ".far", ".gdm", ".imf",
                                 ".med", ".mtm", ".okt", ".stm", ".stx", ".ult", ".uni", ".mptm"});
}

}  // namespace

std::unique_ptr<Source> OpenSource(const char* fileName, uint32_t deviceRate) {
  return IsModuleName(fileName) ? Module::Open(fileName, deviceRate) : SoundFile::Open(fileName);
}

}  // namespace plat::music
