// An auto-reset event: Signal wakes one waiter (or the next one to wait);
// the signal is consumed by the wake-up. An event can pass its signals on to
// a relay event, so that one thread waits on the relay for many events and
// takes each one's own signal with TryWait.
#ifndef BRIMEL_PLATFORM_EVENT_H
#define BRIMEL_PLATFORM_EVENT_H

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace plat {

class AutoResetEvent {
 public:
  void Signal() {
    AutoResetEvent* relay = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      signalled_ = true;
      relay = relay_;
    }
    cond_.notify_one();
    // After this event is set: a waiter woken by the relay finds it set.
    if (relay) relay->Signal();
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
  // Takes the signal if there is one, without waiting.
  bool TryWait() {
    std::lock_guard<std::mutex> lock(mutex_);
    bool was = signalled_;
    signalled_ = false;
    return was;
  }
  // Every later signal is passed on to `relay` too (null: to none). The
  // relay must outlive the signals.
  void SetRelay(AutoResetEvent* relay) {
    std::lock_guard<std::mutex> lock(mutex_);
    relay_ = relay;
  }
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool signalled_ = false;
  AutoResetEvent* relay_ = nullptr;
};

}  // namespace plat

#endif
