// Runs the main thread's message pump for the window tests.
#ifndef BRIMEL_TESTS_SUPPORT_PUMP_H
#define BRIMEL_TESTS_SUPPORT_PUMP_H

#include <chrono>
#include <thread>

#include "platform/messages.h"

namespace testing_support {

// Pumps until `done` holds or `ms` milliseconds have gone; whether it held.
template <class F>
bool PumpUntil(F done, int ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    plat::PumpMessages();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  plat::PumpMessages();
  return done();
}

}  // namespace testing_support

#endif  // BRIMEL_TESTS_SUPPORT_PUMP_H
