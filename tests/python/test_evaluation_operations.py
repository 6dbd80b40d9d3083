"""Grouping and sorting by key, the event state machine, op values and the entries into the
evaluator's values. Error types such as "NoMatchingEventType" are no built-in names, so those
cases run in a child process whose type store generates names."""
import ast
import os
import subprocess
import sys

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans
S = qel.SymbolicExpression_


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


def partial(o, *args):
    return qel.qelop_empty_uid_call_method(o, list(args), {})


ADD, SUB = op("4baec5234e1bf0a80f13"), op("0721fd0e9783257ecab0")
APPLY, UNPACK = op("169a1f41b8b3fae91159"), op("0affa79402b8327e222a")
GROUP_BY, SORT_BY = op("da47a1229fc41a78975b"), op("f5e95c12f04b5c6decb4")
MATCH = op("90337e897b72d5b7bc4f")
LENGTH = op("f796fd5efcb8efe7fd1c")


def symbolic_op(expression):
    return qel.QelOpSymbolic_.from_bytes(bytes([71, 4]) + S.to_bytes(expression))


def test_group_by_keeps_first_appearance_order():
    is_even = partial(APPLY, {2, 4})
    assert GROUP_BY([1, 2, 3, 4], is_even) == [[False, [1, 3]], [True, [2, 4]]]
    assert GROUP_BY([], UNPACK) == []
    # Keys are compared by meaning: 1 and 1.0 share a group (the first member's key is kept).
    groups = GROUP_BY([1, 1.0, 2], partial(ADD, 0))
    assert len(groups) == 2 and len(groups[0][1]) == 2 and b(groups[0][0]) == b(qel.Int64_(1))
    with pytest.raises(qel.PanicException, match="^Error in group_by: key_function failed to evaluate.: "):
        GROUP_BY([1], UNPACK)


def test_sort_by_is_stable_in_both_directions():
    words = ["bb", "a", "cc"]
    assert SORT_BY(words, LENGTH) == ["a", "bb", "cc"]
    assert SORT_BY(words, LENGTH, False) == ["a", "bb", "cc"]
    assert SORT_BY(words, LENGTH, True) == ["bb", "cc", "a"]
    assert SORT_BY([3, 1.5, 2], partial(ADD, 0)) == [1.5, 2, 3]
    assert SORT_BY([], UNPACK) == []
    with pytest.raises(qel.PanicException, match="^In 'sort': The two args passed into compare were not comparable: "):
        SORT_BY(["a", 1], symbolic_op(S._new_variable("z")))
    with pytest.raises(qel.PanicException,
                       match="^In 'sort_by2': Applying the sort function to an item in the Array failed: "):
        SORT_BY([1], UNPACK)


PRELUDE = '''
import qel
U = lambda f: qel.QelOpEmptyUID_("\\U0001F9CA-" + f + "-547665765756754367657671")
b = qel.as_bytes_for_real_no_shenanigans
S = qel.SymbolicExpression_
MATCH = U("90337e897b72d5b7bc4f")
ADD = U("4baec5234e1bf0a80f13")
P = lambda o, *a: qel.qelop_empty_uid_call_method(o, list(a), {})
def shown(r):
    if type(r).__name__.startswith("ErrorWith"):
        try:
            return str(r.error_type()) + ": " + str(r.fields()["what"])
        except KeyError:
            return str(r.error_type())
    return repr(r)
def call(f, *args):
    try:
        return shown(f(*args))
    except BaseException as e:
        return type(e).__name__ + ": " + str(e)
out = []
'''


def run(body):
    code = PRELUDE + body + "\nprint(repr(out))\n"
    env = {**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"}
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env)
    assert done.returncode == 0, done.stderr
    return ast.literal_eval(done.stdout.splitlines()[-1])


