// Input state without a window: key array, update-step fields and joysticks
// (SDL virtual joysticks stand in for devices).
#include <SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "brimel.h"
#include "step_recorder.h"
#include "core/com.h"
#include "platform/joystick.h"
#include "support/testing.h"
#include "window/inp.h"

using testing_support::ReadLogMessages;
using testing_support::ScopedWorkDir;

namespace {

// Feeds the input object from SDL virtual joysticks and direct key and wheel calls, then checks
// what an update step sees and what remains after it. A test attaches its joysticks first and then
// calls Start, because the engine looks for devices when it starts. Device values set afterwards
// are read after eng->Update(). RecordStep, installed as the update callback, fills seen for the
// keys listed in watched, while the tests query the IInp handle for the state between steps.
struct VirtualJoystick {
  int index = -1;
  SDL_Joystick* joy = nullptr;

  VirtualJoystick(int axes, int buttons, int hats, const char* name = nullptr) {
    SDL_VirtualJoystickDesc d{};
    // SDL rejects a description whose version field is not set.
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = static_cast<Uint16>(axes);
    d.nbuttons = static_cast<Uint16>(buttons);
    d.nhats = static_cast<Uint16>(hats);
    // With a null name SDL supplies its own, which the log test expects as "Virtual Controller".
    d.name = name;
    index = SDL_JoystickAttachVirtualEx(&d);
    // The setters below take an opened joystick, not a device index, so the fixture side opens it
    // too.
    joy = SDL_JoystickOpen(index);
  }
  // SDL applies a virtual value at its next joystick update, not at once. A failed ASSERT here
  // leaves only this helper; the calling test goes on.
  void Axis(int a, Sint16 v) { ASSERT_EQ(0, SDL_JoystickSetVirtualAxis(joy, a, v)); }
  void Button(int b, bool down) {
    ASSERT_EQ(0, SDL_JoystickSetVirtualButton(joy, b, down ? SDL_PRESSED : SDL_RELEASED));
  }
  void Hat(Uint8 v) { ASSERT_EQ(0, SDL_JoystickSetVirtualHat(joy, 0, v)); }
  // Uses the device index taken at attach time. SDL renumbers the devices behind a removed one, so
  // this suits a joystick with none removed before it.
  void Detach() { SDL_JoystickDetachVirtual(index); }
};


// An engine in a fresh working directory; SDL's joystick system is up before
// it starts, so virtual joysticks attached by the fixture are found.
class InputFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(0, SDL_Init(SDL_INIT_JOYSTICK)) << SDL_GetError(); }
  // Kept apart from SetUp so that a test can attach its joysticks before the engine starts.
  void Start() {
    eng = GetEngine("log.txt");
    inp = eng->Inp();
    stepInp = inp;
    eng->SetProc(PROC_UPDATE, reinterpret_cast<void*>(&RecordStep));
  }
  // TearDown also runs when SetUp fails, and then Start was never called and both handles are
  // still null.
  void TearDown() override {
    if (inp) inp->Release();
    if (eng) eng->Release();
  }
  TInp& Obj() { return *Registry.Inp; }
  std::vector<std::string> InputLines() {
    std::vector<std::string> out;
    for (const std::string& l : ReadLogMessages(dir.Path() + "/log.txt"))
      if (l.rfind("Input   : ", 0) == 0) out.push_back(l.substr(10));
    return out;
  }
  TJoyAxes Axes(int32_t j) {
    // The 7s make an axis that JAxis fails to write stand out from one it sets to 0.
    TJoyAxes a{7, 7, 7, 7, 7, 7};
    inp->JAxis(j, a);
    return a;
  }

  ScopedWorkDir dir;
  IEng* eng = nullptr;
  IInp* inp = nullptr;
};

