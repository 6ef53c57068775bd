// The Ogg stream's bare reference, shared by music_ogg_stream_bench and
// bench_sound_cost: libvorbisfile decoding a whole file start to end into one
// block the size of the stream's half, as the stream's refills do, but hot
// and on the caller's thread.
#ifndef BRIMEL_BENCH_MUSIC_BARE_DECODE_H
#define BRIMEL_BENCH_MUSIC_BARE_DECODE_H

#include <string>
#include <vector>

#include "core/sys_main.h"
#include "platform/vorbisfile.h"
#include "sound/s_ogg.h"

namespace bench {

class BareDecode {
 public:
  // Needs the decoder loaded (OggReady()).
  explicit BareDecode(const std::string& file) : stream_(file), api_(plat::vorbis::Load()) {
    const ov_callbacks cb = {OggRead, OggSeek, OggClose, OggTell};
    ok_ = api_ && api_->open_callbacks(&stream_, &vf_, nullptr, 0, cb) >= 0;
  }
  ~BareDecode() {
    if (ok_) api_->clear(&vf_);
  }
  BareDecode(const BareDecode&) = delete;
  BareDecode& operator=(const BareDecode&) = delete;

  bool Ok() const { return ok_; }
  // Decodes the whole file once; returns the seconds of audio decoded.
  double Once() {
    api_->pcm_seek(&vf_, 0);
    long got = 0;
    size_t bytes = 0;
    int fill = 0;
    while ((got = api_->read(&vf_, half_.data() + fill, static_cast<int>(half_.size()) - fill, 0, 2, 1, nullptr)) > 0) {
      fill = (fill + static_cast<int>(got)) % static_cast<int>(half_.size());
      bytes += static_cast<size_t>(got);
    }
    return static_cast<double>(bytes) / (2.0 * vf_.vi->channels * static_cast<double>(vf_.vi->rate));
  }
  // Decodes one block's worth, from the beginning again at the end of the
  // file, as a looping stream's refill does; returns the seconds decoded.
  double Half() {
    int fill = 0;
    const int size = static_cast<int>(half_.size());
    while (fill < size) {
      long got = api_->read(&vf_, half_.data() + fill, size - fill, 0, 2, 1, nullptr);
      if (got > 0) {
        fill += static_cast<int>(got);
      } else if (got < 0 || api_->pcm_seek(&vf_, 0) != 0) {
        break;
      }
    }
    return static_cast<double>(fill) / (2.0 * vf_.vi->channels * static_cast<double>(vf_.vi->rate));
  }
  const char* Block() const { return half_.data(); }

 private:
  TFileStream stream_;
  const plat::vorbis::Api* api_;
  OggVorbis_File vf_{};
  bool ok_ = false;
  std::vector<char> half_ = std::vector<char>(TOGG::HALF_BYTES);
};

}  // namespace bench

#endif
