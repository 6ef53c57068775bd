// The music player as on a machine without a sound card: no file opens, so
// no track is ever open or playing, and no end notice is ever posted.
#include "platform/music_player.h"

namespace plat::music {

uint16_t Open(const char*) { return 0; }
bool Play(uint16_t, TWindowHandle, bool, bool) { return false; }
bool SeekToStart(uint16_t) { return false; }
void Close(uint16_t) {}
bool IsPlaying(uint16_t) { return false; }
uint16_t Current() { return 0; }
void Shutdown() {}

}  // namespace plat::music
