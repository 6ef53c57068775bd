// The engine object: GetEngine, the getters, SetProc, Version and the main
// loop run without a window. Every test runs in a process of its own, so each
// one starts with no engine.
#include "core/eng.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/log.h"
#include "graphics/ogl.h"
#include "graphics/tex.h"
#include "graphics/vbo.h"
#include "graphics/vec.h"
#include "graphics/vfp.h"
#include "sound/snd.h"
#include "support/testing.h"
#include "window/inp.h"
#include "window/wnd.h"

using testing_support::ReadLogMessages;
using testing_support::ScopedWorkDir;

namespace {

bool SameRegistry(const TRegistry& a, const TRegistry& b) {
  return std::memcmp(&a, &b, sizeof(TRegistry)) == 0;
}

}  // namespace

TEST(CoreGetEngine, SecondCallReturnsTheSameEngineAndCreatesNothing) {
  ScopedWorkDir dir;
  IEng* first = GetEngine("log.txt");
  ASSERT_NE(first, nullptr);
  TRegistry before = Registry;
  std::string logBefore = testing_support::ReadFile("log.txt");
  ASSERT_NE(before.Log, nullptr);
  ASSERT_NE(before.Eng, nullptr);
  ASSERT_NE(before.Wnd, nullptr);
  ASSERT_NE(before.VFP, nullptr);

  IEng* second = GetEngine("other.txt");
  EXPECT_EQ(second, first);
  EXPECT_TRUE(SameRegistry(Registry, before));
  EXPECT_EQ(testing_support::ReadFile("log.txt"), logBefore);  // no constructor ran again
  EXPECT_FALSE(std::filesystem::exists("other.txt"));
  // Two references were handed out.
  EXPECT_EQ(first->AddRef(), 3);
  EXPECT_EQ(first->Release(), 2);
  std::vector<std::string> lines = ReadLogMessages("log.txt");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "\"Brimel 0.72\" log start");
  second->Release();
  first->Release();
}

TEST(CoreGetEngine, NullFileNameLeavesTheLogClosedAndTheEngineWorks) {
  ScopedWorkDir dir;
  IEng* eng = GetEngine(nullptr);
  ASSERT_NE(eng, nullptr);
  ILog* log = eng->Log();
  ASSERT_NE(log, nullptr);
  log->Print("dropped");
  eng->Update();
  eng->Render();
  EXPECT_STREQ(eng->Version(), "Brimel 0.72");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  // The program may open a file itself later.
  ASSERT_TRUE(log->Open("late.txt"));
  log->Print("kept");
  EXPECT_EQ(ReadLogMessages("late.txt"),
            (std::vector<std::string>{"\"Brimel 0.72\" log start", "kept"}));
  log->Release();
  eng->Release();
}

