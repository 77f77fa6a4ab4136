// SPDX-License-Identifier: MIT
#include "app/WorkPool.h"

#include <pthread.h>

#include <algorithm>
#include <csignal>
#include <exception>
#include <new>
#include <system_error>

namespace app {
namespace {

// A child of fork() has none of the pool's threads, and perhaps a lock that one of them held.
std::atomic<bool> forkedChild{false};

// Blocks every signal on this thread while it lives, so that a thread started meanwhile begins
// with them blocked: signals are for the threads that asked for the work (the batch's reader
// waits for SIGINT and SIGTERM to interrupt its read).
#ifdef _WIN32
// Windows has no signal masks: Ctrl+C reaches a handler on a thread of its own.
struct SignalsBlocked {
  SignalsBlocked() {}  // a user-provided constructor: not an unused variable
};
#else
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_{};
};
#endif

}  // namespace

WorkPool& WorkPool::instance() {
  static WorkPool* pool = [] {
#ifndef _WIN32
    pthread_atfork(nullptr, nullptr, [] { forkedChild.store(true); });
#endif
    return new WorkPool();
  }();
  return *pool;
}

unsigned WorkPool::processors() noexcept {
  return std::max(std::thread::hardware_concurrency(), 1U);
}

WorkPool::WorkPool(unsigned most) : most_(std::min(most, kMaxThreads)) { threads_.reserve(most_); }

WorkPool::~WorkPool() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

unsigned WorkPool::size() const { return started_.load(std::memory_order_acquire); }

void WorkPool::grow(unsigned wanted) {
  wanted = std::min(wanted, most_);
  if (size() >= wanted) return;
  const std::lock_guard lock(growing_);
  const SignalsBlocked blocked;
  while (threads_.size() < wanted) {
    try {
      threads_.emplace_back([this] { loop(); });
    } catch (const std::system_error&) {
      return;  // the system gives no more threads now: the ones there share the work
    } catch (const std::bad_alloc&) {
      return;
    }
    started_.store(static_cast<unsigned>(threads_.size()), std::memory_order_release);
  }
}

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

void WorkPool::run(const std::function<void()>& own, const std::function<void()>& shared,
                   unsigned helpers) {
  if (forkedChild.load()) helpers = 0;
  if (helpers > 0) grow(helpers);
  Job job{&shared, std::min(helpers, size())};
  if (job.wanted == 0) return own();
  const unsigned wanted = job.wanted;  // the helpers count it down as they join
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back(&job);
  }
  // Idle threads are alike: waking more than are welcome would only have them sleep again.
  for (unsigned i = 0; i < wanted; ++i) wake_.notify_one();
  std::exception_ptr failure;
  try {
    own();
  } catch (...) {
    failure = std::current_exception();
  }
  {
    std::unique_lock lock(mutex_);
    std::erase(jobs_, &job);  // no thread joins from here on
    left_.wait(lock, [&] { return job.active == 0; });
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace app
