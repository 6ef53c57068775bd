// The music player on the media control interface: the system opens the file
// by its extension (MIDI, WAV, MP3, ...) and plays it on its own output,
// beside the sound stream. Every command is given through the structured
// interface, so a file name is only ever a file name.
//
// One thread of the player's own sends every command and receives the
// system's notices in a message-only window, so the end of a pass is seen,
// and a looping track started over, without waiting for the main thread.
// The main thread hands its calls to that thread with SendMessage and waits
// for the answer. The system cannot start a track over without a pause, so a
// loop's seam is as long as the system takes to start playing again.
#include "platform/music_player.h"

#include <atomic>

#include "platform/messages.h"
#include "platform/win32/win32.h"

#include <mmsystem.h>

namespace plat::music {

namespace {

constexpr UINT kCall = WM_APP + 1;
constexpr UINT kQuit = WM_APP + 2;

struct Call {
  enum Kind { Open, Play, Seek, Close, Playing } kind;
  const char* fileName = nullptr;
  uint16_t device = 0;
  TWindowHandle notify = nullptr;
  bool fromStart = false;
  bool loop = false;
  LRESULT result = 0;
};

// The player thread's state: read and written on that thread only.
struct Track {
  MCIDEVICEID device = 0;
  TWindowHandle notify = nullptr;
  bool loop = false;
  bool armed = false;  // the running play reports its end
  bool atStart = true;
};
Track track;
// The open track's device, for any thread to ask.
std::atomic<uint16_t> current{0};

// Main thread only. A native thread, so a program that ends without closing
// the player leaves nothing to join at exit.
HANDLE thread = nullptr;
HWND window = nullptr;

bool Mode(MCIDEVICEID device, DWORD_PTR* mode) {
  MCI_STATUS_PARMS status = {};
  status.dwItem = MCI_STATUS_MODE;
  if (mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&status)) != 0)
    return false;
  *mode = status.dwReturn;
  return true;
}

bool Sounding() {
  DWORD_PTR mode = 0;
  return track.device != 0 && Mode(track.device, &mode) && mode == MCI_MODE_PLAY;
}

bool StartPlay(HWND self, bool fromStart) {
  MCI_PLAY_PARMS play = {};
  play.dwCallback = reinterpret_cast<DWORD_PTR>(self);
  DWORD flags = MCI_NOTIFY;
  if (fromStart) flags |= MCI_FROM;
  return mciSendCommandA(track.device, MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&play)) == 0;
}

// Stops without a notice of ours: the system's own notices of the cut play
// (aborted, superseded) are not ends.
void Halt() {
  track.armed = false;
  if (track.device == 0) return;
  MCI_GENERIC_PARMS none = {};
  mciSendCommandA(track.device, MCI_STOP, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&none));
}

void CloseTrack() {
  if (track.device == 0) return;
  Halt();
  MCI_GENERIC_PARMS none = {};
  mciSendCommandA(track.device, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&none));
  track = Track{};
  current.store(0);
}

// Whether an opened device has an output to sound on. Without one the system
// still opens the file, and then fails the play later, or (a MIDI sequencer
// under Wine without a synthesizer) "plays" silently for ever without an
// end: such a file is refused at the open instead.
bool CanPlay(MCIDEVICEID device) {
  if (device > UINT16_MAX) return false;
  MCI_GETDEVCAPS_PARMS caps = {};
  caps.dwItem = MCI_GETDEVCAPS_DEVICE_TYPE;
  if (mciSendCommandA(device, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&caps)) != 0)
    return true;
  return (caps.dwReturn == MCI_DEVTYPE_SEQUENCER ? midiOutGetNumDevs() : waveOutGetNumDevs()) > 0;
}

LRESULT OpenTrack(const char* fileName) {
  CloseTrack();
  MCI_OPEN_PARMSA open = {};
  open.lpstrElementName = fileName;  // the device type follows from the extension
  if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open)) != 0) return 0;
  if (open.wDeviceID == 0) return 0;
  if (!CanPlay(open.wDeviceID)) {
    MCI_GENERIC_PARMS none = {};
    mciSendCommandA(open.wDeviceID, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&none));
    return 0;
  }
  track.device = open.wDeviceID;
  current.store(static_cast<uint16_t>(track.device));
  return static_cast<LRESULT>(track.device);
}

