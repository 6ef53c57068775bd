// TEng: the engine object, its getters, the user procedures and the main loop.
#ifndef BRIMEL_CORE_ENG_H
#define BRIMEL_CORE_ENG_H

#include "core/com.h"

// Set by IEng.Quit and by the main window's destruction; reset only when the
// engine object is constructed. Main thread only.
extern bool QuitFlag;

class TEng final : public TInterface<IEng> {
 public:
  TEng();
  ~TEng() override;

  ILog* Log() override;
  IWnd* Wnd() override;
  IOGL* OGL() override;
  IInp* Inp() override;
  IVBO* VBO() override;
  ITex* Tex() override;
  IVFP* VFP() override;
  ISnd* Snd() override;
  IVec* Vec() override;
  const char* Version() override;
  void SetProc(int32_t id, void* proc) override;
  void ActiveOnly(bool flag) override;
  int32_t GetTime() override;
  void ResetTimer() override;
  void MainLoop(int32_t ups) override;
  void Update() override;
  void Render() override;
  void Quit() override;

  // Called by the window procedure when the application's activation changes.
  void ActiveChanged();
  // Runs the program's message procedure, if any, inside a guard.
  void CallMessageProc(uint32_t msg, uint32_t wParam, int32_t lParam);
  // The loop's message pump: dispatches every waiting message, and turns an
  // interrupt or termination request into a close request first.
  void PumpMessages();
  bool IsActiveOnly() const { return activeOnly_; }

  // The step length for an update rate; rates outside 1..1000 are clamped.
  static int32_t StepMs(int32_t ups);
  // How long one pass of the loop may run overdue update steps before it
  // drops the rest of the backlog and draws a frame.
  static constexpr int32_t kCatchUpLimitMs = 250;

 private:
  // Overdue update steps, then one frame.
  void RunSteps();
  // A close request for the main window, or the end of a loop without one.
  void RequestClose();

  TProcUpdate update_ = nullptr;
  TProcRender render_ = nullptr;
  TProcMessage message_ = nullptr;
  TProcActive active_ = nullptr;
  int32_t updateClock_ = 0;
  int32_t stepMs_ = 1000;  // of the loop that runs; ResetTimer and steps use it
  bool activeOnly_ = false;
};

#endif  // BRIMEL_CORE_ENG_H
