// The main loop: fixed update steps with catch-up, frames, guards, quitting,
// and waiting while inactive.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

#include "core/com.h"
#include "core/eng.h"
#include "engine_fixture.h"
#include "platform/window.h"
#include "window/inp.h"
#include "window/wnd.h"

namespace {

// What the procedures saw, in order: 'u' for an update, 'r' for a frame.
std::string trace;
int updates = 0, frames = 0;
int quitAtUpdate = 0, quitAtFrame = 0, sleepAtFrame = 0, sleepMs = 0;
bool failUpdate = false, faultRender = false;

void OnUpdate() {
  ++updates;
  trace += 'u';
  if (updates == quitAtUpdate) Registry.Eng->Quit();
  if (failUpdate) throw std::runtime_error("update failure");
}

void OnRender() {
  ++frames;
  trace += 'r';
  if (frames == sleepAtFrame) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
  if (frames == quitAtFrame) Registry.Eng->Quit();
  if (faultRender) std::raise(SIGSEGV);
}

class WindowLoop : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    trace.clear();
    updates = frames = quitAtUpdate = quitAtFrame = sleepAtFrame = sleepMs = 0;
    failUpdate = faultRender = false;
    eng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(&OnUpdate));
    eng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&OnRender));
  }
};

TEST_F(WindowLoop, TheFirstStepRunsAtOnceAndFramesRunBetweenSteps) {
  quitAtFrame = 20;
  eng->MainLoop(1);
  // One step a second: the first at once, then frames only.
  EXPECT_EQ(trace, "u" + std::string(20, 'r'));
  auto lines = Log();
  EXPECT_EQ(lines.at(lines.size() - 2), "Engine  : Main Loop start");
  EXPECT_EQ(lines.back(), "Engine  : Main Loop stop");
}

TEST_F(WindowLoop, OverdueStepsRunBackToBackBeforeTheNextFrame) {
  // A 100 ms frame at 50 steps a second leaves five steps to catch up.
  sleepAtFrame = 2;
  sleepMs = 100;
  quitAtFrame = 3;
  eng->MainLoop(50);
  size_t second = trace.find('r', trace.find('r') + 1);
  size_t third = trace.find('r', second + 1);
  ASSERT_NE(third, std::string::npos);
  EXPECT_GE(third - second - 1, 5u) << trace;
}

TEST_F(WindowLoop, QuitInsideAnUpdateSkipsTheRestOfTheStepsAndTheFrame) {
  sleepAtFrame = 1;
  sleepMs = 60;  // 60 steps overdue at 1000 a second
  quitAtUpdate = 4;
  eng->MainLoop(1000);
  EXPECT_EQ(updates, 4);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(Log().back(), "Engine  : Main Loop stop");
  // Once set, the flag stays: a second loop ends at once, steps do nothing.
  eng->MainLoop(1000);
  eng->Update();
  eng->Render();
  EXPECT_EQ(updates, 4);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(Count("Engine  : Main Loop stop"), 2);
}

TEST_F(WindowLoop, FailingProceduresLogOneLinePerCallAndTheLoopGoesOn) {
  failUpdate = true;
  faultRender = true;  // a processor fault, not an exception
  quitAtFrame = 5;
  auto* tinp = static_cast<TInp*>(Registry.Inp);
  tinp->SetKey('Z', true);
  eng->MainLoop(200);
  EXPECT_EQ(frames, 5);
  EXPECT_GE(updates, 1);
  EXPECT_EQ(Count("Engine  : Error in ProcUpdate"), updates);
  EXPECT_EQ(Count("Engine  : Error in ProcRender"), frames);
  // The per-step input reset still ran after the failing update.
  EXPECT_EQ(inp->LastKey(), -1);
}

TEST_F(WindowLoop, UpdateRatesOutsideTheRangeAreClamped) {
  struct Case {
    int32_t ups;
    int32_t stepMs;
  };
  for (Case c : {Case{0, 1000}, Case{-5, 1000}, Case{1, 1000}, Case{1000, 1}, Case{5000, 1},
                 Case{60, 16}}) {
    EXPECT_EQ(TEng::StepMs(c.ups), c.stepMs) << c.ups;
  }
  quitAtFrame = 3;
  eng->MainLoop(0);  // no division by zero, no endless catch-up
  EXPECT_EQ(trace, "urrr");
}

void QuitOnUser(uint32_t msg, uint32_t, int32_t) {
  trace += 'm';
  if (msg == WM_USER) Registry.Eng->Quit();
}

TEST_F(WindowLoop, InactiveWithActiveOnlyRunsNothingYetMessagesArrive) {
  ASSERT_TRUE(wnd->Create("inactive", false));
  ASSERT_TRUE(PumpUntil([&] { return wnd->Active(); }));
  eng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&QuitOnUser));
  eng->ActiveOnly(true);
  TWindowHandle h = wnd->Handle();
  plat::PostMessage(h, WM_ACTIVATEAPP, 0, 0);
  std::thread poster([h] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    plat::PostMessage(h, WM_USER, 0, 0);  // wakes the waiting loop
  });
  auto start = std::chrono::steady_clock::now();
  eng->MainLoop(60);
  poster.join();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(frames, 0);
  EXPECT_FALSE(wnd->Active());
  EXPECT_NE(trace.find('m'), std::string::npos);
}

