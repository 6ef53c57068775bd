// An auto-reset event: Signal wakes one waiter (or the next one to wait);
// the signal is consumed by the wake-up.
#ifndef BRIMEL_PLATFORM_EVENT_H
#define BRIMEL_PLATFORM_EVENT_H

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace plat {

class AutoResetEvent {
 public:
  void Signal() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      signalled_ = true;
    }
    cond_.notify_one();
  }
  // Waits until signalled; true when the signal was taken, false on time-out.
  bool Wait(std::chrono::milliseconds timeout = std::chrono::milliseconds::max()) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (timeout == std::chrono::milliseconds::max()) {
      cond_.wait(lock, [this] { return signalled_; });
    } else if (!cond_.wait_for(lock, timeout, [this] { return signalled_; })) {
      return false;
    }
    signalled_ = false;
    return true;
  }
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool signalled_ = false;
};

}  // namespace plat

#endif
