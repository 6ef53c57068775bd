// The sound output as on a machine without a sound card: the audio
// subsystem is there, but the device never opens, so no buffer is ever
// created. Every call is safe and answers as the contract says for a closed
// device.
#include "platform/sound_device.h"

namespace plat::snd {

bool AudioAvailable() { return true; }
bool OpenDevice() { return false; }
void CloseDevice() {}
bool DeviceOpen() { return false; }
uint32_t DeviceRate() { return 0; }
uint64_t MixedFrames() { return 0; }

Buffer* CreateBuffer(const PcmFormat&, uint32_t) { return nullptr; }
Buffer* DuplicateBuffer(Buffer*) { return nullptr; }
void ReleaseBuffer(Buffer*) {}

bool Lock(Buffer*, uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*) { return false; }
bool Unlock(Buffer*, void*, uint32_t, void*, uint32_t) { return false; }

bool Play(Buffer*, bool) { return false; }
void Stop(Buffer*) {}
bool IsPlaying(Buffer*) { return false; }
bool GetPosition(Buffer*, uint32_t*, uint32_t*) { return false; }
void SetPosition(Buffer*, uint32_t) {}
void SetVolume(Buffer*, int32_t) {}
void SetPan(Buffer*, int32_t) {}
bool SetFrequency(Buffer*, uint32_t) { return false; }
uint32_t BufferBytes(Buffer*) { return 0; }
void SetNotifications(Buffer*, const uint32_t*, int, AutoResetEvent*) {}

void MixInto(int16_t*, int) {}

}  // namespace plat::snd