// want needs six entries, in the order of the fields in got. The tolerance covers ranges without
// an exact middle: 32767 in 0..65535 scales to about -0.0015.
void ExpectAxes(const TJoyAxes& a, std::vector<float> want, float tolerance = 0.01f) {
  const float got[6] = {a.X, a.Y, a.Z, a.R, a.U, a.V};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "axis " << i;
}

// ---------------------------------------------------------------------------

TEST_F(InputFixture, NoJoystickGivesPlainKeyArray) {
  Start();
  EXPECT_EQ(InputLines(),
            (std::vector<std::string>{"Keyboard ready", "Mouse    ready", "Joystick not ready"}));
  EXPECT_EQ(inp->JCount(), 0);
  EXPECT_EQ(inp->LastKey(), 0);  // nothing ended a step yet

  // The array ends at 263: the last entry holds state, the next is outside.
  Obj().SetKey(263, true);
  EXPECT_TRUE(inp->Down(263));
  EXPECT_EQ(inp->LastKey(), 263);
  // With a joystick, 264 would be the first key of the first one and 296 the first key of the
  // second; without any, both lie outside the array and must be ignored.
  for (int32_t k : {-1, INT_MIN, 264, 264 + 32, 100000, INT_MAX}) {
    Obj().SetKey(k, true);
    EXPECT_FALSE(inp->Down(k)) << k;
    EXPECT_EQ(inp->LastKey(), 263) << "an index outside the array became last key: " << k;
  }
  // With no such joystick the axes are still written, as zeros in place of the 7s.
  ExpectAxes(Axes(0), {0, 0, 0, 0, 0, 0});
  ExpectAxes(Axes(-1), {0, 0, 0, 0, 0, 0});
  EXPECT_EQ(inp->JPOV(0), 0);
  EXPECT_EQ(inp->JPOV(-1), 0);
}

TEST_F(InputFixture, StepEndClearsLastKeyWheelAndMovementButNotKeys) {
  Start();
  watched = {'A', 'B'};
  Obj().SetKey('A', true);
  Obj().SetKey('B', true);
  Obj().SetWheel(2);
  Obj().SetWheel(-1);  // replaces
  eng->Update();
  // The callback runs inside the step, before the per-step fields are cleared, so it sees the
  // later of the two presses and the second wheel value.
  EXPECT_EQ(seen.lastKey, 'B');
  EXPECT_EQ(seen.down, (std::vector<bool>{true, true}));
  EXPECT_EQ(seen.wheel, -1);

  eng->Update();  // a step with no new messages
  // After a step, -1 means no key, unlike the 0 that LastKey gives before the first step has
  // ended.
  EXPECT_EQ(seen.lastKey, -1);
  EXPECT_EQ(seen.down, (std::vector<bool>{true, true}));
  EXPECT_EQ(seen.wheel, 0);

  Obj().SetKey('A', false);  // going up never makes a last key
  eng->Update();
  EXPECT_EQ(seen.lastKey, -1);
  EXPECT_EQ(seen.down, (std::vector<bool>{false, true}));

  Obj().SetKey('C', true);
  inp->Reset();  // clears the states only
  EXPECT_FALSE(inp->Down('B'));
  EXPECT_FALSE(inp->Down('C'));
  // Reset leaves the last key alone; it is the end of a step that clears it.
  EXPECT_EQ(inp->LastKey(), 'C');
}

TEST(InputAxisScale, RangeEndsMiddleAndEmptyRanges) {
  struct Case {
    uint32_t pos, min, max;
    float want;
  };
  // For 250 in 100..300 the share is 150 / 200 = 0.75, and 0.75 * 200 - 100 = 50. The UINT_MAX
  // case would overflow if the scaling were done in 32 bits. A maximum equal to or below the
  // minimum gives 0, which also avoids a division by zero.
  for (const Case& c : std::vector<Case>{{0, 0, 65535, -100},
                                          {65535, 0, 65535, 100},
                                          {32767, 0, 65535, 0},
                                          {100, 100, 300, -100},
                                          {250, 100, 300, 50},
                                          {UINT_MAX, 0, UINT_MAX, 100},
                                          {5, 5, 5, 0},
                                          {0, 0, 0, 0},
                                          {7, 9, 3, 0}}) {
    float got = JoyAxisScale(c.pos, c.min, c.max);
    EXPECT_NEAR(got, c.want, 0.01f) << c.pos << " in " << c.min << ".." << c.max;
  }
}

