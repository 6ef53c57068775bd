// The sound output: one device, and sound buffers mixed onto it in software.
//
// A buffer holds PCM data (8-bit unsigned or 16-bit signed, 1 or 2 channels,
// any rate) and plays it once or looping, resampled to the device rate, with a
// volume and a pan in hundredths of a decibel. Duplicates share the sample
// data of their source but have their own play state. The mixer runs on the
// audio thread; the buffer calls may come from any thread (a streaming worker
// locks and refills its buffer while the main thread plays others), while
// OpenDevice and CloseDevice belong to the thread that owns the device.
#ifndef BRIMEL_PLATFORM_SOUND_DEVICE_H
#define BRIMEL_PLATFORM_SOUND_DEVICE_H

#include <cstdint>

#include "platform/event.h"

namespace plat::snd {

struct PcmFormat {
  uint16_t channels;       // 1 or 2
  uint32_t rate;           // frames per second of the data
  uint16_t bitsPerSample;  // 8 (unsigned) or 16 (signed, little-endian)
};

constexpr int32_t VOLUME_MAX = 0;       // full volume
constexpr int32_t VOLUME_MIN = -10000;  // silence
constexpr int32_t PAN_LEFT = -10000;    // right side silent
constexpr int32_t PAN_RIGHT = 10000;    // left side silent
constexpr uint32_t FREQUENCY_MIN = 100;
constexpr uint32_t FREQUENCY_MAX = 200000;
// A notification offset that fires when the buffer stops (at its end or by
// Stop) instead of at a play position.
constexpr uint32_t NOTIFY_STOP = 0xFFFFFFFFu;

class Buffer;

// Whether the audio subsystem can be used at all (a driver can be started).
bool AudioAvailable();
// Starts opening the one output device without waiting for it, so that
// where the system allows it the wait for its audio overlaps other start-up
// work; OpenDevice finishes it. False when the device is open or opening already, or cannot be started.
bool PrepareDevice();
// Opens the one output device (or finishes what PrepareDevice started); true
// when it is open (also when it already was). Music played by name shares
// this device.
bool OpenDevice();
// Stops every buffer still alive and detaches it, then closes the device
// (one still opening is waited for and closed).
// Detached buffers stay valid objects (silent; Play fails) until their owner
// calls ReleaseBuffer, so an owner that outlives the device is safe.
void CloseDevice();
bool DeviceOpen();
// Frames per second of the open device (0 when closed).
uint32_t DeviceRate();
// Output frames the mixer has produced since the device opened. Lets a caller
// wait on an amount of audio instead of on time.
uint64_t MixedFrames();

// A stopped, silent buffer of `bytes` bytes, at position 0, volume 0, pan 0,
// frequency = the format's rate. Null when the device is closed, `bytes` is 0
// or the format is not supported.
Buffer* CreateBuffer(const PcmFormat& format, uint32_t bytes);
// A new buffer sharing `source`'s data, stopped, at position 0, with the
// source's volume, pan and frequency. Null on failure.
Buffer* DuplicateBuffer(Buffer* source);
// Stops the buffer and frees it; the data goes with its last user. Once this
// returns, the mixer never touches the buffer or its event again.
void ReleaseBuffer(Buffer* buffer);

// Writable view of `bytes` bytes from `offset`, in two parts when the range
// wraps past the end (part 2 then starts at 0; else it is null with length 0).
// The view holds the buffer's current content; what is written is heard from
// Unlock on (Unlock copies at most the lengths it is given). One lock per
// buffer at a time; false when `bytes` is 0 or larger than the buffer.
bool Lock(Buffer* buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* len1,
          void** part2, uint32_t* len2);
// False when the parts are not those of the buffer's open lock.
bool Unlock(Buffer* buffer, void* part1, uint32_t len1, void* part2, uint32_t len2);

// Starts (or, when already playing, changes the looping flag). False when the
// device is closed.
bool Play(Buffer* buffer, bool looping);
// Stops; the play position stays where it was. A buffer that plays to its
// end without looping stops by itself and goes back to position 0.
void Stop(Buffer* buffer);
bool IsPlaying(Buffer* buffer);
// Play position and the first byte safe to write ahead of it (the mixer may
// still read the frames in between).
bool GetPosition(Buffer* buffer, uint32_t* play, uint32_t* write);
void SetPosition(Buffer* buffer, uint32_t play);
void SetVolume(Buffer* buffer, int32_t hundredthsOfDb);  // VOLUME_MIN .. VOLUME_MAX
void SetPan(Buffer* buffer, int32_t hundredthsOfDb);     // PAN_LEFT .. PAN_RIGHT
// 0 restores the format's rate; other values outside FREQUENCY_MIN ..
// FREQUENCY_MAX are refused (false) and leave the frequency as it was.
bool SetFrequency(Buffer* buffer, uint32_t hz);
uint32_t BufferBytes(Buffer* buffer);
// Signals `event` each time the play position reaches one of the offsets
// (NOTIFY_STOP: when the buffer stops). Replaces the previous set; a count of
// 0 removes it. The mixer only signals; it never calls back into other code.
void SetNotifications(Buffer* buffer, const uint32_t* offsets, int count, AutoResetEvent* event);

// Music that the player renders itself plays beside the buffers: the source
// writes `frames` frames of interleaved signed 16-bit stereo at the device
// rate into `out` (silence where it has nothing) at the start of every
// mixing pass, on the audio thread, and the buffers are mixed over it. Null
// takes it away; once that call returns, the old source is never called
// again. The master volume of the buffers does not touch it.
using MusicSource = void (*)(int16_t* out, int frames);
void SetMusicSource(MusicSource source);

// Mixes every playing buffer into `frames` frames of interleaved signed 16-bit
// output at the device's rate and channel count, adding to what is there, as
// the audio thread does. For benchmarks of the mixing cost.
void MixInto(int16_t* out, int frames);

}  // namespace plat::snd

#endif
