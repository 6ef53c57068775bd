// Competing work for the benchmarks that must hold up under load: threads
// that spin until the hog is destroyed, a core's worth each.
#ifndef BRIMEL_BENCH_SUPPORT_HOG_H
#define BRIMEL_BENCH_SUPPORT_HOG_H

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace bench {

class Hog {
 public:
  explicit Hog(int threads) {
    for (int i = 0; i < threads; ++i) {
      threads_.emplace_back([this] {
        volatile uint64_t x = 0;
        while (!stop_.load(std::memory_order_relaxed)) x = x + 1;
      });
    }
  }
  ~Hog() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }
  Hog(const Hog&) = delete;
  Hog& operator=(const Hog&) = delete;

  // One spinning thread for every core but the caller's (at least one).
  static int OtherCores() {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    return cores > 1 ? cores - 1 : 1;
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace bench

#endif
