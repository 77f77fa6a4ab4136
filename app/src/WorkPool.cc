// SPDX-License-Identifier: MIT
#include "WorkPool.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <system_error>

namespace app::detail {
namespace {

// More threads gain little on a grid of at most 160 000 cells.
constexpr unsigned kMaxThreads = 8;

// A child of fork() has none of the pool's threads, and perhaps a lock that one of them held.
std::atomic<bool> forkedChild{false};

}  // namespace

WorkPool& WorkPool::instance() {
  // Never destroyed: its threads end with the process, and no exit waits for a map.
  static WorkPool* pool = [] {
    pthread_atfork(nullptr, nullptr, [] { forkedChild.store(true); });
    return new WorkPool(std::min(std::max(std::thread::hardware_concurrency(), 1U), kMaxThreads) -
                        1);
  }();
  return *pool;
}

WorkPool::WorkPool(unsigned helpers) {
  threads_.reserve(helpers);
  try {
    for (unsigned i = 0; i < helpers; ++i) threads_.emplace_back([this] { loop(); });
  } catch (const std::system_error&) {
    // No more threads to be had: the ones there share the work.
  }
}

WorkPool::~WorkPool() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
}  // the threads join here

WorkPool::Job* WorkPool::open() const {
  for (Job* job : jobs_) {
    if (job->wanted > 0) return job;
  }
  return nullptr;
}

void WorkPool::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || open() != nullptr; });
    if (stop_) return;
    Job* job = open();
    --job->wanted;
    ++job->active;
    lock.unlock();
    (*job->work)();
    lock.lock();
    --job->active;
    left_.notify_all();
  }
}

void WorkPool::run(const std::function<void()>& work, unsigned helpers) {
  if (forkedChild.load()) helpers = 0;
  Job job{&work, std::min(helpers, size())};
  const bool shared = job.wanted > 0;
  if (shared) {
    {
      const std::lock_guard lock(mutex_);
      jobs_.push_back(&job);
    }
    wake_.notify_all();
  }
  work();
  if (!shared) return;
  std::unique_lock lock(mutex_);
  std::erase(jobs_, &job);  // no thread joins from here on
  left_.wait(lock, [&] { return job.active == 0; });
}

}  // namespace app::detail
