// SPDX-License-Identifier: MIT
// The process's one thread pool, shared by the grid's cells, the batch's chunks and Python's
// rows. Threads are kept: starting them for every call costs more than a small map on a busy
// machine, waking kept ones a fraction of it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace app {

class WorkPool {
 public:
  /// Most threads a pool keeps, and so most helpers a call gets.
  static constexpr unsigned kMaxThreads = 256;

  /// The process's pool. Never destroyed: its threads end with the process.
  static WorkPool& instance();

  /// The processors the system reports, at least 1.
  static unsigned processors() noexcept;

  /// A pool that starts threads as calls ask for them, up to `most` (at most kMaxThreads).
  explicit WorkPool(unsigned most = kMaxThreads);
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  /// Runs `work` on the calling thread and on up to `helpers` threads of the pool that are free,
  /// each taking its share from a counter the work keeps. Returns when the caller's run is done
  /// and every pool thread that joined has left; a thread that was busy or slow to wake never
  /// joins late, so the caller never waits for one that has not begun. `work` must not throw.
  void run(const std::function<void()>& work, unsigned helpers) { run(work, work, helpers); }

  /// Runs `own` on the calling thread while up to `helpers` free pool threads run `shared`.
  /// Returns (or passes on what `own` threw) when `own` has ended and every pool thread that
  /// joined has left `shared`, which must therefore return once `own` has ended. `own` must not
  /// count on any helper: there may be none. `shared` must not throw.
  void run(const std::function<void()>& own, const std::function<void()>& shared, unsigned helpers);

  /// How many threads the pool keeps so far.
  unsigned size() const;

 private:
  struct Job {
    const std::function<void()>* work;
    unsigned wanted;      // pool threads still welcome
    unsigned active = 0;  // pool threads inside `work`
  };

  void loop();
  Job* open() const;
  // Starts threads until the pool keeps `wanted`, or the system gives no more.
  void grow(unsigned wanted);

  const unsigned most_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable left_;
  std::vector<Job*> jobs_;
  bool stop_ = false;
  std::mutex growing_;  // one caller starts threads at a time
  std::atomic<unsigned> started_{0};
  std::vector<std::thread> threads_;  // joined by the destructor
};

}  // namespace app
