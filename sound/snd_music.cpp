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
  plat::music::Shutdown();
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
  // The same looping track started again from the handler of its own end
  // notice: the player went on into the next pass the moment the last one
  // ended, which is the start asked for. Starting it once more would repeat
  // whatever has played since the notice was posted.
  if (music_.notice != 0 && music_.notice == music_.device && loop && music_.loop &&
      fileName == music_.name && plat::music::IsPlaying(music_.device))
    return;
  music_.loop = loop;
  if (music_.device != 0) StopMusic();
  uint16_t device = plat::music::Open(fileName.c_str());
  if (device == 0) return;
  music_.device = device;
  music_.name = fileName;
  music_.play.callback = MainWindow();
  music_.play.from = 0;
  plat::music::Play(device, music_.play.callback, true, loop);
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

void TSnd::MusicNotify(uint16_t device) {
  music_.notice = device;
  // A notice left in the queue by a track since closed restarts nothing.
  if (music_.device == 0 || device != music_.device || !music_.loop) return;
  music_.play.callback = MainWindow();
  // The player starts a looping track over by itself, without waiting for
  // this notice; only a track it could not loop stopped at its end and is
  // started again here.
  if (plat::music::IsPlaying(device)) return;
  plat::music::SeekToStart(device);
  plat::music::Play(device, music_.play.callback, false, true);
}

void TSnd::MusicNoticeHandled() { music_.notice = 0; }
