#include "platform/midi_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat::midi {
namespace {

constexpr uint32_t kDefaultTempo = 500000;  // microseconds per quarter note: 120 beats a minute
// Times beyond this many frames (millions of years) are held there, so a
// file of absurd delta times still converts without overflow.
constexpr double kMaxFrame = 4.0e18;

uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
  size_t Left() const { return static_cast<size_t>(end_ - p_); }
  bool Byte(uint8_t& b) {
    if (p_ == end_) return false;
    b = *p_++;
    return true;
  }
  // A variable-length quantity: at most four bytes, seven bits each.
  bool Vlq(uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!Byte(b)) return false;
      v = v << 7 | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  const uint8_t* Take(uint32_t n) {
    if (Left() < n) return nullptr;
    const uint8_t* at = p_;
    p_ += n;
    return at;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

struct Timed {
  uint64_t tick;
  Event event;
};

struct TempoChange {
  uint64_t tick;
  uint32_t microsPerQuarter;
};

// Reads one track's events; returns the tick of its last whole event. A
// malformed or cut event ends the track where it starts.
uint64_t ReadTrack(Reader r, std::vector<Timed>& out, std::vector<TempoChange>& tempos,
                   std::vector<uint8_t>& sysex) {
  uint64_t tick = 0;
  uint64_t last = 0;
  uint8_t running = 0;
  for (;;) {
    uint32_t delta;
    uint8_t b;
    if (!r.Vlq(delta) || !r.Byte(b)) break;
    tick += delta;
    // Running status goes on across meta and system exclusive events. The
    // file format says they cancel it, but files that go on without a new
    // status byte are common, and players take the data as the old status's.
    if (b == 0xFF) {  // meta event
      uint8_t type;
      uint32_t len;
      const uint8_t* d = nullptr;
      if (!r.Byte(type) || !r.Vlq(len) || !(d = r.Take(len))) break;
      last = tick;
      if (type == 0x2F) break;  // end of track
      if (type == 0x51 && len >= 3)
        tempos.push_back({tick, static_cast<uint32_t>(d[0]) << 16 | static_cast<uint32_t>(d[1]) << 8 | d[2]});
      continue;
    }
    if (b == 0xF0 || b == 0xF7) {  // system exclusive, or an escaped message (not sent)
      uint32_t len;
      const uint8_t* d = nullptr;
      if (!r.Vlq(len) || !(d = r.Take(len))) break;
      last = tick;
      if (b == 0xF0 && len > 0 && d[len - 1] == 0xF7) --len;
      if (b == 0xF0 && len > 0) {
        Event e{0, 0xF0, 0, 0, static_cast<uint32_t>(sysex.size()), len};
        sysex.insert(sysex.end(), d, d + len);
        out.push_back({tick, e});
      }
      continue;
    }
    uint8_t status = running;
    uint8_t d1;
    if (b & 0x80) {
      if (b >= 0xF0) break;  // no other system message belongs in a file
      status = running = b;
      if (!r.Byte(d1)) break;
    } else {
      if (!running) break;  // a data byte with no status to run on
      d1 = b;
    }
    uint8_t d2 = 0;
    uint8_t kind = status & 0xF0;
    if (kind != 0xC0 && kind != 0xD0 && !r.Byte(d2)) break;
    if ((d1 | d2) & 0x80) break;
    last = tick;
    out.push_back({tick, Event{0, status, d1, d2, 0, 0}});
  }
  return last;
}

}  // namespace

bool Read(const uint8_t* data, size_t size, uint32_t rate, Song& song) {
  song = Song{};
  if (!data || rate == 0 || size < 14 || size > UINT32_MAX || std::memcmp(data, "MThd", 4) != 0) return false;
  uint32_t headerLen = Be32(data + 4);
  if (headerLen < 6 || headerLen > size - 8) return false;
  uint16_t division = Be16(data + 12);
  // Seconds per tick for time-code divisions; quarter notes otherwise.
  double secondsPerTick = 0;
  if (division & 0x8000) {
    int fps = -static_cast<int8_t>(division >> 8);
    int ticksPerFrame = division & 0xFF;
    if (fps <= 0 || ticksPerFrame == 0) return false;
    secondsPerTick = 1.0 / ((fps == 29 ? 29.97 : fps) * ticksPerFrame);
  } else if (division == 0) {
    return false;
  }

  std::vector<Timed> timed;
  std::vector<TempoChange> tempos;
  uint64_t lastTick = 0;
  bool anyTrack = false;
  size_t at = 8 + static_cast<size_t>(headerLen);
  while (size - at >= 8) {
    uint32_t len = Be32(data + at + 4);
    size_t body = at + 8;
    size_t n = std::min<size_t>(len, size - body);  // a last chunk cut short is read as far as it goes
    if (std::memcmp(data + at, "MTrk", 4) == 0) {
      size_t first = timed.size();
      uint64_t last = ReadTrack(Reader(data + body, n), timed, tempos, song.sysex);
      // Tracks play side by side: merge this one into the time order.
      std::inplace_merge(timed.begin(), timed.begin() + static_cast<long>(first), timed.end(),
                         [](const Timed& a, const Timed& b) { return a.tick < b.tick; });
      lastTick = std::max(lastTick, last);
      anyTrack = true;
    }
    at = body + n;
  }
  if (!anyTrack) return false;
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });

  // Ticks to frames through the tempo map (time-code divisions have none).
  size_t next = 0;
  uint64_t segmentTick = 0;
  double segmentSeconds = 0;
  double tempo = kDefaultTempo;
  auto frameAt = [&](uint64_t tick) {
    double seconds;
    if (secondsPerTick > 0) {
      seconds = static_cast<double>(tick) * secondsPerTick;
    } else {
      while (next < tempos.size() && tempos[next].tick <= tick) {
        segmentSeconds += static_cast<double>(tempos[next].tick - segmentTick) * tempo / 1e6 / division;
        segmentTick = tempos[next].tick;
        tempo = tempos[next].microsPerQuarter;
        ++next;
      }
      seconds = segmentSeconds + static_cast<double>(tick - segmentTick) * tempo / 1e6 / division;
    }
    double frame = std::round(seconds * rate);
    return static_cast<uint64_t>(std::min(frame, kMaxFrame));
  };
  song.events.reserve(timed.size());
  for (Timed& t : timed) {
    t.event.frame = frameAt(t.tick);
    song.events.push_back(t.event);
  }
  song.length = frameAt(lastTick);
  return true;
}

}  // namespace plat::midi
