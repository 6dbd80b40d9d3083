"""Values reaching Python: effects that set and remove variables of the user's namespace, Python
expressions evaluated as an operation, and lazy values forced by an effect."""
import os
import subprocess
import sys
import textwrap

import pytest

import __main__
import qel

U = lambda f: qel.QelOpEmptyUID_("🧊-" + f + "-547665765756754367657671")
run = U("b7ccd6b3423b30293645")
evaluate = U("d1d9cd54b048fb8eca88")
cross = U("662d3ae0bd1435edd3bb")
FX = qel.FXSymbolType_()


def child_lines(code):
    """Runs the code in a fresh interpreter (its `__main__` is the code itself) with the "generate"
    policy, so error types that are not built in get tokens; answers the lines it marked "> "."""
    prelude = (
        "import qel, __main__\n"
        "U = lambda f: qel.QelOpEmptyUID_('🧊-' + f + '-547665765756754367657671')\n"
        "run = U('b7ccd6b3423b30293645')\n"
        "evaluate = U('d1d9cd54b048fb8eca88')\n"
        "FX = qel.FXSymbolType_()\n"
        "def out(*a): print('>', *a)\n"
        "def keys(e):\n"
        "    it, names = e.keys(), []\n"
        "    while True:\n"
        "        try:\n"
        "            names.append(str(it._next_for_patching_()))\n"
        "        except StopIteration:\n"
        "            return names\n"
    )
    env = {**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"}
    done = subprocess.run([sys.executable, "-c", prelude + textwrap.dedent(code)], capture_output=True, env=env,
                          timeout=300)
    assert done.returncode == 0, done.stderr.decode(errors="replace")[-3000:]
    return [l[2:] for l in done.stdout.decode().splitlines() if l.startswith("> ")]


# ---- The user's namespace ---------------------------------------------------------------------

def test_variables_are_set_and_removed_in_main():
    try:
        out = run(FX.SetInPyGlobalsNamespace(key_vals={"g6x": 1, 7: "skipped", "g6y": [1, 2]}))
        assert str(out.status) == "✅ Variables set in Python global namespace"
        assert __main__.g6x == 1 and __main__.g6y == [1, 2]
        assert not hasattr(__main__, "7")
        # Names that are not there and elements that are not texts are passed over.
        out = run(FX.RemoveFromPyGlobalsNamespace(keys=["g6x", 5, "g6_never_set", "g6y"]))
        assert str(out.status) == "✅ Variables removed from Python global namespace"
        assert not hasattr(__main__, "g6x") and not hasattr(__main__, "g6y")
    finally:
        for name in ("g6x", "g6y"):
            __main__.__dict__.pop(name, None)


def test_composer_threads_take_the_interpreter_lock_themselves():
    # Inner effects of FX.Parallel run on threads of their own while the caller waits without the
    # lock.
    try:
        out = run(FX.Parallel(fx=[FX.SetInPyGlobalsNamespace(key_vals={"g6p1": 1}),
                                  FX.SetInPyGlobalsNamespace(key_vals={"g6p2": 2})]))
        assert len(out) == 2
        assert __main__.g6p1 == 1 and __main__.g6p2 == 2
    finally:
        for name in ("g6p1", "g6p2"):
            __main__.__dict__.pop(name, None)


@pytest.mark.parametrize(
    "fx, message",
    [
        (FX.SetInPyGlobalsNamespace(), "'key_vals' is required in 'FX.SetInPyGlobalsNamespace(key_vals=...)'"),
        (FX.SetInPyGlobalsNamespace(key_vals=[1]), "'key_vals' must be a Dict in 'FX.SetInPyGlobalsNamespace(key_vals=...)'"),
        (FX.SetInPyGlobalsNamespace(key_vals={}, other=1),
         "Unexpected field 'other' in 'FX.SetInPyGlobalsNamespace'. Expected fields: {\"key_vals\"}"),
        (FX.RemoveFromPyGlobalsNamespace(keys={}), "'keys' must be an Array in 'FX.RemoveFromPyGlobalsNamespace(keys=...)'"),
        (FX.StartNamespaceSyncProcess(), "'sync_from' is required in 'FX.StartNamespaceSyncProcess(sync_from=...)'"),
        (FX.StartNamespaceSyncProcess(sync_from={}),
         "'sync_from' must be an Array in 'FX.StartNamespaceSyncProcess(sync_from=...)'"),
    ],
)
def test_bad_requests_leave_the_namespace_alone(fx, message):
    before = dict(__main__.__dict__)
    out = run(fx)
    assert str(out.description) == message
    assert repr(out).startswith("Error." + repr(fx).split("(")[0].removeprefix("FX."))
    assert __main__.__dict__ == before


def test_a_namespace_sync_process_is_not_started():
    with pytest.raises(qel.PanicException, match="^not yet implemented$"):
        run(FX.StartNamespaceSyncProcess(sync_from=[]))


def test_an_interactive_shell_namespace_is_preferred_and_its_failures_reported():
    out = child_lines("""
        class Shell:
            user_ns = {}
        shell = Shell()
        __main__.get_ipython = lambda: shell
        out(repr(run(FX.SetInPyGlobalsNamespace(key_vals={"v": 5}))).startswith("ET.Success"))
        out(shell.user_ns["v"], hasattr(__main__, "v"))
        run(FX.RemoveFromPyGlobalsNamespace(keys=["v"]))
        out("v" in shell.user_ns)
        # A shell whose namespace is no dict, and a shell that cannot be asked.
        shell.user_ns = 3
        e = run(FX.SetInPyGlobalsNamespace(key_vals={"v": 5}))
        out(e.error_type(), keys(e), e.description)
        e = run(FX.RemoveFromPyGlobalsNamespace(keys=["v"]))
        out(e.error_type(), e.description)
        def broken():
            raise RuntimeError("no shell")
        __main__.get_ipython = broken
        out(run(FX.SetInPyGlobalsNamespace(key_vals={})).description)
        # A shell that answers None means the plain interpreter.
        __main__.get_ipython = lambda: None
        run(FX.SetInPyGlobalsNamespace(key_vals={"w": 1}))
        out(__main__.w)
        # A failed assignment names its variable; the ones before it stay set.
        class Picky(dict):
            def __setitem__(self, k, v):
                if k == "bad":
                    raise KeyError("refused")
                super().__setitem__(k, v)
        shell.user_ns = Picky()
        __main__.get_ipython = lambda: shell
        e = run(FX.SetInPyGlobalsNamespace(key_vals={"ok": 1, "bad": 2, "after": 3}))
        out(keys(e), e.description, e.key, sorted(shell.user_ns))
    """)
    assert out == [
        "True",
        "5 False",
        "False",
        "Error.SyncNamespace ['description'] Failed to resolve active Python namespace: "
        "TypeError: 'int' object cannot be converted to 'PyDict'",
        "Error.SyncNamespace Failed to resolve active Python namespace: TypeError: 'int' object cannot be converted to 'PyDict'",
        "Failed to resolve active Python namespace: RuntimeError: no shell",
        "1",
        "['description', 'key'] Failed to set global variable 'bad': KeyError: 'refused' bad ['ok']",
    ]


# ---- Python expressions -----------------------------------------------------------------------

def test_expressions_evaluate_in_main_or_in_their_own_namespace():
    assert evaluate("1 + 2") == 3
    assert evaluate("len('abcd')") == 4
    # Without an environment the expression sees and changes `__main__`.
    __main__.g6_seen = []
    try:
        evaluate("g6_seen.append(1)")
        assert __main__.g6_seen == [1]
    finally:
        del __main__.g6_seen
    # With one, only the environment is visible, and nothing leaks out.
    assert evaluate("int(a) * int(b)", {"a": 2, "b": 3}) == 6
    # The environment's numbers arrive as value objects, whose operators are the arithmetic.
    assert evaluate("a * b", {"a": 2, "b": 3}) == 6
    assert not hasattr(__main__, "a")
    assert evaluate("x = 2\ny = x + 1\nx * y", {}) == 6
    assert not hasattr(__main__, "x")
    assert evaluate("len(abc)", {"abc": "four"}) == 4


def test_evaluation_failures_are_error_values():
    out = child_lines("""
        for args in [("1 +",), ("1 + 2", {1: 2}), ("x = 1", {}), ("", {}), ("1 +", {}),
                     ("object()",), ("object()", {}), ("undefined_name",)]:
            e = evaluate(*args)
            out(e.error_type(), keys(e), e.what)
    """)
    assert out == [
        "Error.PythonExpressionEvaluationError ['what', 'expression'] SyntaxError: invalid syntax (<string>, line 1)",
        "Error.PythonExpressionEvaluationError ['what', 'expression'] "
        "ValueError: All keys in 'env' passed to must be strings",
        "Error.PythonExpressionEvaluationError ['what', 'expression'] SyntaxError: invalid syntax (<string>, line 1)",
        "Error.PythonExpressionEvaluationError ['what', 'expression'] IndexError: list index out of range",
        "Error.PythonExpressionEvaluationError ['what', 'expression'] SyntaxError: invalid syntax (<unknown>, line 1)",
        "Error.PythonExpressionConversionError ['what'] TypeError: 'object' object is not iterable",
        # With an environment a result that does not convert is an evaluation error.
        "Error.PythonExpressionEvaluationError ['what', 'expression'] "
        "ValueError: TypeError: 'object' object is not iterable",
        "Error.PythonExpressionEvaluationError ['what', 'expression'] NameError: name 'undefined_name' is not defined",
    ]


# ---- Lazy values ------------------------------------------------------------------------------

def test_a_lazy_value_is_forced_by_its_effect():
    lazy = [0, 1, 0] | cross([1, 0, 0])
    assert isinstance(lazy, qel.LazyValue_)
    assert run(FX.EvaluateLazyValue(value=lazy)) == [0, 0, -1]
    # A stage without a method gives its own error value, not this effect's.
    out = run(FX.EvaluateLazyValue(value="abc" | cross([1, 0, 0])))
    assert repr(out.error_type()) == "Error.NoMatchingMethod"


@pytest.mark.parametrize(
    "fx, message",
    [
        (FX.EvaluateLazyValue(), "'value' is required in 'FX.EvaluateLazyValue(value=...)'"),
        (FX.EvaluateLazyValue(value=3), "'value' must be a LazyValue in 'FX.EvaluateLazyValue(value=...)'"),
        (FX.EvaluateLazyValue(value=[0, 1, 0] | cross([1, 0, 0]), x=1),
         "Unexpected field 'x' in 'FX.EvaluateLazyValue'. Expected fields: {\"value\"}"),
    ],
)
def test_lazy_value_requests_are_checked(fx, message):
    out = run(fx)
    assert repr(out.error_type()) == "Error.EvaluateLazyValue"
    assert str(out.description) == message
