# SPDX-License-Identifier: MIT
"""Whether two outputs of JSON lines answer the same, line by line: the same text, or JSON whose
numbers differ by at most one unit in the last place, where the C runtime's hypot or atan2 gave
the readers another last bit; never in the seven figures of a calculation record as the tool
rounds them. Usage: same-answers.py NATIVE OTHER; prints what it found, fails on any other
difference."""
import json
import math
import sys


def differences(a, b, path):
    if type(a) is not type(b):
        yield path, a, b
    elif isinstance(a, dict):
        if list(a) != list(b):
            yield path + " (keys)", list(a), list(b)
        else:
            for key in a:
                yield from differences(a[key], b[key], f"{path}.{key}")
    elif isinstance(a, list):
        if len(a) != len(b):
            yield path + " (length)", len(a), len(b)
        else:
            for i, (x, y) in enumerate(zip(a, b)):
                yield from differences(x, y, f"{path}[{i}]")
    elif a != b:
        yield path, a, b


ROUNDED = {"imp_acc", "abs_acc", "abs_pha", "upper", "lower", "pha_acc", "abs_d"}


def allowed(path, a, b):
    if path.rsplit(".", 1)[-1] in ROUNDED and ".unrounded." not in path:
        return False
    return isinstance(a, float) and isinstance(b, float) and abs(a - b) <= math.ulp(a)


def main(native_path, other_path):
    with open(native_path, "rb") as f:
        native = f.read().split(b"\n")
    with open(other_path, "rb") as f:
        other = f.read().split(b"\n")
    if len(native) != len(other):
        print(f"{len(other) - 1} lines, natively {len(native) - 1}")
        return 1
    last_bit = 0
    where = set()
    for number, (a, b) in enumerate(zip(native, other), start=1):
        if a == b:
            continue
        try:
            found = list(differences(json.loads(a), json.loads(b), ""))
        except ValueError:
            found = [("", a, b)]
        wrong = [d for d in found if not allowed(*d)]
        if wrong:
            path, x, y = wrong[0]
            print(f"line {number}: {path}: {y!r}, natively {x!r}")
            return 1
        last_bit += 1
        where.update(path.rsplit(".", 1)[-1] for path, _, _ in found)
    print(f"{len(native) - 1} lines, {last_bit} of them with a number one bit apart"
          + (f" ({', '.join(sorted(where))})" if where else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
