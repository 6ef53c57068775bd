// Records what the program's update procedure sees in each step, for the
// input tests that run update steps.
#ifndef BRIMEL_TESTS_INPUT_STEP_RECORDER_H
#define BRIMEL_TESTS_INPUT_STEP_RECORDER_H

#include <climits>
#include <vector>

#include "brimel.h"

// What the program's update procedure saw in the last step.
struct Seen {
  int32_t lastKey = INT_MIN;
  std::vector<bool> down;
  int32_t wheel = INT_MIN;
  TVector3 mouse{};
};
inline Seen seen;
inline std::vector<int32_t> watched;
inline IInp* stepInp = nullptr;

inline void RecordStep() {
  seen.lastKey = stepInp->LastKey();
  seen.wheel = stepInp->WDelta();
  stepInp->MDelta(seen.mouse);
  seen.down.clear();
  for (int32_t k : watched) seen.down.push_back(stepInp->Down(k));
}

#endif
