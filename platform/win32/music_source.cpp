// Music sources on Windows: Media Foundation's source reader, the system's
// own decoders (WAV, MP3, AAC, WMA, FLAC on Windows 10 and later; under Wine
// through GStreamer). The file is opened as a file and only as one (never as
// a URL the reader might fetch), and decoded to 32-bit float, or to 16-bit
// PCM where the system offers no float output.
#include "platform/music_source.h"

#include "platform/win32/win32.h"

#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace plat::music {

namespace {

constexpr DWORD kAudio = static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM);

// COM for the calling thread, as long as the thread lives: the source is
// made on the caller's thread and read on the track's worker. A thread the
// program already set up for COM keeps its own set-up.
void EnterCom() {
  struct Scope {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ~Scope() {
      if (SUCCEEDED(hr)) CoUninitialize();
    }
  };
  static thread_local Scope scope;
}

// Media Foundation, started once for the process and kept.
bool StartMediaFoundation() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] { started = SUCCEEDED(MFStartup(MF_VERSION, MFSTARTUP_LITE)); });
  return started;
}

class MediaFile : public Source {
 public:
  static std::unique_ptr<Source> Open(const char* fileName) {
    EnterCom();
    if (!StartMediaFoundation()) return nullptr;
    std::wstring path = FullPath(fileName);
    if (path.empty()) return nullptr;
    auto s = std::make_unique<MediaFile>();
    IMFByteStream* stream = nullptr;
    if (FAILED(MFCreateFile(MF_ACCESSMODE_READ, MF_OPENMODE_FAIL_IF_NOT_EXIST, MF_FILEFLAGS_NONE, path.c_str(),
                            &stream)))
      return nullptr;
    HRESULT hr = MFCreateSourceReaderFromByteStream(stream, nullptr, &s->reader_);
    ReleaseCom(stream);
    if (FAILED(hr) || !s->ChooseOutput() || !s->ReadDuration()) return nullptr;
    return s;
  }
  ~MediaFile() override { ReleaseCom(reader_); }

  size_t Read(float* out, size_t frames) override {
    EnterCom();
    const size_t want = frames * static_cast<size_t>(channels);
    size_t done = 0;
    while (done < want) {
      if (used_ < pending_.size()) {
        size_t n = std::min(want - done, pending_.size() - used_);
        std::memcpy(out + done, pending_.data() + used_, n * sizeof(float));
        used_ += n;
        done += n;
        continue;
      }
      if (ended_ || !ReadSample()) break;
    }
    return done / static_cast<size_t>(channels);
  }

  void Rewind() override {
    EnterCom();
    PROPVARIANT at;
    PropVariantInit(&at);
    at.vt = VT_I8;
    at.hVal.QuadPart = 0;
    ended_ = FAILED(reader_->SetCurrentPosition(GUID_NULL, at));
    pending_.clear();
    used_ = 0;
  }

