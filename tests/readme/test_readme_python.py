# SPDX-License-Identifier: MIT
"""The README's ```python blocks, run as written against the built module.

The blocks run in order in one namespace (a later block uses the `lcr` an earlier one imports),
in a scratch directory that holds the files they name. A block whose info string carries a word
ending in "sketch" (```python spark-sketch) shows code for a system this build does not include
and is skipped. The names a block takes from the text around it come from the prelude:

- `log`: an instrument's log as pandas reads it, the impedance and the frequency under the
  station's own names `Z_ohm` and `f_Hz`, every other setting in a column of its name;
- `paths`: the measured sweeps of the scratch directory.

A comment after an expression (or alone on the next line) states its answer when it reads as a
Python expression, a trailing ": words" explaining it: the value must have that form, `...`
standing for anything and a number agreeing to the digits written. A comment after `except`
names the class the exception must be, one after `print(...)` the line it prints. A lazy Dask
answer is computed, so that what it would do on a cluster happens here.
"""

import ast
import contextlib
import decimal
import io
import pathlib
import re
import shutil
import tokenize

import pytest

import measurements

ROOT = pathlib.Path(__file__).resolve().parents[2]
READERS = ROOT / "tests" / "data" / "readers"

# The files the blocks read, by the names the README gives them.
FILES = {
    "part.s1p": READERS / "inductor-sma.s1p",
    "sweep.csv": READERS / "script-inductor.csv",
}
MORE = "_more_fields"
STATIONS = 2
ROWS_PER_STATION = 40


def readme_blocks():
    """(info words, first line number, code) of every ```python block."""
    text = (ROOT / "README.md").read_text(encoding="utf-8")
    blocks = []
    for match in re.finditer(r"^```python([^\n]*)\n(.*?)^```$", text, flags=re.S | re.M):
        line = text.count("\n", 0, match.start(2)) + 1
        blocks.append((match.group(1).split(), line, match.group(2)))
    return blocks


BLOCKS = readme_blocks()


def is_sketch(words):
    return any(w.endswith("sketch") for w in words)


def comments_by_line(code):
    """{line: (comment text, whether the line holds nothing else)}."""
    found = {}
    for token in tokenize.generate_tokens(io.StringIO(code).readline):
        if token.type == tokenize.COMMENT:
            alone = not token.line[: token.start[1]].strip()
            found[token.start[0]] = (token.string[1:].strip(), alone)
    return found


def stated(comments, node):
    """The comment that states the answer of statement `node`: on its last line, or alone on the
    line after it."""
    own = comments.get(node.end_lineno)
    if own and not own[1]:
        return own[0]
    after = comments.get(node.end_lineno + 1)
    if after and after[1]:
        return after[0]
    return None


def expected_form(comment):
    """The comment as a Python expression, without a trailing ': words' that explains it; None
    when it is prose."""
    candidates = [comment] + [comment[:m.start()] for m in re.finditer(r": ", comment)]
    for text in candidates:
        # `...` among a call's fields reads as the fields not written out
        for form in (text, re.sub(r"([(,]\s*)\.\.\.(\s*[,)])", rf"\1{MORE}=...\2", text)):
            try:
                return ast.parse(form.strip(), mode="eval").body
            except SyntaxError:
                continue
    return None


def digits_agree(actual, written):
    """`actual` equals the number `written`, to the digits written."""
    if isinstance(written, bool) or isinstance(actual, bool):
        return actual is written
    if isinstance(written, int) and isinstance(actual, int):
        return actual == written
    unit = 10.0 ** decimal.Decimal(repr(written)).as_tuple().exponent
    return abs(float(actual) - float(written)) <= 0.5 * unit * (1 + 1e-9)