def test_match_runs_the_state_machine():
    out = run("""
out.append(b(MATCH([1, 2], {qel.Int: {qel.Int: "s"}}, 0)) == b([[1, "s"]]))
out.append(call(MATCH, [5], {qel.Int: {"x": 1}}, 0))
out.append(call(MATCH, [], {"not a type": 1}, 0))
# A value key before a type key: 1 picks the first rule, 2 the second.
out.append(call(MATCH, [1, 2], {qel.Int: {1: 10, qel.Int: 20}}, 0))
# Only the first matching state rule is used, even when its event rules then fail.
out.append(call(MATCH, [1], {qel.Int: {"x": 1}, qel.Any: {qel.Int: 2}}, 0))
# An op receives the state; a symbolic right side sees the event as z; one giving an op applies it.
out.append(call(MATCH, [1, 1], {qel.Int: {qel.Int: P(ADD, 100)}}, 0))
out.append(call(MATCH, [7], {qel.Int: {qel.Int: S._new_variable("z") + 1}}, 0))
out.append(call(MATCH, [1, "a", 2], {qel.Int: {qel.Int: "s"}, qel.String: {qel.String: 3}}, 0))
out.append(call(MATCH, [1], {5: {}}, 0))
out.append(call(MATCH, [1], {qel.Int: 5}, 0))
out.append(call(MATCH, [1], {qel.Int: {qel.Int: U("0affa79402b8327e222a")}}, 0))
""")
    assert out[0] is True
    assert out[1] == "Error.NoMatchingEventType: No matching event type found in the rules Dict"
    assert out[2] == "[]"
    assert out[3] == "[[1, 10], [2, 20]]"
    assert out[4] == "Error.NoMatchingEventType: No matching event type found in the rules Dict"
    assert out[5] == "[[1, 100], [1, 200]]"
    assert out[6] == "[[7, 8]]"
    # The state changes kind: "s" selects the String rules, 3 the Int rules again.
    assert out[7] == "[[1, 's'], ['a', 3], [2, 's']]"
    assert out[8] == "PanicException: The type of the state must be a Type, but it is: Int32(5)"
    assert out[9] == "PanicException: The value in the rules Dict must be a Dict"
    assert out[10].startswith("PanicException: Error applying the RHS function to the dataflow arg in 'match_' QelOp: ")


def test_op_values_and_chain_utilities():
    out = run("""
TO = U("7939e0e6638f4c2277d2")
FUNC = U("eeeeeeeeeeeeeeeeeeee")
uid = "\\U0001F9CA-4baec5234e1bf0a80f13-547665765756754367657671"
out.append(b(TO(uid)) == b(ADD))
out.append(b(TO(ADD)) == b(ADD))
out.append(call(TO, "abc"))
out.append(call(TO, ""))
f = FUNC(S._new_variable("z") + 1)
out.append(call(f, 4))
for v in [{"a": 1}, [1], {1}]:
    out.append(call(FUNC, v))
ONLY = U("6484f4a8242adb6e8d25")
chain = P(ADD, 1)
out.append(b(ONLY(chain)) == b(ADD))
two = qel.monkey_patching_rs.combine_qelopchain_qelopchain(chain, chain)
out.append(call(ONLY, two))
pipe = U("657ea2eb44815d8efb7c")(5)
out.append(type(pipe).__name__)
""")
    assert out[:2] == [True, True]
    assert out[2] == "PanicException: A QelOp constructed from `QelOp('...')` must start with 🗿- or 🧊-. Got: `abc`"
    assert out[3] == "PanicException: A QelOp constructed from `QelOp('...')` must start with 🗿- or 🧊-. Got: ``"
    assert out[4] == "5"
    assert out[5:8] == ["PanicException: not yet implemented: implement func(...) for " + k for k in ["Dict_", "Array_", "Set_"]]
    assert out[8] is True
    assert out[9] == ("Error.InvalidUpdateOperation: Error in 'qelop_chain_to_qelop_empty_if_only_one_op' QelOp: "
                      "The QelOpChain is MUST require exactly one QelOp. It had more than one.")
    assert out[10] == "Annotation_"


def test_expression_entries_and_unimplemented_methods():
    out = run("""
ET = qel.EntityType
out.append(call(U("80e72459c6f6ebdcc758"), ET.LambdaFunction()))
v = U("f3111ed847a20adfdad9")("abc")
out.append(b(v) == b(S._new_variable("abc")))
out.append(call(U("f3111ed847a20adfdad9"), "1x"))
out.append(call(U("baa95eaeeaa3ae2eefaf"), "text", qel.Int))
out.append(call(U("42746b33f850ed916bba"), "text", qel.Int))
out.append(call(U("c673a0944c5add98b722"), [1], [0], ADD))
out.append(call(U("58c33de068001108402f"), ET.Thing(a=1)))
""")
    assert out[0] == "Error.ValueError: ET.LambdaFunction must use unidentified fields"
    assert out[1] is True
    assert out[2] == 'PanicException: Error creating variable from string: 1x: "Invalid variable name: 1x"'
    assert out[3:6] == ["PanicException: not yet implemented"] * 3
    assert out[6] == "False"