TEST(CoreGetEngine, GettersHandOutNewReferencesToTheRegisteredObjects) {
  ScopedWorkDir dir;
  IEng* eng = GetEngine("log.txt");
  const struct {
    const char* name;
    IBase* (*get)(IEng*);
    void* registered;
  } getters[] = {
      {"Log", [](IEng* e) -> IBase* { return e->Log(); }, static_cast<ILog*>(Registry.Log)},
      {"Wnd", [](IEng* e) -> IBase* { return e->Wnd(); }, static_cast<IWnd*>(Registry.Wnd)},
      {"OGL", [](IEng* e) -> IBase* { return e->OGL(); }, static_cast<IOGL*>(Registry.OGL)},
      {"Inp", [](IEng* e) -> IBase* { return e->Inp(); }, static_cast<IInp*>(Registry.Inp)},
      {"VBO", [](IEng* e) -> IBase* { return e->VBO(); }, static_cast<IVBO*>(Registry.VBO)},
      {"Tex", [](IEng* e) -> IBase* { return e->Tex(); }, static_cast<ITex*>(Registry.Tex)},
      {"VFP", [](IEng* e) -> IBase* { return e->VFP(); }, static_cast<IVFP*>(Registry.VFP)},
      {"Snd", [](IEng* e) -> IBase* { return e->Snd(); }, static_cast<ISnd*>(Registry.Snd)},
      {"Vec", [](IEng* e) -> IBase* { return e->Vec(); }, static_cast<IVec*>(Registry.Vec)},
  };
  for (const auto& g : getters) {
    IBase* a = g.get(eng);
    ASSERT_NE(a, nullptr) << g.name;
    EXPECT_EQ(static_cast<void*>(a), g.registered) << g.name;
    // A new object starts at 0; GetEngine holds no reference to the others,
    // so this getter's reference is the first.
    EXPECT_EQ(a->AddRef(), 2) << g.name;
    EXPECT_EQ(a->Release(), 1) << g.name;
    IBase* b = g.get(eng);
    EXPECT_EQ(b, a) << g.name;
    EXPECT_EQ(b->Release(), 1) << g.name;
    // Query hands out the object for the all-zero identifier only.
    void* q = nullptr;
    EXPECT_EQ(a->QueryInterface(TGUID{}, &q), S_OK_RESULT) << g.name;
    EXPECT_EQ(q, static_cast<void*>(a)) << g.name;
    EXPECT_EQ(a->Release(), 1) << g.name;
    TGUID other{};
    other.D1 = 1;
    EXPECT_EQ(a->QueryInterface(other, &q), E_NOINTERFACE_RESULT) << g.name;
    EXPECT_EQ(q, nullptr) << g.name;
    // The last release destroys the object and clears its registry entry.
    EXPECT_EQ(a->Release(), 0) << g.name;
  }
  EXPECT_EQ(Registry.Wnd, nullptr);
  EXPECT_EQ(Registry.Vec, nullptr);
  EXPECT_EQ(eng->Wnd(), nullptr);  // missing object: null
  EXPECT_EQ(Registry.Log, nullptr);
  eng->Update();  // reaches no destroyed object
  eng->Render();
  eng->Release();
  EXPECT_EQ(Registry.Eng, nullptr);
  // The log was destroyed first and wrote its close line; nothing followed.
  std::vector<std::string> lines = ReadLogMessages("log.txt");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "\"Brimel 0.72\" log close");
}

TEST(CoreEngine, VersionIsOneConstantText) {
  IEng* eng = GetEngine(nullptr);
  const char* first = eng->Version();
  EXPECT_STREQ(first, "Brimel 0.72");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(eng->Version(), first);
  eng->Release();
}

namespace {
int calledA = 0;
int calledB = 0;
void ProcA() { ++calledA; }
void ProcB() { ++calledB; }
}  // namespace

TEST(CoreEngine, SetProcIgnoresUnknownIdsAndNullRemoves) {
  IEng* eng = GetEngine(nullptr);
  eng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(&ProcA));
  eng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&ProcA));
  for (int32_t id : {4, -1, 100, INT32_MIN}) eng->SetProc(id, reinterpret_cast<void*>(&ProcB));
  eng->Update();
  eng->Render();
  EXPECT_EQ(calledA, 2);
  EXPECT_EQ(calledB, 0);
  eng->SetProc(PROC_UPDATE, nullptr);
  eng->Update();
  eng->Render();
  EXPECT_EQ(calledA, 3);
  eng->SetProc(PROC_RENDER, nullptr);
  eng->Render();
  EXPECT_EQ(calledA, 3);
  eng->Release();
}

// ---- main loop ----------------------------------------------------------------

namespace {

std::string trace;  // 'U' per update call, 'R' per render call
int updates = 0;
int renders = 0;
IEng* loopEng = nullptr;

void TraceUpdate() {
  trace += 'U';
  ++updates;
}
void TraceRenderQuitAtThird() {
  trace += 'R';
  if (++renders == 3) loopEng->Quit();
}

void SlowFirstThenQuit() {
  if (++updates == 1)
    usleep(30 * 1000);  // 30 steps of 1 ms fall due
  else
    loopEng->Quit();
}
void CountRender() { ++renders; }

// Fails on every call, a different way each time. A fault leaves the
// procedure without finishing its stores, so its counter is volatile. The
// faults are on purpose: the undefined-behaviour checks stay out of the way.
volatile int failingCalls = 0;
__attribute__((no_sanitize("undefined"))) void FailingUpdate() {
  int kind = failingCalls % 3;
  failingCalls = failingCalls + 1;
  if (kind == 0) throw std::runtime_error("update failed");
  if (kind == 1) {
    volatile int* volatile p = nullptr;
    *p = 1;
  }
  volatile int a = 1;
  volatile int b = 0;
  volatile int c = a / b;
  (void)c;
}
void RenderQuitAfterSixUpdates() {
  ++renders;
  if (failingCalls >= 6) loopEng->Quit();
}

std::vector<std::string> LinesFrom(const std::vector<std::string>& lines, const std::string& first) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == first) return std::vector<std::string>(lines.begin() + static_cast<long>(i), lines.end());
  return {};
}

}  // namespace