def matches(value, form):
    """Whether `value` has the form of the expression `form` (see the module's text)."""
    if isinstance(form, ast.Constant):
        if form.value is Ellipsis:
            return True
        if isinstance(form.value, (int, float)) and not isinstance(form.value, bool):
            return isinstance(value, (int, float)) and digits_agree(value, form.value)
        return type(value) is type(form.value) and value == form.value
    if isinstance(form, ast.UnaryOp) and isinstance(form.op, ast.USub):
        return matches(-value if isinstance(value, (int, float)) else value, form.operand)
    if isinstance(form, ast.Tuple):
        return isinstance(value, tuple) and fits(list(value), form.elts)
    if isinstance(form, ast.List):
        return isinstance(value, list) and fits(value, form.elts)
    if isinstance(form, ast.Call) and isinstance(form.func, ast.Name):
        if type(value).__name__ != form.func.id:
            return False
        fields = {k.arg: k.value for k in form.keywords if k.arg != MORE}
        if any(not hasattr(value, name) for name in fields):
            return False
        return all(matches(getattr(value, n), f) for n, f in fields.items()) and (
            not form.args or (isinstance(value, tuple) and fits(list(value), form.args))
        )
    raise AssertionError(f"a stated answer of a form the test does not read: {ast.unparse(form)}")


def fits(values, forms):
    """Element by element; an `...` among positional forms stands for any number of them."""
    cuts = [i for i, f in enumerate(forms) if isinstance(f, ast.Constant) and f.value is Ellipsis]
    if cuts:
        head, tail = forms[: cuts[0]], forms[cuts[0] + 1:]
        return (len(values) >= len(head) + len(tail)
                and fits(values[: len(head)], head)
                and fits(values[len(values) - len(tail):], tail))
    return len(values) == len(forms) and all(matches(v, f) for v, f in zip(values, forms))


class Checks:
    """The block's stated answers, each recorded when its line has run."""

    def __init__(self, first_line):
        self.first_line = first_line
        self.ran = set()

    def where(self, line):
        return f"README.md:{self.first_line + line - 1}"

    def value(self, line, value, form):
        self.ran.add(line)
        assert matches(value, ast.parse(form, mode="eval").body), (
            f"{self.where(line)}: {value!r} does not read as the stated {form}")
        return value

    def raised(self, line, error, kind):
        self.ran.add(line)
        assert isinstance(error, kind), f"{self.where(line)}: {error!r} is not a {kind.__name__}"

    def printed(self, line, written, want):
        self.ran.add(line)
        assert written.rstrip("\n") == want, (
            f"{self.where(line)}: printed {written!r}, not {want!r}")

    @staticmethod
    def lazy(value):
        """A lazy Dask answer, computed; anything else as it is."""
        if hasattr(value, "__dask_graph__") and callable(getattr(value, "compute", None)):
            value.compute()
        return value

    @contextlib.contextmanager
    def capture(self):
        with contextlib.redirect_stdout(io.StringIO()) as out:
            yield out


def instrumented(code):
    """The block's syntax tree with each stated answer checked; the lines that state one."""
    comments = comments_by_line(code)
    tree = ast.parse(code)
    stating = set()

    def call(method, *args):
        return ast.Call(ast.Attribute(ast.Name("__checks", ast.Load()), method, ast.Load()),
                        list(args), [])

    class Rewrite(ast.NodeTransformer):
        def visit_Expr(self, node):
            comment = stated(comments, node)
            is_print = (isinstance(node.value, ast.Call) and isinstance(node.value.func, ast.Name)
                        and node.value.func.id == "print")
            if comment and is_print:
                stating.add(node.lineno)
                # with __checks.capture() as out: print(...) ; then compare
                out = ast.Name("__out", ast.Store())
                block = ast.With([ast.withitem(call("capture"), out)], [node])
                check = ast.Expr(call("printed", ast.Constant(node.lineno),
                                      ast.Call(ast.Attribute(ast.Name("__out", ast.Load()),
                                                             "getvalue", ast.Load()), [], []),
                                      ast.Constant(comment)))
                return [block, check]
            form = expected_form(comment) if comment else None
            if form is None:
                return ast.Expr(call("lazy", node.value))
            stating.add(node.lineno)
            return ast.Expr(call("value", ast.Constant(node.lineno), node.value,
                                 ast.Constant(ast.unparse(form))))

        def visit_ExceptHandler(self, node):
            self.generic_visit(node)
            comment = comments.get(node.lineno)
            if comment and not comment[1] and node.name and node.type is not None:
                kind = expected_form(comment[0])
                if isinstance(kind, (ast.Name, ast.Attribute)):
                    stating.add(node.lineno)
                    node.body.insert(0, ast.Expr(call("raised", ast.Constant(node.lineno),
                                                      ast.Name(node.name, ast.Load()), kind)))
            return node

    tree = ast.fix_missing_locations(Rewrite().visit(tree))
    return tree, stating


