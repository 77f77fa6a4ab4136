#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the Python module's tests with pytest, for ctest.

The built package is put first on the path. With --preload (the sanitizer build) the sanitizer's
runtime is loaded into the interpreter first, as the module needs it (and the C++ runtime with
it, whose exceptions the sanitizer must see from the start); when the module does not
load that way the tests are skipped (exit status 77) with the reason. pytest's status 5, no test
collected, is a failure: a selection that matches nothing tests nothing.
"""

import argparse
import os
import subprocess
import sys

SKIPPED = 77
NO_TESTS = 5
HERE = os.path.dirname(os.path.abspath(__file__))


def with_option(options, setting):
    """`options` (a sanitizer's colon-separated settings) with `setting` in place of its own."""
    name = setting.split("=", 1)[0]
    kept = [o for o in options.split(":") if o and o.split("=", 1)[0] != name]
    return ":".join(kept + [setting])


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--path", required=True, help="folder that holds the built lcr_accuracy")
    parser.add_argument("--preload", action="append", default=[],
                        help="a library to load into Python first (the sanitizer's runtime)")
    parser.add_argument("pytest_args", nargs=argparse.REMAINDER)
    args = parser.parse_args()

    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(
        p for p in (os.path.abspath(args.path), HERE, env.get("PYTHONPATH", "")) if p
    )
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    if args.preload:
        env["LD_PRELOAD"] = " ".join(args.preload + [env.get("LD_PRELOAD", "")]).strip()
        # The interpreter is not built with the sanitizer and keeps its memory to the end.
        env["ASAN_OPTIONS"] = with_option(env.get("ASAN_OPTIONS", ""), "detect_leaks=0")
        probe = subprocess.run(
            [sys.executable, "-c", "import lcr_accuracy"],
            env=env, capture_output=True, text=True, check=False,
        )
        if probe.returncode != 0:
            print(f"Skipped: the module does not load into {sys.executable} with "
                  f"{' '.join(args.preload)} preloaded:\n{probe.stderr[-3000:]}")
            return SKIPPED

    pytest_args = [a for a in args.pytest_args if a != "--"]
    command = [sys.executable, "-m", "pytest", "-p", "no:cacheprovider", "-ra", *pytest_args]
    status = subprocess.run(command, env=env, cwd=HERE, check=False).returncode
    if status == NO_TESTS:
        print("pytest collected no tests: the selection matches none")
        return 1
    return status


if __name__ == "__main__":
    sys.exit(main())
