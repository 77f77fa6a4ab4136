# SPDX-License-Identifier: MIT
# Sourced by the smoke tests. A wait ends as soon as what it waits for is there; it gives up only
# after WAIT_SECONDS (default 60), which a slow, loaded machine does not reach, and then says what
# it waited for and what it saw instead of letting a later check test an empty value.

WAIT_SECONDS=${WAIT_SECONDS:-60}

# wait_for WHAT SEEN COMMAND...: runs COMMAND every 0.1 s until it succeeds. When the time is up,
# prints "FAIL: waited N s for WHAT; saw: ..." with the output of the shell text SEEN, and fails.
wait_for() {
  local what=$1 seen=$2 started=$SECONDS
  shift 2
  until "$@"; do
    if [ $((SECONDS - started)) -ge "$WAIT_SECONDS" ]; then
      local saw
      saw=$(eval "$seen" 2>&1 || true)
      echo "FAIL: waited $WAIT_SECONDS s for $what; saw: ${saw:-nothing}" >&2
      return 1
    fi
    sleep 0.1
  done
}

# nonempty NAME VALUE: ends the test when VALUE is empty. A check with it as a pattern (grep -F,
# a count of matches) would otherwise match everything or nothing and say the wrong thing.
nonempty() {
  [ -n "$2" ] || { echo "FAIL: no $1 to check with" >&2; exit 1; }
}

# ended PID: true once the process has ended (bash reaps its own children as they end).
ended() {
  ! kill -0 "$1" 2>/dev/null
}
