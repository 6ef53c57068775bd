// TOGG: Ogg Vorbis streamed through a two-half sound buffer by a worker thread.
#ifndef BRIMEL_SOUND_S_OGG_H
#define BRIMEL_SOUND_S_OGG_H

// Whether streaming can be used: the decoder library and its entry points are
// there and the sound device is open.
bool OggReady();

#endif  // BRIMEL_SOUND_S_OGG_H