 private:
  static std::wstring FullPath(const char* fileName) {
    int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, fileName, -1, nullptr, 0);
    if (n <= 1) return {};
    std::wstring name(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, fileName, -1, name.data(), n);
    DWORD full = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (full == 0) return {};
    std::wstring path(full, L'\0');
    DWORD length = GetFullPathNameW(name.c_str(), full, path.data(), nullptr);
    if (length == 0 || length >= full) return {};
    path.resize(length);
    return path;
  }

  // The first audio stream only, as float where the system offers it, else
  // as 16-bit PCM; its rate and channels as the decoder gives them.
  bool ChooseOutput() {
    if (FAILED(reader_->SetStreamSelection(static_cast<DWORD>(MF_SOURCE_READER_ALL_STREAMS), FALSE)) ||
        FAILED(reader_->SetStreamSelection(kAudio, TRUE)))
      return false;
    for (const GUID& subtype : {MFAudioFormat_Float, MFAudioFormat_PCM}) {
      IMFMediaType* type = nullptr;
      if (FAILED(MFCreateMediaType(&type))) return false;
      type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
      type->SetGUID(MF_MT_SUBTYPE, subtype);
      if (subtype == MFAudioFormat_PCM) type->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16);
      HRESULT hr = reader_->SetCurrentMediaType(kAudio, nullptr, type);
      ReleaseCom(type);
      if (SUCCEEDED(hr) && ReadFormat()) return true;
    }
    return false;
  }

  // The output's format, as the reader now gives it.
  bool ReadFormat() {
    IMFMediaType* type = nullptr;
    if (FAILED(reader_->GetCurrentMediaType(kAudio, &type))) return false;
    GUID subtype{};
    UINT32 hz = 0, count = 0, bits = 0;
    bool ok = SUCCEEDED(type->GetGUID(MF_MT_SUBTYPE, &subtype)) &&
              SUCCEEDED(type->GetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, &hz)) &&
              SUCCEEDED(type->GetUINT32(MF_MT_AUDIO_NUM_CHANNELS, &count)) &&
              SUCCEEDED(type->GetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, &bits));
    ReleaseCom(type);
    if (!ok || hz == 0 || hz > INT32_MAX || count == 0 || count > 64) return false;
    if (subtype == MFAudioFormat_Float && bits == 32) {
      float_ = true;
    } else if (subtype == MFAudioFormat_PCM && bits == 16) {
      float_ = false;
    } else {
      return false;
    }
    if (rate != 0 && (static_cast<int>(hz) != rate || static_cast<int>(count) != channels)) return false;
    rate = static_cast<int>(hz);
    channels = static_cast<int>(count);
    return true;
  }

  // The length from the file's duration (in 100 ns units), at its rate.
  bool ReadDuration() {
    PROPVARIANT duration;
    PropVariantInit(&duration);
    if (FAILED(reader_->GetPresentationAttribute(static_cast<DWORD>(MF_SOURCE_READER_MEDIASOURCE), MF_PD_DURATION,
                                                 &duration)))
      return false;
    bool ok = duration.vt == VT_UI8;
    if (ok) frames = static_cast<int64_t>(std::llround(static_cast<double>(duration.uhVal.QuadPart) * rate / 1e7));
    PropVariantClear(&duration);
    return ok && frames > 0;
  }

  // The next decoded sample into `pending_`; false at the end or on an error
  // (the track then ends there).
  bool ReadSample() {
    pending_.clear();
    used_ = 0;
    DWORD flags = 0;
    IMFSample* sample = nullptr;
    if (FAILED(reader_->ReadSample(kAudio, 0, nullptr, &flags, nullptr, &sample)) ||
        (flags & MF_SOURCE_READERF_ERROR)) {
      ReleaseCom(sample);
      ended_ = true;
      return false;
    }
    // A decoder that changes its format part-way ends the track there.
    if ((flags & MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED) && !ReadFormat()) {
      ReleaseCom(sample);
      ended_ = true;
      return false;
    }
    if (flags & MF_SOURCE_READERF_ENDOFSTREAM) ended_ = true;
    if (sample) {
      IMFMediaBuffer* buffer = nullptr;
      BYTE* data = nullptr;
      DWORD bytes = 0;
      if (SUCCEEDED(sample->ConvertToContiguousBuffer(&buffer)) &&
          SUCCEEDED(buffer->Lock(&data, nullptr, &bytes))) {
        const size_t frameBytes = static_cast<size_t>(channels) * (float_ ? 4 : 2);
        const size_t values = bytes / frameBytes * static_cast<size_t>(channels);
        pending_.resize(values);
        if (float_) {
          std::memcpy(pending_.data(), data, values * sizeof(float));
        } else {
          for (size_t i = 0; i < values; ++i) {
            int16_t v;
            std::memcpy(&v, data + 2 * i, 2);
            pending_[i] = static_cast<float>(v) / 32768.0f;
          }
        }
        buffer->Unlock();
      }
      ReleaseCom(buffer);
      ReleaseCom(sample);
    }
    return !pending_.empty() || !ended_;
  }

  IMFSourceReader* reader_ = nullptr;
  bool float_ = true;
  bool ended_ = false;
  std::vector<float> pending_;  // decoded and not yet read
  size_t used_ = 0;
};

}  // namespace

std::unique_ptr<Source> OpenSource(const char* fileName, uint32_t) {
  if (!fileName || !*fileName) return nullptr;
  return MediaFile::Open(fileName);
}

}  // namespace plat::music