TEST(CoreMainLoop, FirstUpdateStepRunsAtOnce) {
  ScopedWorkDir dir;
  loopEng = GetEngine("log.txt");
  loopEng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(&TraceUpdate));
  loopEng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&TraceRenderQuitAtThird));
  loopEng->MainLoop(1);
  // One update step of a second, then frames without pause.
  EXPECT_EQ(trace, "URRR");
  EXPECT_EQ(LinesFrom(ReadLogMessages("log.txt"), "Engine  : Main Loop start"),
            (std::vector<std::string>{"Engine  : Main Loop start", "Engine  : Main Loop stop"}));
  loopEng->Release();
}

TEST(CoreMainLoop, QuitInsideAnUpdateSkipsTheOverdueStepsAndTheFrame) {
  ScopedWorkDir dir;
  loopEng = GetEngine("log.txt");
  loopEng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(&SlowFirstThenQuit));
  loopEng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&CountRender));
  loopEng->MainLoop(1000);
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(renders, 0);
  EXPECT_EQ(LinesFrom(ReadLogMessages("log.txt"), "Engine  : Main Loop start"),
            (std::vector<std::string>{"Engine  : Main Loop start", "Engine  : Main Loop stop"}));
  // Once set, the flag stays: the steps do nothing and a second loop ends at
  // once, after its own start and stop lines.
  loopEng->Update();
  loopEng->Render();
  loopEng->MainLoop(60);
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(renders, 0);
  EXPECT_EQ(LinesFrom(ReadLogMessages("log.txt"), "Engine  : Main Loop start"),
            (std::vector<std::string>{"Engine  : Main Loop start", "Engine  : Main Loop stop",
                                      "Engine  : Main Loop start", "Engine  : Main Loop stop"}));
  loopEng->Release();
}

TEST(CoreMainLoop, AFailingUpdateLogsOneLinePerCallAndTheLoopGoesOn) {
  InstallFaultHooks();
  ScopedWorkDir dir;
  loopEng = GetEngine("log.txt");
  loopEng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(&FailingUpdate));
  loopEng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&RenderQuitAfterSixUpdates));
  // Steps long enough for a caught fault and its log line, so frames come
  // between the steps; a flush to disk per line could take longer than a
  // short step by itself.
  // (The getter's reference is the log's only one: keep it to the end.)
  ILog* log = loopEng->Log();
  log->AutoFlush(false);
  loopEng->MainLoop(50);
  ASSERT_GE(failingCalls, 6);
  EXPECT_GE(renders, 1);
  std::vector<std::string> expected = {"Engine  : Main Loop start"};
  for (int i = 0; i < failingCalls; ++i) expected.push_back("Engine  : Error in ProcUpdate");
  expected.push_back("Engine  : Main Loop stop");
  EXPECT_EQ(LinesFrom(ReadLogMessages("log.txt"), "Engine  : Main Loop start"), expected);
  log->Release();
  loopEng->Release();
}

TEST(CoreMainLoop, UpdateRatesOutsideTheRangeAreClamped) {
  const struct {
    int32_t ups;
    int32_t step;
  } cases[] = {{INT32_MIN, 1000}, {-5, 1000}, {0, 1000}, {1, 1000}, {60, 16},
               {1000, 1},         {5000, 1},  {INT32_MAX, 1}};
  for (const auto& c : cases) EXPECT_EQ(TEng::StepMs(c.ups), c.step) << c.ups;
  // A loop asked for 0 updates per second neither divides by zero nor spins.
  loopEng = GetEngine(nullptr);
  loopEng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(&TraceUpdate));
  loopEng->SetProc(PROC_RENDER, reinterpret_cast<void*>(&TraceRenderQuitAtThird));
  loopEng->MainLoop(0);
  EXPECT_EQ(trace, "URRR");
  loopEng->Release();
}
