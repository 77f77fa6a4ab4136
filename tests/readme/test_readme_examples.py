# SPDX-License-Identifier: MIT
"""Every lcr-accuracy-cli line of the README's shell blocks, run as written against the built tool.

The lines run in a scratch directory that holds the files they name (a measured sweep, a
Touchstone file, an instrument's export and a reel of parts), with the built tool first on PATH.
"""

import os
import pathlib
import re
import shutil
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
CLI = pathlib.Path(os.environ["LCR_CLI"])
READERS = ROOT / "tests" / "data" / "readers"

# The files the examples read, by the names the README gives them.
FILES = {
    "sweep.csv": READERS / "script-inductor.csv",
    "part.s1p": READERS / "inductor-sma.s1p",
    "export.csv": READERS / "instrument-capacitor.csv",
}
REEL = "Part;Nominal;Tolerance (%);Reading;D\nC1;100nF;5;99,9nF;0,001\nC2;100nF;1;103nF;0,001\n"


def readme_commands():
    """The lines of the ```sh blocks that run the tool (or make its input, which the next line
    reads), continuation lines joined."""
    text = (ROOT / "README.md").read_text(encoding="utf-8")
    commands = []
    for block in re.findall(r"^```sh\n(.*?)^```", text, flags=re.S | re.M):
        joined = re.sub(r"\\\n\s*", " ", block)
        for line in joined.splitlines():
            if re.match(r"(lcr-accuracy-cli|echo|printf) ", line) and (
                "lcr-accuracy-cli " in line or ">" in line
            ):
                commands.append(line)
    return commands


COMMANDS = readme_commands()


def test_the_readme_has_examples_of_the_tool():
    # A change of the blocks' form would otherwise leave nothing to run.
    assert len(COMMANDS) >= 20
    assert {c.split()[1] for c in COMMANDS} >= {"calc", "batch", "component", "sweep", "annotate"}


@pytest.fixture(scope="module")
def scratch(tmp_path_factory):
    where = tmp_path_factory.mktemp("readme")
    for name, source in FILES.items():
        shutil.copy(source, where / name)
    (where / "reel.csv").write_text(REEL, encoding="utf-8")
    return where


@pytest.mark.parametrize("command", COMMANDS, ids=lambda c: " ".join(c.split()[:2]) + "…")
def test_the_example_runs(scratch, command):
    env = dict(os.environ, PATH=f"{CLI.parent}{os.pathsep}{os.environ.get('PATH', '')}")
    env.pop("SPDLOG_LEVEL", None)
    run = subprocess.run(["bash", "-o", "pipefail", "-c", command], cwd=scratch, env=env,
                         capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, f"{command}\nstdout: {run.stdout[-2000:]}\nstderr: {run.stderr[-2000:]}"
    # Something came out: on standard output, or into the file the line writes.
    written = re.search(r">\s*(\S+)", command.split("#")[0])
    if written:
        assert (scratch / written.group(1)).stat().st_size > 0, command
    else:
        assert run.stdout.strip(), command
