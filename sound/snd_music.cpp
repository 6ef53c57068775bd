// Music: files by name through the music player, Ogg Vorbis through the stream.
#include "sound/snd.h"

// Placeholder until music lands.
void TSnd::PlayMusic(const char*, bool) {}
void TSnd::PlayMusicMem(const void*, int32_t, bool) {}
void TSnd::StopMusic() {}
void TSnd::MusicNotify() {}