TEST_F(InputFixture, VirtualJoystickIsLoggedAndGetsItsButtonKeys) {
  VirtualJoystick pad(4, 12, 1);
  VirtualJoystick stick(2, 3, 0, "Stick");
  Start();
  EXPECT_EQ(InputLines(), (std::vector<std::string>{
                              "Keyboard ready", "Mouse    ready",
                              "- Joystick (0) found", "-- Driver  : Virtual Controller",
                              "-- Buttons : 12", "-- Axis    : 4",
                              "- Joystick (1) found", "-- Driver  : Stick",
                              "-- Buttons : 3", "-- Axis    : 2",
                              "Joystick ready"}));
  EXPECT_EQ(inp->JCount(), 2);
  // 264 + 32 x 2 entries.
  Obj().SetKey(327, true);
  EXPECT_TRUE(inp->Down(327));
  Obj().SetKey(328, true);
  EXPECT_FALSE(inp->Down(328));
  EXPECT_EQ(inp->LastKey(), 327);
}

TEST_F(InputFixture, AxesScaleToPlusMinusHundredAndMissingAxesReadZero) {
  VirtualJoystick six(6, 1, 0);
  VirtualJoystick one(1, 1, 0);
  VirtualJoystick three(3, 1, 0);
  // Two axes more than TJoyAxes has fields; the extra ones must not disturb the six that are
  // reported.
  VirtualJoystick eight(8, 1, 0);
  Start();
  const Sint16 values[6] = {-32768, 0, 32767, -32767, 16384, -16384};
  for (int a = 0; a < 6; ++a) six.Axis(a, values[a]);
  one.Axis(0, 32767);
  for (int a = 0; a < 3; ++a) three.Axis(a, -32768);
  for (int a = 0; a < 8; ++a) eight.Axis(a, 32767);
  eng->Update();
  ExpectAxes(Axes(0), {-100, 0, 100, -100, 50, -50});
  ExpectAxes(Axes(1), {100, 0, 0, 0, 0, 0});
  ExpectAxes(Axes(2), {-100, -100, -100, 0, 0, 0});
  ExpectAxes(Axes(3), {100, 100, 100, 100, 100, 100});
  // Untouched sticks rest exactly at 0, not a fraction off it.
  six.Axis(2, 0);
  eng->Update();
  // Compared exactly, because the tolerance in ExpectAxes would hide the error: a centred stick
  // taken as 32768 in 0..65535 would scale to about 0.0015.
  EXPECT_EQ(Axes(0).Z, 0.0f);
  std::vector<std::string> lines = InputLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "-- Axis    : 6"), lines.end());
}

TEST_F(InputFixture, HatReadsDegreesOrMinusOne) {
  VirtualJoystick pad(2, 1, 1);
  VirtualJoystick noHat(2, 1, 0);
  Start();
  struct Case {
    Uint8 hat;
    float degrees;
  };
  for (const Case& c : std::vector<Case>{{SDL_HAT_UP, 0},
                                          {SDL_HAT_RIGHTUP, 45},
                                          {SDL_HAT_RIGHT, 90},
                                          {SDL_HAT_RIGHTDOWN, 135},
                                          {SDL_HAT_DOWN, 180},
                                          {SDL_HAT_LEFTDOWN, 225},
                                          {SDL_HAT_LEFT, 270},
                                          {SDL_HAT_LEFTUP, 315},
                                          {SDL_HAT_CENTERED, -1}}) {
    pad.Hat(c.hat);
    eng->Update();
    EXPECT_EQ(inp->JPOV(0), c.degrees) << int(c.hat);
  }
  // A joystick without a hat reads like a centred one, -1, while an index with no joystick reads
  // 0, the same value as a hat pushed up.
  EXPECT_EQ(inp->JPOV(1), -1);
  EXPECT_EQ(inp->JPOV(2), 0);
  EXPECT_EQ(inp->JPOV(-1), 0);
}

