// Music decoders in the browser: the module carries libvorbisfile for Ogg
// Vorbis, and reads WAV itself (PCM of 8 to 32 bits and 32-bit float, plain
// or in the extensible header). Other formats have no decoder here.
#include "platform/music_source.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace plat::music {

namespace {

// Turns a music file into interleaved float frames, through one of two readers that the caller
// sees as a Source. OpenSource picks the reader by the file's extension, or else by trying its
// contents, and a successful Open fills in rate, channels and frames. Read then moves forward
// through the sound and returns the frames it delivered, while Rewind goes back to the first one.
// Each reader holds its file from Open to its destructor, and Read and Rewind need an Open that
// succeeded.
class OggSource final : public Source {
 public:
  bool Open(const char* fileName) {
    if (ov_fopen(fileName, &file_) != 0) return false;
    // Set before the later checks, so that the destructor also clears a file that opened but was
    // then refused.
    open_ = true;
    const vorbis_info* info = ov_info(&file_, -1);
    if (!info || info->channels < 1) return false;
    rate = static_cast<int>(info->rate);
    channels = info->channels;
    frames = ov_pcm_total(&file_, -1);
    return rate > 0;
  }
  ~OggSource() override {
    if (open_) ov_clear(&file_);
  }
  size_t Read(float* out, size_t want) override {
    size_t done = 0;
    // One decoder call may give fewer frames than asked, so the loop goes on until the request is
    // met or the stream ends.
    while (done < want) {
      float** pcm = nullptr;
      int section = 0;
      long n = ov_read_float(&file_, &pcm, static_cast<int>(std::min<size_t>(want - done, 4096)),
                             &section);
      // A gap in the data is not the end: decoding picks up again after it.
      if (n == OV_HOLE) continue;
      if (n <= 0) break;
      const vorbis_info* info = ov_info(&file_, section);
      // A chained stream whose channel count changes ends here.
      if (!info || info->channels != channels) break;
      // The decoder keeps one array per channel. In stereo, with done at 100, frame 2 of channel 1
      // goes to out[205].
      for (long f = 0; f < n; ++f)
        for (int c = 0; c < channels; ++c) out[(done + f) * channels + c] = pcm[c][f];
      done += static_cast<size_t>(n);
    }
    return done;
  }
  void Rewind() override { ov_pcm_seek(&file_, 0); }

 private:
  OggVorbis_File file_{};
  bool open_ = false;
};

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

class WavSource final : public Source {
 public:
  bool Open(const char* fileName) {
    file_ = std::fopen(fileName, "rb");
    if (!file_) return false;
    uint8_t riff[12];
    if (std::fread(riff, 1, 12, file_) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
      return false;
    bool haveFormat = false;
    for (;;) {
      uint8_t head[8];
      if (std::fread(head, 1, 8, file_) != 8) return false;
      const uint32_t size = U32(head + 4);
      if (std::memcmp(head, "fmt ", 4) == 0) {
        // The fields read below reach byte 16, and the buffer holds 64.
        if (size < 16 || size > 64) return false;
        uint8_t fmt[64];
        if (std::fread(fmt, 1, size, file_) != size) return false;
        uint16_t tag = U16(fmt);
        channels = U16(fmt + 2);
        rate = static_cast<int>(U32(fmt + 4));
        bits_ = U16(fmt + 14);
        if (tag == 0xFFFE && size >= 26) tag = U16(fmt + 24);  // the extensible header's sub-format
        float_ = tag == 3;
        if (tag != 1 && tag != 3) return false;
        if (float_ ? bits_ != 32 : (bits_ < 8 || bits_ > 32 || bits_ % 8 != 0)) return false;
        if (channels < 1 || channels > 8 || rate < 1) return false;
        haveFormat = true;
        if (size & 1) std::fseek(file_, 1, SEEK_CUR);
      } else if (std::memcmp(head, "data", 4) == 0) {
        if (!haveFormat) return false;
        frameBytes_ = static_cast<size_t>(channels) * (bits_ / 8);
        // Counts whole frames only: 10 bytes of 16-bit stereo, at 4 bytes a frame, give 2.
        frames = static_cast<int64_t>(size / frameBytes_);
        dataStart_ = std::ftell(file_);
        left_ = frames;
        return true;
      } else if (std::fseek(file_, static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) {
        return false;
      }
    }
  }
  ~WavSource() override {
    if (file_) std::fclose(file_);
  }
  size_t Read(float* out, size_t want) override {
    // Stops at the end of the data chunk, so chunks that follow it are not played as sound.
    want = std::min<size_t>(want, static_cast<size_t>(left_));
    buffer_.resize(want * frameBytes_);
    const size_t got = std::fread(buffer_.data(), frameBytes_, want, file_);
    const size_t samples = got * static_cast<size_t>(channels);
    const size_t width = bits_ / 8;
    for (size_t i = 0; i < samples; ++i) {
      const uint8_t* p = buffer_.data() + i * width;
      if (float_) {
        std::memcpy(&out[i], p, 4);
      } else if (width == 1) {
        // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives about
        // 0.992.
        out[i] = (static_cast<int>(p[0]) - 128) / 128.0f;
      } else {
        // Signed little-endian: the top bytes into a 32-bit word.
        uint32_t v = 0;
        // For 16 bits the shifts are 16 and 24, so the bytes 00 40 become 0x40000000, which is
        // 0.5. The sign bit lands at the top for every width.
        for (size_t b = 0; b < width; ++b) v |= uint32_t(p[b]) << (8 * (4 - width + b));
        out[i] = static_cast<float>(static_cast<int32_t>(v) / 2147483648.0);
      }
    }
    left_ -= static_cast<int64_t>(got);
    return got;
  }
  void Rewind() override {
    std::fseek(file_, dataStart_, SEEK_SET);
    // Without this, Read would still return nothing after the data had been played through.
    left_ = frames;
  }

 private:
  std::FILE* file_ = nullptr;
  int bits_ = 0;
  bool float_ = false;
  size_t frameBytes_ = 0;
  long dataStart_ = 0;
  int64_t left_ = 0;
  std::vector<uint8_t> buffer_;
};

}  // namespace

std::unique_ptr<Source> OpenSource(const char* fileName, uint32_t) {
  if (!fileName) return nullptr;
  if (HasExtension(fileName, {".ogg", ".oga"})) {
    auto ogg = std::make_unique<OggSource>();
    if (ogg->Open(fileName)) return ogg;
    return nullptr;
  }
  auto wav = std::make_unique<WavSource>();
  if (wav->Open(fileName)) return wav;
  // An Ogg file under another name.
  auto ogg = std::make_unique<OggSource>();
  if (ogg->Open(fileName)) return ogg;
  return nullptr;
}

}  // namespace plat::music
