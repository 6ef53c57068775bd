// Music: files by name through the music player, Ogg Vorbis through the stream.
#include <string>

#include "core/sys_main.h"
#include "platform/music_player.h"
#include "sound/s_ogg.h"
#include "sound/snd.h"
#include "window/wnd.h"

namespace {

TWindowHandle MainWindow() { return Registry.Wnd ? Registry.Wnd->Handle() : nullptr; }

// The last three characters decide, dot or no dot ("fogg" is Ogg too).
bool IsOggName(const std::string& name) {
  std::string tail = name.size() > 3 ? name.substr(name.size() - 3) : name;
  return LowerCase(tail) == "ogg";
}

}  // namespace

void TSnd::CloseMusic() {
  if (music_.device != 0) plat::music::Close(music_.device);
  music_.device = 0;
  if (music_.ogg) music_.ogg->Destroy();
  music_.ogg = nullptr;
}

void TSnd::PlayMusic(const char* name, bool loop) {
  std::string fileName = name ? name : "";
  if (IsOggName(fileName)) {
    // The player's music, if any, goes on.
    PlayOgg(new TFileStream(fileName), loop);
    return;
  }
  music_.loop = loop;
  if (music_.device != 0) StopMusic();
  uint16_t device = plat::music::Open(fileName.c_str());
  if (device == 0) return;
  music_.device = device;
  music_.play.callback = MainWindow();
  music_.play.from = 0;
  plat::music::Play(device, music_.play.callback, true);
}

void TSnd::PlayMusicMem(const void* data, int32_t size, bool loop) {
  // The block is read for as long as the stream plays.
  PlayOgg(new TMemoryStream(data, size), loop);
}

void TSnd::PlayOgg(TStream* stream, bool loop) {
  if (music_.ogg) music_.ogg->Destroy();
  music_.ogg = TOGG::Create(stream);
  music_.ogg->Play(loop);
}

void TSnd::StopMusic() {
  if (music_.device != 0) {
    plat::music::Close(music_.device);
    music_.device = 0;
  }
  if (music_.ogg && music_.ogg->IsPlaying()) music_.ogg->Stop();
}

void TSnd::MusicNotify() {
  if (music_.device == 0 || !music_.loop) return;
  plat::music::SeekToStart(music_.device);
  music_.play.callback = MainWindow();
  plat::music::Play(music_.device, music_.play.callback, false);
}