LRESULT PlayTrack(HWND self, const Call& call) {
  if (call.fromStart || track.atStart) {
    Halt();
    track.atStart = false;
    track.notify = call.notify;
    track.loop = call.loop;
    track.armed = StartPlay(self, true);
    // A file the system opens but cannot play (MIDI without a synthesizer)
    // is closed, as one it cannot open.
    if (!track.armed) CloseTrack();
    return track.armed;
  }
  if (Sounding() || (track.armed && track.loop)) {
    track.notify = call.notify;  // the running track reports to the new window
    track.armed = true;
    return TRUE;
  }
  track.armed = false;
  PostMessage(call.notify, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, call.device);
  return TRUE;
}

LRESULT Answer(HWND self, const Call& call) {
  if (call.kind == Call::Open) return OpenTrack(call.fileName);
  if (call.device == 0 || call.device != track.device) return FALSE;
  switch (call.kind) {
    case Call::Play:
      return PlayTrack(self, call);
    case Call::Seek: {
      Halt();
      MCI_SEEK_PARMS seek = {};
      mciSendCommandA(track.device, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek));
      track.atStart = true;
      return TRUE;
    }
    case Call::Close:
      CloseTrack();
      return TRUE;
    case Call::Playing:
      // Between a looping track's passes the system is briefly stopped.
      return Sounding() || (track.armed && track.loop);
    default:
      return FALSE;
  }
}

// The end of a play. A notice that arrives after another play has started
// (it was queued before the new one) belongs to the play that was cut.
void Ended(HWND self, WPARAM how, LPARAM device) {
  if (!track.armed || static_cast<MCIDEVICEID>(device) != track.device) return;
  if (how == MCI_NOTIFY_FAILURE) {
    // The system accepted the play but could not go on with it (MIDI
    // without a synthesizer fails only here): the track is closed, as one
    // it cannot open.
    CloseTrack();
    return;
  }
  if (how != MCI_NOTIFY_SUCCESSFUL) return;
  if (Sounding()) return;
  uint16_t id = static_cast<uint16_t>(track.device);
  if (track.loop) {
    track.armed = StartPlay(self, true);
  } else {
    track.armed = false;
  }
  PostMessage(track.notify, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, id);
}

LRESULT CALLBACK PlayerProc(HWND self, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kCall: {
      auto* call = reinterpret_cast<Call*>(lp);
      call->result = Answer(self, *call);
      return 0;
    }
    case MM_MCINOTIFY:
      Ended(self, wp, lp);
      return 0;
    case kQuit:
      CloseTrack();
      ::DestroyWindow(self);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(self, msg, wp, lp);
  }
}

struct Start {
  HWND made = nullptr;
  HANDLE ready = nullptr;
};

DWORD WINAPI Run(void* param) {
  auto* start = static_cast<Start*>(param);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = PlayerProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"BrimelMusicPlayer";
  ::RegisterClassExW(&wc);  // fails harmlessly when a former player registered it
  HWND self = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                                nullptr);
  start->made = self;
  ::SetEvent(start->ready);
  if (!self) return 0;
  MSG m;
  while (::GetMessageW(&m, nullptr, 0, 0) > 0) ::DispatchMessageW(&m);
  return 0;
}

bool StartThread() {
  if (window) return true;
  Start start;
  start.ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!start.ready) return false;
  thread = ::CreateThread(nullptr, 0, Run, &start, 0, nullptr);
  if (thread) ::WaitForSingleObject(start.ready, INFINITE);
  ::CloseHandle(start.ready);
  window = start.made;
  if (thread && !window) {
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    thread = nullptr;
  }
  return window != nullptr;
}

LRESULT Send(Call call) {
  if (!window) return 0;
  ::SendMessageW(window, kCall, 0, reinterpret_cast<LPARAM>(&call));
  return call.result;
}

}  // namespace

uint16_t Open(const char* fileName) {
  if (!fileName || !*fileName || !StartThread()) return 0;
  Call call{Call::Open};
  call.fileName = fileName;
  return static_cast<uint16_t>(Send(call));
}

bool Play(uint16_t device, TWindowHandle notify, bool fromStart, bool loop) {
  Call call{Call::Play};
  call.device = device;
  call.notify = notify;
  call.fromStart = fromStart;
  call.loop = loop;
  return Send(call) != 0;
}

bool SeekToStart(uint16_t device) {
  Call call{Call::Seek};
  call.device = device;
  return Send(call) != 0;
}

void Close(uint16_t device) {
  Call call{Call::Close};
  call.device = device;
  Send(call);
}

bool IsPlaying(uint16_t device) {
  Call call{Call::Playing};
  call.device = device;
  return Send(call) != 0;
}

uint16_t Current() { return current.load(); }

void Shutdown() {
  if (!window) return;
  ::SendMessageW(window, kQuit, 0, 0);
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  thread = nullptr;
  window = nullptr;
  current.store(0);
}

}  // namespace plat::music