TEST_F(InputFixture, ButtonPressIsOneTransitionOfItsOwnKey) {
  VirtualJoystick big(4, 40, 0);  // more buttons than a joystick has keys
  VirtualJoystick pad(2, 4, 0);
  Start();
  // These are 267 and 297. Without a limit of 32 keys per joystick, button 33 of the first device
  // would give 264 + 33 = 297 as well.
  const int32_t big3 = KEY_JOY_FIRST + 3, pad1 = KEY_JOY_FIRST + 32 + 1;
  watched = {big3, pad1};

  big.Button(3, true);
  eng->Update();
  EXPECT_EQ(seen.lastKey, big3);
  EXPECT_EQ(seen.down, (std::vector<bool>{true, false}));

  eng->Update();  // still held: no new transition
  EXPECT_EQ(seen.lastKey, -1);
  EXPECT_EQ(seen.down, (std::vector<bool>{true, false}));

  // Button 33 of the first device has no key; it must not show up as the
  // second device's button 1.
  big.Button(33, true);
  eng->Update();
  EXPECT_EQ(seen.lastKey, -1);
  EXPECT_EQ(seen.down, (std::vector<bool>{true, false}));

  big.Button(3, false);
  pad.Button(1, true);
  eng->Update();
  // One key goes up and another goes down in the same step; only the press counts as last key.
  EXPECT_EQ(seen.lastKey, pad1);
  EXPECT_EQ(seen.down, (std::vector<bool>{false, true}));
}

TEST_F(InputFixture, UnpluggedJoystickReadsZerosAndReleasedButtons) {
  VirtualJoystick pad(4, 4, 1);
  VirtualJoystick other(2, 2, 0);
  Start();
  for (int a = 0; a < 4; ++a) pad.Axis(a, 32767);
  pad.Button(2, true);
  pad.Hat(SDL_HAT_RIGHT);
  other.Button(0, true);
  watched = {KEY_JOY_FIRST + 2, KEY_JOY_FIRST + 32};
  eng->Update();
  ExpectAxes(Axes(0), {100, 100, 100, 100, 0, 0});
  EXPECT_EQ(inp->JPOV(0), 90);
  EXPECT_EQ(seen.down, (std::vector<bool>{true, true}));

  pad.Detach();
  Obj().SetKey('Q', true);
  eng->Update();
  // Were the dead entry removed, the second joystick would move into its block of keys and the
  // watched key 296 would no longer be its button 0.
  EXPECT_EQ(inp->JCount(), 2);  // keeps its place in the table
  ExpectAxes(Axes(0), {0, 0, 0, 0, 0, 0});
  // An unplugged joystick reads 0 here, not the -1 of a centred hat.
  EXPECT_EQ(inp->JPOV(0), 0);
  EXPECT_EQ(seen.down, (std::vector<bool>{false, true}));
  EXPECT_EQ(seen.lastKey, 'Q');  // clearing the dead device's keys is no key event
}

TEST_F(InputFixture, JoystickNameIsCutAtThirtyTwoCharacters) {
  const std::string longName = "A joystick with a rather long product name";
  VirtualJoystick pad(2, 1, 0, longName.c_str());
  Start();
  std::vector<std::string> lines = InputLines();
  // lines[3] follows the keyboard, mouse and "found" lines, so fewer than four lines must stop the
  // test before the access.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[3], "-- Driver  : " + longName.substr(0, 32));

  plat::JoyPos pos{};
  EXPECT_FALSE(plat::JoyGetPos(5, pos));  // never opened
}

}  // namespace
