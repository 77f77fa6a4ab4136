// SPDX-License-Identifier: MIT
// Threads kept for the grid: starting threads for every map costs more than the map itself on a
// busy machine, waking kept ones a fraction of it.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace app::detail {

class WorkPool {
 public:
  /// The process's pool, its threads started on first use: up to `helpers` of them.
  static WorkPool& instance();

  explicit WorkPool(unsigned helpers);
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  /// Runs `work` on the calling thread and on up to `helpers` threads of the pool that are free,
  /// each taking its share from a counter the work keeps. Returns when the caller's run is done
  /// and every pool thread that joined has left; a thread that was busy or slow to wake never
  /// joins late, so the caller never waits for one that has not begun. `work` must not throw.
  void run(const std::function<void()>& work, unsigned helpers);

  /// How many threads the pool keeps.
  unsigned size() const noexcept { return static_cast<unsigned>(threads_.size()); }

 private:
  struct Job {
    const std::function<void()>* work;
    unsigned wanted;      // pool threads still welcome
    unsigned active = 0;  // pool threads inside `work`
  };

  void loop();
  Job* open() const;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable left_;
  std::vector<Job*> jobs_;
  bool stop_ = false;
  std::vector<std::jthread> threads_;  // last: started after the rest is ready
};

}  // namespace app::detail