TEST_F(WindowLoop, ActiveOnlyOffKeepsRunningWhileInactive) {
  ASSERT_TRUE(wnd->Create("inactive", false));
  ASSERT_TRUE(PumpUntil([&] { return wnd->Active(); }));
  TWnd::WndProc(wnd->Handle(), WM_ACTIVATEAPP, 0, 0);
  quitAtFrame = 10;
  eng->MainLoop(60);
  EXPECT_FALSE(wnd->Active());
  EXPECT_EQ(frames, 10);
  EXPECT_GE(updates, 1);
}

int updatesAtReactivation = -1;
void MarkReactivation(uint32_t msg, uint32_t wParam, int32_t) {
  if (msg == WM_ACTIVATEAPP && wParam == 1) {
    updatesAtReactivation = updates;
    quitAtFrame = frames + 1;
  }
}

TEST_F(WindowLoop, NoCatchUpAfterReactivation) {
  ASSERT_TRUE(wnd->Create("reactivate", false));
  ASSERT_TRUE(PumpUntil([&] { return wnd->Active(); }));
  eng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&MarkReactivation));
  eng->ActiveOnly(true);
  TWindowHandle h = wnd->Handle();
  std::thread switcher([h] {
    plat::PostMessage(h, WM_ACTIVATEAPP, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    plat::PostMessage(h, WM_ACTIVATEAPP, 1, 0);
  });
  eng->MainLoop(20);  // 50 ms steps: a second away would owe 20 of them
  switcher.join();
  ASSERT_GE(updatesAtReactivation, 0);
  EXPECT_LE(updates - updatesAtReactivation, 1) << trace;
}

// Steps of 20 ms at 60 a second (16 ms steps) never catch up; the loop still
// has to draw and to hand over messages.
int slowSteps = 0, userPostedAt = -1, userSeenAt = -1;
void SlowStep() {
  ++slowSteps;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (slowSteps == 20) {
    plat::PostMessage(Registry.Wnd->Handle(), WM_USER, 0, 0);
    userPostedAt = slowSteps;
  }
  if (slowSteps == 150) Registry.Eng->Quit();
}
void SeeUser(uint32_t msg, uint32_t, int32_t) {
  if (msg == WM_USER && userSeenAt < 0) userSeenAt = slowSteps;
}

TEST_F(WindowLoop, StepsSlowerThanTheirLengthStillLeaveFramesAndMessages) {
  ASSERT_TRUE(wnd->Create("slow steps", false));
  eng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(&SlowStep));
  eng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&SeeUser));
  eng->MainLoop(60);
  // 150 steps take at least 3 s: three frames a second or more, and the
  // message within a second's worth of steps.
  EXPECT_GE(frames, 9);
  ASSERT_GE(userSeenAt, 0);
  EXPECT_LE(userSeenAt - userPostedAt, 50);
}

std::vector<uint32_t> messages;
void RecordMessage(uint32_t msg, uint32_t, int32_t) { messages.push_back(msg); }

TEST_F(WindowLoop, AnOwnLoopGetsItsMessagesThroughProcessMessages) {
  ASSERT_TRUE(wnd->Create("own loop", false));
  ASSERT_TRUE(PumpUntil([&] { return wnd->Active(); }));
  eng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&RecordMessage));
  TWindowHandle h = wnd->Handle();
  std::thread typist([h] { plat::PostMessage(h, WM_KEYDOWN, VK_SPACE, 0); });
  typist.join();
  int passes = 0;
  bool spaceDown = false;
  while (ProcessMessages() && passes < 1000) {
    eng->Update();
    eng->Render();
    spaceDown = spaceDown || inp->Down(VK_SPACE);
    if (++passes == 3) plat::PostMessage(h, WM_CLOSE, 0, 0);
  }
  EXPECT_EQ(passes, 3);
  EXPECT_TRUE(spaceDown);
  EXPECT_NE(std::find(messages.begin(), messages.end(), WM_KEYDOWN), messages.end());
  EXPECT_NE(std::find(messages.begin(), messages.end(), WM_CLOSE), messages.end());
  EXPECT_FALSE(plat::IsWindow(h));
  EXPECT_FALSE(ProcessMessages());  // the quit flag stays
}

// A stop request (Ctrl+C, kill) is a close request for the main window, also
// for a loop asleep while the window is inactive; a loop without a window
// just ends.
TEST_F(WindowLoop, AStopRequestClosesTheWindowEvenWhileTheLoopWaits) {
  ASSERT_TRUE(wnd->Create("stop request", false));
  ASSERT_TRUE(PumpUntil([&] { return wnd->Active(); }));
  eng->SetProc(PROC_MESSAGE, reinterpret_cast<void*>(&RecordMessage));
  eng->ActiveOnly(true);
  plat::PostMessage(wnd->Handle(), WM_ACTIVATEAPP, 0, 0);
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(getpid(), SIGTERM);
  });
  eng->MainLoop(60);
  stopper.join();
  EXPECT_EQ(updates, 0);
  EXPECT_NE(std::find(messages.begin(), messages.end(), WM_CLOSE), messages.end());
  EXPECT_FALSE(plat::IsWindow(wnd->Handle()));
  EXPECT_EQ(Log().back(), "Engine  : Main Loop stop");
}

TEST_F(WindowLoop, AStopRequestEndsALoopWithoutAWindow) {
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(getpid(), SIGINT);
  });
  eng->MainLoop(60);
  stopper.join();
  EXPECT_GT(frames, 0);
  EXPECT_EQ(Log().back(), "Engine  : Main Loop stop");
}

}  // namespace
