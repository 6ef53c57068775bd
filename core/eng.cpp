#include "core/eng.h"

#include "core/log.h"
#include "core/sys_main.h"
#include "graphics/ogl.h"
#include "graphics/tex.h"
#include "graphics/vbo.h"
#include "graphics/vec.h"
#include "graphics/vfp.h"
#include "platform/messages.h"
#include "platform/stop_request.h"
#include "platform/window.h"
#include "sound/snd.h"
#include "window/inp.h"
#include "window/wnd.h"

bool QuitFlag = false;

namespace {

template <class T>
auto NewRefOf(T* object) -> decltype(object->NewRef()) {
  return object ? object->NewRef() : nullptr;
}

void EngLog(std::string_view msg) { LogTagged(TAG_ENGINE, msg); }

}  // namespace

TEng::TEng() {
  QuitFlag = false;
  // Key codes are always those of the US layout: the window system maps every
  // key to its US virtual-key code, so there is no layout to activate here.
}

TEng::~TEng() {
  if (Registry.Eng == this) Registry.Eng = nullptr;
}

ILog* TEng::Log() { return NewRefOf(Registry.Log); }
IWnd* TEng::Wnd() { return NewRefOf(Registry.Wnd); }
IOGL* TEng::OGL() { return NewRefOf(Registry.OGL); }
IInp* TEng::Inp() { return NewRefOf(Registry.Inp); }
IVBO* TEng::VBO() { return NewRefOf(Registry.VBO); }
ITex* TEng::Tex() { return NewRefOf(Registry.Tex); }
IVFP* TEng::VFP() { return NewRefOf(Registry.VFP); }
ISnd* TEng::Snd() { return NewRefOf(Registry.Snd); }
IVec* TEng::Vec() { return NewRefOf(Registry.Vec); }

const char* TEng::Version() { return BRIMEL_VERSION; }

void TEng::SetProc(int32_t id, void* proc) {
  switch (id) {
    case PROC_UPDATE: update_ = reinterpret_cast<TProcUpdate>(proc); break;
    case PROC_RENDER: render_ = reinterpret_cast<TProcRender>(proc); break;
    case PROC_MESSAGE: message_ = reinterpret_cast<TProcMessage>(proc); break;
    case PROC_ACTIVE: active_ = reinterpret_cast<TProcActive>(proc); break;
    default: break;
  }
}

void TEng::ActiveOnly(bool flag) { activeOnly_ = flag; }

int32_t TEng::GetTime() { return TimeMs(); }

void TEng::ResetTimer() { updateClock_ = GetTime(); }

int32_t TEng::StepMs(int32_t ups) {
  if (ups < 1) ups = 1;
  if (ups > 1000) ups = 1000;
  return 1000 / ups;
}

namespace {

// Milliseconds from `from` to `to` on the wrapping clock.
int32_t Since(int32_t from, int32_t to) {
  return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

}  // namespace

void TEng::MainLoop(int32_t ups) {
  stepMs_ = StepMs(ups);
  // Watching first: from its start line on, a program asked to stop ends
  // through the loop.
  plat::WatchStopRequests();
  EngLog("Main Loop start");
  updateClock_ = GetTime() - stepMs_;
  while (!QuitFlag) {
    PumpMessages();
    bool active = Registry.Wnd && Registry.Wnd->Active();
    if (active || !activeOnly_) {
      RunSteps();
    } else if (!QuitFlag) {
      // A message procedure may have quit during the pump: waiting now could
      // block until some unrelated message arrives.
      plat::WaitMessage();
    }
  }
  plat::UnwatchStopRequests();
  EngLog("Main Loop stop");
}

void TEng::RunSteps() {
  // Steps that cost more than their length would leave the loop catching up
  // for ever, with no frame and no message ever handled: a pass that has run
  // steps for kCatchUpLimitMs drops the rest of its backlog, as ResetTimer
  // does. Cheap steps after a slow frame all still run, back to back.
  const int32_t passStart = GetTime();
  for (int32_t now = passStart; Since(updateClock_, now) >= stepMs_; now = GetTime()) {
    if (Since(passStart, now) >= kCatchUpLimitMs) {
      updateClock_ = now;
      break;
    }
    Update();
    updateClock_ = static_cast<int32_t>(static_cast<uint32_t>(updateClock_) +
                                        static_cast<uint32_t>(stepMs_));
  }
  Render();
}

void TEng::PumpMessages() {
  if (plat::TakeStopRequest()) RequestClose();
  plat::PumpMessages();
}

void TEng::RequestClose() {
  TWindowHandle window = Registry.Wnd ? Registry.Wnd->Handle() : nullptr;
  if (window && plat::IsWindow(window)) {
    // Dispatched by the pump that follows, as a click on the close box is.
    plat::PostMessage(window, WM_CLOSE, 0, 0);
  } else {
    QuitFlag = true;
  }
}

void TEng::Update() {
  if (QuitFlag) return;
  if (Registry.Inp) Registry.Inp->Poll();
  if (update_ && !Guard([this] { update_(); })) EngLog("Error in ProcUpdate");
  if (Registry.Snd) Registry.Snd->Update();
  if (Registry.Inp) Registry.Inp->EndUpdate();
}

void TEng::Render() {
  if (QuitFlag) return;
  if (render_ && !Guard([this] { render_(); })) EngLog("Error in ProcRender");
  if (Registry.OGL) Registry.OGL->Swap();
}

void TEng::Quit() { QuitFlag = true; }

void TEng::ActiveChanged() {
  if (!active_) return;
  bool active = Registry.Wnd && Registry.Wnd->Active();
  if (!Guard([this, active] { active_(active); })) EngLog("Error in ProcActive");
}

void TEng::CallMessageProc(uint32_t msg, uint32_t wParam, int32_t lParam) {
  if (!message_) return;
  if (!Guard([this, msg, wParam, lParam] { message_(msg, wParam, lParam); }))
    EngLog("Error in ProcMessage");
}

bool ProcessMessages() {
  if (Registry.Eng) {
    plat::WatchStopRequests();
    Registry.Eng->PumpMessages();
  } else {
    plat::PumpMessages();
  }
  return !QuitFlag;
}
