/*
 * Keeps one table of sound buffers in which an entry is either a loaded sample or a channel
 * holding a duplicate of a sample's buffer. Loading fills a sample entry, and playing picks an
 * idle buffer of that sample or duplicates one into a free entry, then sets pan, level and rate
 * before starting it. Init must succeed before loading or playing does anything. Update has to run
 * regularly: it follows the listener, notices sounds that have ended and releases channels left
 * idle, and until it runs an ended sound still counts as playing.
 */
#include "sound/snd.h"

#include <cmath>

#include "core/log.h"
#include "core/sys_main.h"
#include "platform/sound_device.h"
#include "sound/s_ogg.h"
#include "sound/s_wav.h"

namespace dev = plat::snd;

namespace {

void SndLog(std::string_view msg) { LogTagged(TAG_SOUND, msg); }

// The message brings the opening quote; this adds the name and the closing one.
void SndLogName(std::string_view msg, const std::string& name) {
  std::string line(msg);
  line += name;
  line += '"';
  SndLog(line);
}

bool ValidEntry(int32_t n) { return n >= 0 && n < TSnd::kEntries; }

// An operation with mask m selects an entry when m is -1 or when the entry's
// group AND m, read as a signed value, is positive.
bool GroupMatches(int32_t group, int32_t mask) { return mask == -1 || (group & mask) > 0; }

}  // namespace

TSnd::TSnd() = default;

TSnd::~TSnd() {
  CloseMusic();
  // No stream is left to refill.
  OggEndWorker();
  // Every buffer goes before the device closes; the device object is ours
  // alone, so nothing can reach it after this.
  ReleaseAll();
  dev::CloseDevice();
  // Another object registered in the meantime stays registered.
  if (Registry.Snd == this) Registry.Snd = nullptr;
}

void TSnd::ReleaseEntryBuffer(TSndEntry& e) {
  if (!e.buffer) return;
  dev::ReleaseBuffer(e.buffer);
  e.buffer = nullptr;
}

void TSnd::ReleaseAll() {
  for (TSndEntry& e : entries_) ReleaseEntryBuffer(e);
}

void TSnd::Prepare() { prepared_ = dev::PrepareDevice(); }

// Init clears prepared_, so a call after it does nothing and cannot close a device that is in use.
void TSnd::Unprepare() {
  if (prepared_) dev::CloseDevice();
  prepared_ = false;
}

void TSnd::Init() {
  const bool prepared = prepared_;
  prepared_ = false;
  if (!dev::AudioAvailable()) {
    if (prepared) dev::CloseDevice();
    return;
  }
  // A second call keeps the open device but drops whatever the table held.
  ReleaseAll();
  if (!dev::OpenDevice()) {
    initialised_ = false;
    SndLog("Fatal Error \"DirectSoundCreate\"");
    return;
  }
  // Safe to overwrite only because ReleaseAll has already given the buffers back; the pointers are
  // lost here.
  for (TSndEntry& e : entries_) e = TSndEntry{};
  masterVolume_ = 100;
  frequency_ = 22050;
  panFactor_ = 0.1f;
  // At this falloff a sound at distance 100 plays at 50 percent and at distance 200 is silent.
  falloff_ = 0.005f;
  listenerPos_[0] = listenerPos_[1] = listenerPos_[2] = 0;
  listenerFront_[0] = 0;
  listenerFront_[1] = 0;
  listenerFront_[2] = -1;
  listenerTop_[0] = 0;
  listenerTop_[1] = 1;
  listenerTop_[2] = 0;
  initialised_ = true;
  SndLog("DirectSound Initialized");
  bool ogg = OggReady();
  SndLog(ogg ? "Ogg Vorbis ready" : "Can't initialize Ogg Vorbis");
  // Started here, with the device, so that no music play waits for a thread.
  if (ogg) OggStartWorker();
}

// Returns the first entry without a buffer, else the last idle channel, else -1. Samples are never
// given up. With a sample in 0, idle channels in 1 and 3 and no empty entry, the result is 3. That
// entry still holds its old buffer, which the caller must release.
int32_t TSnd::FindFree() {
  int32_t idle = -1;
  for (int32_t i = 0; i < kEntries; ++i) {
    const TSndEntry& e = entries_[i];
    if (e.isSample) continue;
    if (!e.buffer) return i;
    if (!e.playing) idle = i;
  }
  return idle;
}

