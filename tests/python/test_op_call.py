import pytest

import qel

CROSS = "🧊-662d3ae0bd1435edd3bb-547665765756754367657671"


def op_of(uid_text):
    return qel.bytes_to_qel_value_(bytes([24]) + qel.parse_snapshot_uid(uid_text))


def int64s(*values):
    return b"".join(bytes([11]) + v.to_bytes(8, "little", signed=True) for v in values)


CROSS_Z = bytes([40, 27]) + int64s(0, 0, 1)


@pytest.mark.parametrize("args, kwargs", [
    ([[1, 0, 0], [0, 1, 0]], {}),           # bound directly, the caller's array passed on
    ([[1, 0, 0]], {"y": [0, 1, 0]}),         # the second parameter by keyword
    ([], {"data_flow_arg": [1, 0, 0], "y": [0, 1, 0]}),
])
def test_a_method_that_accepts_the_arguments_runs(args, kwargs):
    out = qel.qelop_empty_uid_call_method(op_of(CROSS), args, kwargs)
    assert out.to_bytes() == CROSS_Z


@pytest.mark.parametrize("args, kwargs, arg_types", [
    ([], {}, "(no args)"),
    ([1, "a"], {}, "(Int, String)"),
    ([[1, 0, 0], [0, 1, 0]], {"y": [0, 1, 0]}, "(Array, Array)"),  # too many arguments
    ([[1, 0, 0]], {"data_flow_arg": [0, 1, 0]}, "(Array)"),  # keyword on a positional slot
    ([[1, 0, 0]], {"z": [0, 1, 0]}, "(Array)"),             # keyword naming no parameter
    ([[1, 0, 0], 5], {}, "(Array, Int)"),                   # second argument of the wrong type
])
def test_a_call_no_method_accepts_raises_the_invalid_call_error(args, kwargs, arg_types):
    with pytest.raises(ValueError) as info:
        qel.qelop_empty_uid_call_method(op_of(CROSS), args, kwargs)
    text = str(info.value)
    assert ("QelOp called with invalid arguments. Cannot evaluate or partially apply with args: " + arg_types) in text
    assert "InvalidQelOpCall" in text


def test_an_unknown_function_is_a_failure():
    unknown = "🧊-00000000000000000000-547665765756754367657671"
    with pytest.raises(ValueError) as info:
        qel.qelop_empty_uid_call_method(op_of(unknown), [1], {})
    assert str(info.value) == ("Function specification with uid 'ET.FunctionDefinition('" + unknown +
                               "')' not found in function_specification_store")


@pytest.mark.parametrize("args, kwargs", [
    ([[1, 0, 0]], {"y": qel.SymbolicExpression_._new_variable("y")}),
    ([qel.SymbolicExpression_._new_variable("x"), [0, 1, 0]], {}),
])
def test_a_symbolic_argument_defers_the_call(args, kwargs):
    op = op_of(CROSS)
    out = qel.qelop_empty_uid_call_method(op, args, kwargs)
    b = qel.as_bytes_for_real_no_shenanigans(out)
    assert b[:7] == bytes([62, 44, 0x52, 0x52, 0xb1, 0x05, 0x80])  # the "FunctionCall" entity
    fields = qel.bytes_to_qel_value_(b[7:])
    expected = {"function": op, "args": qel.to_qel_value(args), "kwargs": qel.to_qel_value(kwargs)}
    assert fields.to_bytes() == qel.to_qel_value(expected).to_bytes()  # these fields, in this order


def test_the_func_operation_is_never_deferred():
    func = "🧊-eeeeeeeeeeeeeeeeeeee-547665765756754367657671"
    # A symbolic argument would defer any other op; func runs and wraps it.
    out = qel.qelop_empty_uid_call_method(op_of(func), [qel.SymbolicExpression_._new_variable("x")], {})
    assert isinstance(out, qel.QelOpSymbolic_)


@pytest.mark.parametrize("v, vals, flags, expected", [
    ([[], [5]], [1, 2], [False, False], [[1], [5]]),    # left-over values are ignored
    ([[7], []], [1], [True, False], [[7], [1]]),        # a filled slot keeps its value
    ([[], [], []], [1], [False, False, False], [[1], [], []]),
    ([[], []], [1, 2], [False], [[1]]),                  # the shorter of slots and flags decides
])
def test_fill_in_missing_list(v, vals, flags, expected):
    out = qel.fill_in_missing_list(v, vals, flags)
    assert out.to_bytes() == qel.to_qel_value(expected).to_bytes()


@pytest.mark.parametrize("v, vals, flags, text", [
    ([[]], [1], [True], "An argument was passed as an 'arg', but was specified as 'required_by_keyword' "
                        "in the function specification."),
    ([5], [1], [False], "In fill_in_missing_list: The input list contains a value that is not an Array. "
                        "Something is seriously wrong 💥"),
])
def test_fill_in_missing_list_refusals(v, vals, flags, text):
    with pytest.raises(ValueError) as info:
        qel.fill_in_missing_list(v, vals, flags)
    assert str(info.value) == text


@pytest.mark.parametrize("call", [
    lambda: qel.fill_in_missing_list(5, [], []),
    lambda: qel.qelop_empty_uid_call_method(op_of(CROSS), 5, {}),
    lambda: qel.qelop_empty_uid_call_method(op_of(CROSS), [], [1]),
    lambda: qel.qelop_empty_uid_call_method(5, [], {}),
])
def test_arguments_of_the_wrong_kind_are_refused(call):
    with pytest.raises((TypeError, ValueError)):
        call()
