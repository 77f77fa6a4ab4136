// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/WorkPool.h"

namespace app {
namespace {

// Items shared out by a counter, as the grid and Python share their cells and rows; each item
// counts the times it was done.
struct Shares {
  explicit Shares(std::size_t n) : done(n) {}
  std::vector<std::atomic<int>> done;
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::vector<std::thread::id> threads;  // distinct threads that took part

  void work() {
    bool counted = false;
    for (std::size_t i; (i = next.fetch_add(1)) < done.size();) {
      done[i].fetch_add(1);
      if (!counted) {
        counted = true;
        const std::lock_guard lock(mutex);
        threads.push_back(std::this_thread::get_id());
      }
    }
  }
  bool eachOnce() const {
    for (const std::atomic<int>& d : done) {
      if (d.load() != 1) return false;
    }
    return true;
  }
};

TEST(WorkPool, DoesEveryShareOnceWhateverTheHelpers) {
  WorkPool pool(16);
  for (unsigned helpers : {0U, 1U, 7U, 15U, 40U}) {
    Shares shares(200000);
    pool.run([&] { shares.work(); }, helpers);
    EXPECT_TRUE(shares.eachOnce()) << helpers << " helpers";
    EXPECT_LE(shares.threads.size(), std::min(helpers, 16U) + 1) << helpers << " helpers";
  }
  EXPECT_EQ(pool.size(), 16U);  // started as asked, and no more than it may keep
}

// Callers on many threads at once each get their own work done, sharing the pool's threads.
TEST(WorkPool, CallersOnManyThreadsShareIt) {
  WorkPool pool(8);
  std::vector<std::unique_ptr<Shares>> shares;
  for (int i = 0; i < 12; ++i) shares.push_back(std::make_unique<Shares>(50000));
  {
    std::vector<std::jthread> callers;
    for (auto& s : shares) callers.emplace_back([&] { pool.run([&] { s->work(); }, 4); });
  }
  for (const auto& s : shares) EXPECT_TRUE(s->eachOnce());
}

// The caller's own part and the helpers' part differ, as in the batch's pipeline: a failure of
// the caller's part reaches the caller once the helpers have left theirs.
TEST(WorkPool, PassesTheCallersFailureOnAfterTheHelpersLeft) {
  WorkPool pool(4);
  std::atomic<bool> over{false};
  std::atomic<int> inside{0};
  const auto shared = [&] {
    inside.fetch_add(1);
    while (!over.load()) std::this_thread::yield();
    inside.fetch_sub(1);
  };
  const auto own = [&] {
    over.store(true);
    throw std::runtime_error("reader failed");
  };
  EXPECT_THROW(pool.run(own, shared, 4), std::runtime_error);
  EXPECT_EQ(inside.load(), 0);
}

// Signals are for the threads that asked for the work: the batch's reader waits in read() for
// SIGINT or SIGTERM, which a pool thread must not take instead.
TEST(WorkPool, ItsThreadsTakeNoSignals) {
  WorkPool pool(4);
  std::atomic<int> unblocked{0};
  std::atomic<int> helped{0};
  const std::thread::id caller = std::this_thread::get_id();
  const auto work = [&] {
    if (std::this_thread::get_id() == caller) {
      // Long enough for the helpers to wake and join.
      while (helped.load() < 4) std::this_thread::yield();
      return;
    }
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    if (sigismember(&mask, SIGINT) != 1 || sigismember(&mask, SIGTERM) != 1) unblocked++;
    helped++;
  };
  pool.run(work, 4);
  EXPECT_EQ(helped.load(), 4);
  EXPECT_EQ(unblocked.load(), 0);
  // The caller's own mask is as it was.
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  EXPECT_EQ(sigismember(&mask, SIGINT), 0);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LCR_SANITIZED 1
#endif

std::size_t addressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
  }
  return 0;
}

// Under an address-space limit that leaves room for a few threads' stacks only, the pool starts
// what it can and the work is done all the same: fewer threads, never an abort.
TEST(WorkPool, StartsFewerThreadsWhenTheSystemGivesNoMore) {
#ifdef LCR_SANITIZED
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit an address-space limit";
#else
  // Each test case runs in a process of its own, so the limit holds for this one only.
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &previous), 0);
  const rlimit limited{addressSpaceInUse() + (48UL << 20), previous.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
  WorkPool pool(64);
  Shares shares(100000);
  pool.run([&] { shares.work(); }, 63);
  const unsigned started = pool.size();
  setrlimit(RLIMIT_AS, &previous);
  EXPECT_TRUE(shares.eachOnce());
  EXPECT_LT(started, 63U);
  // The system gives more again: the pool grows when asked next.
  Shares more(100000);
  pool.run([&] { more.work(); }, 63);
  EXPECT_TRUE(more.eachOnce());
  EXPECT_EQ(pool.size(), 63U);
#endif
}

}  // namespace
}  // namespace app