// A name already loaded only gains a reference: the stream is not read and the new group is
// ignored. Otherwise the entry becomes a sample only after its buffer is completely filled, so a
// failed load is never found by name. Failures, exceptions included, are logged and return -1.
int32_t TSnd::LoadWav(TStream& stream, const char* name, int32_t group) {
  const std::string key = name ? name : "";
  for (int32_t i = 0; i < kEntries; ++i) {
    TSndEntry& e = entries_[i];
    if (e.buffer && e.isSample && e.name == key) {
      ++e.refs;
      return i;
    }
  }
  int32_t n = FindFree();
  if (n < 0) return -1;
  try {
    if (!stream.Valid()) {
      SndLogName("Can't load \"", key);
      return -1;
    }
    TWavInfo info;
    switch (ReadWavHeader(stream, info)) {
      case TWavResult::Ok: break;
      case TWavResult::Invalid:
        SndLogName("Invalid wave format \"", key);
        return -1;
      case TWavResult::DataShort:
        SndLogName("Error Loading \"", key);
        return -1;
    }
    // The block size and byte rate are recomputed; the device takes only
    // plain PCM, so any other tag ends at the buffer creation below.
    TWavFormat& f = info.format;
    f.nBlockAlign = static_cast<uint16_t>((f.wBitsPerSample / 8) * f.nChannels);
    f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;

    TSndEntry& e = entries_[n];
    ReleaseEntryBuffer(e);
    e.sample = -1;  // until filled, no play may pick this entry
    e.playing = false;
    dev::Buffer* buffer = nullptr;
    if (f.pcm && f.nChannels > 0) {
      dev::PcmFormat pcm{f.nChannels, f.nSamplesPerSec, f.wBitsPerSample};
      buffer = dev::CreateBuffer(pcm, info.dataSize);
    }
    if (!buffer) {
      SndLogName("Can't create sound buffer for \"", key);
      return -1;
    }
    // Stored before it is filled, so on a later failure the table still owns the buffer and Update
    // or ReleaseAll releases it.
    e.buffer = buffer;
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    if (!dev::Lock(buffer, 0, dev::BufferBytes(buffer), &p1, &l1, &p2, &l2)) {
      SndLogName("Can't lock buffer data for \"", key);
      return -1;
    }
    // The count is checked only after Unlock, so a short read does not return with the buffer
    // locked.
    int32_t got = stream.Read(p1, static_cast<int32_t>(l1));
    if (!dev::Unlock(buffer, p1, l1, p2, l2)) {
      SndLogName("Can't unlock buffer data for \"", key);
      return -1;
    }
    if (got != static_cast<int32_t>(l1)) {
      // The header said the bytes were there; a stream that ran short
      // anyway leaves the new buffer to the service as an idle channel.
      SndLogName("Error Loading \"", key);
      return -1;
    }
    e.name = key;
    // A sample refers to itself, which lets Play use its own buffer as the first channel.
    e.sample = n;
    e.refs = 1;
    e.isSample = true;
    e.mark = false;
    e.playing = false;
    e.group = group;
    SndLogName("Loaded \"", key);
    return n;
  } catch (...) {
    SndLogName("Error Loading \"", key);
    return -1;
  }
}

int32_t TSnd::Load(const char* name, int32_t group) {
  if (!initialised_) return -1;
  TFileStream stream(name ? name : "");
  return LoadWav(stream, name, group);
}

// Names are shared with Load: a name already in the table returns that entry, whatever data is
// passed.
int32_t TSnd::LoadMem(const char* name, const void* data, int32_t size, int32_t group) {
  if (!initialised_) return -1;
  TMemoryStream stream(data, size);
  return LoadWav(stream, name, group);
}

