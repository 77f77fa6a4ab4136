# SPDX-License-Identifier: MIT
"""read_sweep and annotate: the fixtures' |Z| and θ against the circuit each describes, worked
out with cmath here."""

import cmath
import math
import os

import pytest

import lcr_accuracy

DATA = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "readers")

# The fixtures' circuits: 1 µH with 0.5 Ω in series, 10 nF with 0.2 Ω in series.
INDUCTOR = lambda f: complex(0.5, 2 * math.pi * f * 1e-6)
CAPACITOR = lambda f: complex(0.2, -1 / (2 * math.pi * f * 10e-9))


@pytest.mark.parametrize(
    "name, circuit",
    [
        ("script-inductor.csv", INDUCTOR),
        ("instrument-capacitor.csv", CAPACITOR),
        ("bench-inductor.tsv", INDUCTOR),
        ("inductor-sma.s1p", INDUCTOR),
        ("capacitor-zri.z1p", CAPACITOR),
        ("inductor-v2.s1p", INDUCTOR),
    ],
)
def test_read_sweep_gives_the_circuits_impedance(name, circuit):
    frame = lcr_accuracy.read_sweep(os.path.join(DATA, name))
    assert list(frame.columns) == ["line", "frequency", "impedance", "theta"]
    assert len(frame) > 5
    for f, z, theta in zip(frame["frequency"], frame["impedance"], frame["theta"]):
        expected = circuit(f)
        assert z == pytest.approx(abs(expected), rel=1e-7)
        assert theta == pytest.approx(math.degrees(cmath.phase(expected)), abs=1e-6)


def test_mapping_by_hand_and_bad_lines(tmp_path):
    path = tmp_path / "export.csv"
    path.write_text("a;b;Status\n1;2,5;OK\n2;3;OK\n3;x;OK\n", encoding="utf-8")
    with pytest.raises(ValueError, match=r"export.csv:4: cannot read \"x\""):
        lcr_accuracy.read_sweep(path, columns={1: "f [kHz]", "b": "|Z| [kΩ]"})
    path.write_text("a;b;Status\n1;2,5;OK\n", encoding="utf-8")
    frame = lcr_accuracy.read_sweep(path, columns={1: "f [kHz]", "b": "|Z| [kΩ]"})
    assert frame["frequency"][0] == 1000 and frame["impedance"][0] == 2500
    assert math.isnan(frame["theta"][0])
    assert 'column 3 "Status": not read' in frame.attrs["mapping"]
    path.write_bytes(b"f,|Z|\n\x00\x01")
    with pytest.raises(ValueError, match="not a text file"):
        lcr_accuracy.read_sweep(path)


def test_annotate_adds_the_figures_of_each_point():
    frame = lcr_accuracy.read_sweep(os.path.join(DATA, "inductor-sma.s1p"))
    out = lcr_accuracy.annotate(frame, device="QUORIN", prefix="acc_")
    row = out.iloc[0]
    one = lcr_accuracy.calculation(
        "QUORIN", "100R", row["impedance"], row["frequency"], 1, "medium", "0m", "Off", "AC", 23
    )
    assert row["acc_abs_acc"] == one.abs_acc
    assert row["acc_defined"]


def test_annotate_gives_the_verdict_and_the_parts_intervals():
    # The fixture is a 1 µH inductor with 0.5 Ω in series.
    frame = lcr_accuracy.read_sweep(os.path.join(DATA, "inductor-sma.s1p"))
    out = lcr_accuracy.annotate(frame, part="inductor", circuit="series")
    assert set(out["verdict"]) <= {"guaranteed", "no_guarantee", "level_not_permitted",
                                   "beyond_meaning", "outside"}
    resolved = out.dropna(subset=["Ls_lower"])
    assert len(resolved) > 0
    assert ((resolved["Ls_lower"] < 1e-6) & (resolved["Ls_upper"] > 1e-6)).all()
    rs = out.dropna(subset=["Rs_lower"])
    assert len(rs) > 0 and ((rs["Rs_lower"] < 0.5) & (rs["Rs_upper"] > 0.5)).all()
    assert out["reasons"].map(type).eq(str).all()
