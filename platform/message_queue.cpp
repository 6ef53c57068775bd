/*
 * Keeps one process-wide deque of messages behind a mutex, with a condition variable that lets a
 * waiter sleep until a push.
 */
#include "platform/message_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace plat::queue {

namespace {

// Never freed, like the window tables: teardown may post after statics die.
struct Queue {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<Message> messages;
};

Queue& Q() {
  static Queue* queue = new Queue;
  return *queue;
}

}  // namespace

void Push(TWindowHandle window, uint32_t id, uint32_t wParam, int32_t lParam) {
  Queue& q = Q();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.messages.push_back({window, id, wParam, lParam});
  }
  // Notified after the lock is released, so a woken waiter need not block on it.
  q.posted.notify_all();
}

bool Take(Message& m) {
  Queue& q = Q();
  std::lock_guard<std::mutex> lock(q.mutex);
  // On false, m is left untouched.
  if (q.messages.empty()) return false;
  m = q.messages.front();
  q.messages.pop_front();
  return true;
}

bool Empty() {
  Queue& q = Q();
  std::lock_guard<std::mutex> lock(q.mutex);
  return q.messages.empty();
}

void DropFor(TWindowHandle window) {
  Queue& q = Q();
  std::lock_guard<std::mutex> lock(q.mutex);
  std::erase_if(q.messages, [window](const Message& m) { return m.window == window; });
}

void WaitFor(std::chrono::milliseconds timeout) {
  Queue& q = Q();
  std::unique_lock<std::mutex> lock(q.mutex);
  // The predicate is checked before sleeping, so an earlier push ends the wait at once; the
  // message stays queued for Take.
  q.posted.wait_for(lock, timeout, [&q] { return !q.messages.empty(); });
}

}  // namespace plat::queue
