# SPDX-License-Identifier: MIT
"""Shared fixtures: the command-line tool as an independent answer for the same operations."""

import json
import os
import subprocess

import pytest


@pytest.fixture(scope="session")
def batch():
    """Runs `lcr-accuracy-cli batch` on (op, args) pairs and answers its decoded lines."""
    cli = os.environ.get("LCR_CLI")
    if not cli:
        pytest.skip("LCR_CLI is not set (the path of lcr-accuracy-cli)")

    def run(calls):
        lines = "".join(json.dumps({"op": op, "args": list(args)}) + "\n" for op, args in calls)
        done = subprocess.run(
            [cli, "batch"], input=lines, capture_output=True, text=True, check=False
        )
        answers = [json.loads(line) for line in done.stdout.splitlines()]
        assert len(answers) == len(calls), done.stderr
        return answers

    return run
