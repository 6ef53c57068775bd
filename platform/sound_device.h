// The sound output: one device, and sound buffers mixed onto it in software.
//
// A buffer holds PCM data (8-bit unsigned or 16-bit signed, 1 or 2 channels,
// any rate) and plays it once or looping, resampled to the device rate, with a
// volume and a pan in hundredths of a decibel. Duplicates share the sample
// data of their source but have their own play state. The mixer runs on the
// audio thread; every call here may come from any thread.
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

class Buffer;

// Opens the one output device; true when it is open (also when it already
// was). Music played by name shares this device.
bool OpenDevice();
// Stops and forgets every buffer still alive, then closes the device.
void CloseDevice();
bool DeviceOpen();
// Frames per second of the open device (0 when closed).
uint32_t DeviceRate();

// A stopped, silent buffer of `bytes` bytes, at position 0, volume 0, pan 0,
// frequency = the format's rate. Null when the device is closed or the format
// is not supported.
Buffer* CreateBuffer(const PcmFormat& format, uint32_t bytes);
// A new buffer sharing `source`'s data, stopped, at position 0, with the
// source's volume, pan and frequency. Null on failure.
Buffer* DuplicateBuffer(Buffer* source);
// Stops the buffer and frees it; the data goes with its last user.
void ReleaseBuffer(Buffer* buffer);

// Writable view of `bytes` bytes from `offset`, in two parts when the range
// wraps past the end (part 2 then starts at 0; else it is null with length 0).
// What is written is heard from Unlock on.
bool Lock(Buffer* buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* len1,
          void** part2, uint32_t* len2);
void Unlock(Buffer* buffer, void* part1, uint32_t len1, void* part2, uint32_t len2);

bool Play(Buffer* buffer, bool looping);
// Stops; the play position stays where it was.
void Stop(Buffer* buffer);
bool IsPlaying(Buffer* buffer);
// Play position and the first byte safe to write ahead of it.
bool GetPosition(Buffer* buffer, uint32_t* play, uint32_t* write);
void SetPosition(Buffer* buffer, uint32_t play);
void SetVolume(Buffer* buffer, int32_t hundredthsOfDb);  // VOLUME_MIN .. VOLUME_MAX
void SetPan(Buffer* buffer, int32_t hundredthsOfDb);     // PAN_LEFT .. PAN_RIGHT
void SetFrequency(Buffer* buffer, uint32_t hz);
uint32_t BufferBytes(Buffer* buffer);
// Signals `event` each time the play position reaches one of the offsets.
// The mixer only signals; it never calls back into other code.
void SetNotifications(Buffer* buffer, const uint32_t* offsets, int count, AutoResetEvent* event);

}  // namespace plat::snd

#endif