// Each successful load needs its own Free: after two loads the first call lowers refs from 2 to 1
// and the second releases the buffer. Channels have refs 1 and go at once.
bool TSnd::Free(int32_t n) {
  if (!initialised_ || !ValidEntry(n) || !entries_[n].buffer) return false;
  TSndEntry& e = entries_[n];
  if (e.refs > 1) {
    --e.refs;
    return true;
  }
  ReleaseEntryBuffer(e);
  if (e.isSample) {
    // The entry may be handed out again: channels still sounding this sample
    // keep playing but are no longer found as its channels.
    for (TSndEntry& c : entries_)
      if (!c.isSample && c.sample == n) c.sample = -1;
    e.isSample = false;
    e.name.clear();
    e.group = 0;
    e.mark = false;
    e.sample = -1;
  }
  e.refs = 0;
  e.playing = false;
  return true;
}

// Returns the entry that plays, which can be the sample's own. The index comes back even if the
// device does not start the buffer; the entry then simply counts as idle.
int32_t TSnd::Play(int32_t sample, bool loop, float x, float y, float z) {
  if (!initialised_ || !ValidEntry(sample) || !entries_[sample].buffer || !entries_[sample].isSample)
    return -1;
  int32_t n = -1;
  for (int32_t i = 0; i < kEntries; ++i) {
    const TSndEntry& e = entries_[i];
    if (e.sample == sample && !e.playing && e.buffer) {
      n = i;
      break;
    }
  }
  if (n < 0) {
    n = FindFree();
    if (n < 0) return -1;
    TSndEntry& e = entries_[n];
    ReleaseEntryBuffer(e);
    e.buffer = dev::DuplicateBuffer(entries_[sample].buffer);
    if (!e.buffer) {
      // Refused: the entry stays empty rather than a channel without sound.
      e = TSndEntry{};
      return -1;
    }
    e.sample = sample;
    e.mark = false;
    e.isSample = false;
    e.group = 0;
    e.name.clear();
  }
  TSndEntry& e = entries_[n];
  // A sample's refs count its loads, so playing it through its own entry must leave them alone.
  if (!e.isSample) e.refs = 1;
  e.pos[0] = x;
  e.pos[1] = y;
  e.pos[2] = z;
  // Pan and level are set before the start, so the sound does not begin with those of the buffer's
  // previous use.
  Update3D(n);
  dev::SetFrequency(e.buffer, static_cast<uint32_t>(frequency_));
  e.playing = dev::Play(e.buffer, loop);
  return n;
}

// Channel -1 stops everything. The playing flag stays set, so that the next Update sees the change
// and starts the idle time from there.
void TSnd::Stop(int32_t channel) {
  if (!initialised_ || channel < -1 || channel >= kEntries) return;
  int32_t first = channel == -1 ? 0 : channel;
  int32_t last = channel == -1 ? kEntries - 1 : channel;
  for (int32_t i = first; i <= last; ++i)
    if (entries_[i].playing && entries_[i].buffer) dev::Stop(entries_[i].buffer);
}

// First half of a two-step release: FreeGroup frees only entries marked here. Channels carry group
// 0, so only mask -1 reaches them.
void TSnd::MarkGroup(int32_t group) {
  for (TSndEntry& e : entries_)
    if (GroupMatches(e.group, group)) e.mark = true;
}

// Drops one reference per marked entry; a sample loaded twice survives the call and keeps its
// mark.
void TSnd::FreeGroup(int32_t group) {
  for (int32_t i = 0; i < kEntries; ++i)
    if (GroupMatches(entries_[i].group, group) && entries_[i].mark) Free(i);
}

void TSnd::Volume(int32_t percent) {
  if (!initialised_) return;
  masterVolume_ = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
  // Playing sounds take the new master volume at once, each at its own
  // distance-based level, just as the next service pass would set them.
  for (int32_t i = 0; i < kEntries; ++i)
    if (entries_[i].playing && entries_[i].buffer) Update3D(i);
}

// Play applies this rate at every start, in place of the one the buffer was created with.
void TSnd::Freq(int32_t hertz) {
  if (!initialised_) return;
  frequency_ = hertz;
  for (TSndEntry& e : entries_)
    if (e.playing && e.buffer) dev::SetFrequency(e.buffer, static_cast<uint32_t>(hertz));
}

