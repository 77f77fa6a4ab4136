// SPDX-License-Identifier: MIT
#pragma once

#include <csignal>

namespace cli {

/// While it lives, SIGINT and SIGTERM ask for an orderly stop instead of ending the process at
/// once: system calls they interrupt fail with EINTR (no restart), and `signal()` tells which
/// came. `finish()` then ends the process by that signal, so that its exit status is the usual.
/// On Windows, where Ctrl+C comes on a thread of its own and interrupts no read, the stop comes
/// once the read in progress returns; a second Ctrl+C ends the process at once.
class StopOnSignal {
 public:
  StopOnSignal();
  ~StopOnSignal();
  StopOnSignal(const StopOnSignal&) = delete;
  StopOnSignal& operator=(const StopOnSignal&) = delete;

  /// The signal that asked to stop, or 0.
  static int signal() noexcept;
  /// Ends the process by the signal that asked to stop; returns when none did.
  void finish() noexcept;

 private:
#ifdef _WIN32
  void (*previousInt_)(int) = nullptr;
  void (*previousTerm_)(int) = nullptr;
#else
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
#endif
};

}  // namespace cli