@pytest.fixture(scope="module")
def scratch(tmp_path_factory):
    where = tmp_path_factory.mktemp("readme-python")
    for name, source in FILES.items():
        shutil.copy(source, where / name)
    for station in range(1, STATIONS + 1):
        measurements.write_csv(where / f"station-{station}.csv", ROWS_PER_STATION, seed=station)
    return where


@pytest.fixture(scope="module")
def namespace(scratch):
    """The prelude: the names the blocks take from the text around them."""
    import pandas

    log = pandas.read_csv(scratch / "station-1.csv").rename(columns={"imp": "Z_ohm",
                                                                      "freq": "f_Hz"})
    names = {"__name__": "__readme__", "log": log, "paths": sorted(FILES)}
    yield names
    client = names.get("client")
    if client is not None:  # the cluster block's, and the cluster it started
        cluster = client.cluster
        client.close()
        if cluster is not None:
            cluster.close()


def test_the_readme_has_python_examples():
    # A change of the blocks' form would otherwise leave nothing to run.
    runnable = [b for b in BLOCKS if not is_sketch(b[0])]
    assert runnable and len(runnable) < len(BLOCKS)
    assert any(instrumented(code)[1] for _, _, code in runnable)


@pytest.mark.parametrize("words,line,code", BLOCKS, ids=[f"line {b[1]}" for b in BLOCKS])
def test_the_example_runs(scratch, namespace, monkeypatch, words, line, code):
    if is_sketch(words):
        pytest.skip(f"README.md:{line}: a sketch ({' '.join(words)}), not part of this build")
    monkeypatch.chdir(scratch)
    checks = Checks(line)
    tree, stating = instrumented(code)
    namespace["__checks"] = checks
    exec(compile(tree, f"README.md:{line}", "exec"), namespace)
    missed = sorted(checks.where(n) for n in stating - checks.ran)
    assert not missed, f"stated answers whose lines did not run: {missed}"


def test_the_cluster_wrote_its_answers(scratch, namespace):
    # The cluster block's output, read back: every logged row with its figures.
    import pandas

    written = sorted((scratch / "assessed").glob("*.csv"))
    if "client" not in namespace:
        pytest.skip("no block ran a cluster")
    assert written, "the cluster block wrote nothing under assessed/"
    frame = pandas.concat(pandas.read_csv(p) for p in written)
    assert len(frame) == STATIONS * ROWS_PER_STATION
    assert {"abs_acc", "defined"} <= set(frame.columns)


@pytest.mark.parametrize("comment,value,agrees", [
    ("None: outside", None, True),
    ("None: outside", 0.0, False),
    ("'level_not_permitted'", "level_not_permitted", True),
    ("'level_not_permitted'", "permitted", False),
    ("(2200000.0, '2K')", (2200000.0, "2K"), True),
    ("(2200000.0, '2K')", (2200000.0, "2K", 1), False),
    ("(2200000.0, '2K')", [2200000.0, "2K"], False),
    # a number agrees to the digits written, no further
    ("1.007", 1.00749, True),
    ("1.007", 1.00751, False),
    ("1e-05", 1.4e-05, True),
    ("1e-05", 1.6e-05, False),
    ("3", 3.4, True),
    ("True", 1, False),
    ("(1, ..., 4)", (1, 2, 3, 4), True),
    ("(1, ..., 4)", (1, 4), True),
    ("(1, ..., 4)", (1,), False),
])
def test_a_stated_answer_reads_as_its_form(comment, value, agrees):
    form = expected_form(comment)
    assert form is not None
    assert matches(value, form) is agrees


def test_a_stated_record_names_its_fields():
    from collections import namedtuple

    Range = namedtuple("VoltageRange", "name low guaranteed")
    form = expected_form("VoltageRange(name='I', ..., guaranteed=True)")
    assert matches(Range("I", 0.01, True), form)
    assert not matches(Range("I", 0.01, False), form)
    assert not matches(namedtuple("Other", "name guaranteed")("I", True), form)
    assert not matches(Range("I", 0.01, True), expected_form("VoltageRange(voltage_l=0.01)"))


@pytest.mark.parametrize("comment", ["a structured array; as_dict=True: a dict",
                                     "NaN and False in failure-record rows",
                                     "as `annotate` of the tool"])
def test_prose_states_no_answer(comment):
    assert expected_form(comment) is None