void TSnd::SetPos(int32_t channel, float x, float y, float z) {
  if (!initialised_ || !ValidEntry(channel) || !entries_[channel].buffer) return;
  TSndEntry& e = entries_[channel];
  e.pos[0] = x;
  e.pos[1] = y;
  e.pos[2] = z;
  Update3D(channel);
}

void TSnd::ListenerPos(float x, float y, float z) {
  if (!initialised_) return;
  listenerPos_[0] = x;
  listenerPos_[1] = y;
  listenerPos_[2] = z;
}

// Takes effect on panning at the next Update, which derives the right-hand vector from these two.
void TSnd::ListenerDir(float fx, float fy, float fz, float tx, float ty, float tz) {
  listenerFront_[0] = fx;
  listenerFront_[1] = fy;
  listenerFront_[2] = fz;
  listenerTop_[0] = tx;
  listenerTop_[1] = ty;
  listenerTop_[2] = tz;
}

// Accepted before Init too, but Init puts its own defaults back, here and in Falloff.
void TSnd::PanFactor(float factor) { panFactor_ = factor; }
void TSnd::Falloff(float factor) { falloff_ = factor; }

// The difference runs from the sound to the listener, hence the minus sign in the pan. With the
// listener at the origin, right (1,0,0) and default factors, a sound at (10,0,0) gives c = -1, pan
// 1000 and 95 percent.
void TSnd::Update3D(int32_t n) {
  TSndEntry& e = entries_[n];
  float d[3] = {listenerPos_[0] - e.pos[0], listenerPos_[1] - e.pos[1], listenerPos_[2] - e.pos[2]};
  float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  float c = 0;
  if (distance != 0)
    c = (d[0] * listenerRight_[0] + d[1] * listenerRight_[1] + d[2] * listenerRight_[2]) / distance;
  double pan = std::round(-10000.0 * static_cast<double>(c) * static_cast<double>(panFactor_));
  pan = pan < -10000 ? -10000 : (pan > 10000 ? 10000 : pan);
  dev::SetPan(e.buffer, static_cast<int32_t>(pan));
  double percent = std::round((1.0 - static_cast<double>(distance * falloff_)) * 100.0);
  // Written as a negation so that NaN also becomes 0 before the integer cast.
  if (!(percent > 0)) percent = 0;
  if (percent > 100) percent = 100;
  SetVol(n, static_cast<int32_t>(percent));
}

void TSnd::SetVol(int32_t n, int32_t percent) {
  percent = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
  int32_t product = percent * masterVolume_;
  int32_t volume = dev::VOLUME_MIN;
  // Each halving of the product lowers the level by about 1000: 50 percent at master 100 gives
  // 5000 and so -1000. Zero has no logarithm and keeps VOLUME_MIN.
  if (product != 0) volume = static_cast<int32_t>(std::lround(3322.0 * std::log10(product / 10000.0)));
  dev::SetVolume(entries_[n].buffer, volume);
}

void TSnd::Update() {
  if (!initialised_) return;
  const float* f = listenerFront_;
  const float* t = listenerTop_;
  // Cross product of front and top: the defaults (0,0,-1) and (0,1,0) give (1,0,0). It must
  // precede the loop, where Update3D pans by it.
  listenerRight_[0] = f[1] * t[2] - f[2] * t[1];
  listenerRight_[1] = f[2] * t[0] - f[0] * t[2];
  listenerRight_[2] = f[0] * t[1] - f[1] * t[0];
  const uint32_t now = static_cast<uint32_t>(TimeMs());
  for (int32_t i = 0; i < kEntries; ++i) {
    TSndEntry& e = entries_[i];
    if (!e.buffer) continue;
    if (dev::IsPlaying(e.buffer)) {
      Update3D(i);
      continue;
    }
    if (!e.isSample) {
      if (e.playing) {
        // The first pass that finds a channel silent only stamps the time. For the next 3000 ms
        // Play can reuse the buffer without duplicating again. The unsigned difference stays right
        // when the clock wraps: stopped at 4294967000, now 2705 gives 3001.
        e.stopTime = now;
      } else if (now - e.stopTime > 3000u) {
        ReleaseEntryBuffer(e);
      }
    }
    // Cleared for samples as well, which makes their own buffer available to Play again.
    e.playing = false;
  }
}
