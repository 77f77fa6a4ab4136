// SPDX-License-Identifier: MIT
#include "Signals.h"

namespace cli {
namespace {

// Records SIGINT or SIGTERM for signal() to report, then lets finish() end the process by that
// same signal.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void requestStop(int signal) { stopSignal = signal; }

}  // namespace

#ifdef _WIN32
// The C runtime's signals: the handler runs once, then the default is back.
StopOnSignal::StopOnSignal()
    : previousInt_(std::signal(SIGINT, &requestStop)),
      previousTerm_(std::signal(SIGTERM, &requestStop)) {}

StopOnSignal::~StopOnSignal() {
  std::signal(SIGINT, previousInt_);
  std::signal(SIGTERM, previousTerm_);
}
#else
StopOnSignal::StopOnSignal() {
  struct sigaction action {};
  action.sa_handler = &requestStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns, and the reader sees the stop
  sigaction(SIGINT, &action, &previousInt_);
  sigaction(SIGTERM, &action, &previousTerm_);
}

StopOnSignal::~StopOnSignal() {
  sigaction(SIGINT, &previousInt_, nullptr);
  sigaction(SIGTERM, &previousTerm_, nullptr);
}
#endif

int StopOnSignal::signal() noexcept { return stopSignal; }

void StopOnSignal::finish() noexcept {
  const int s = stopSignal;
  if (s == 0) return;
#ifdef _WIN32
  std::signal(s, SIG_DFL);
#else
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(s, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, s);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
#endif
  std::raise(s);
}

}  // namespace cli
