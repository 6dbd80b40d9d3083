"""Operations that call a function argument: apply, the maps, folds, windows, iteration and
argument spreading."""
import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


def partial(o, *args):
    return qel.qelop_empty_uid_call_method(o, list(args), {})


ADD, SUB = op("4baec5234e1bf0a80f13"), op("0721fd0e9783257ecab0")
APPLY, MAP = op("169a1f41b8b3fae91159"), op("dc5570c402a9c35a6491")
MAP_VALUES, MAP_ADJACENT = op("6e055d0cf932425f471e"), op("4ba129be36e73350a3c8")
REDUCE, SCAN, WINDOW_REDUCE = op("5c16d23d11b5f14d82ef"), op("c0e5493a44eca51227d5"), op("8d41ee58246be0b9bc8f")
ITERATE, UNPACK = op("9f2b89c8aa0174fa11f5"), op("0affa79402b8327e222a")
INC = partial(ADD, 1)
DEC = partial(SUB, 1)
# A function whose one-argument call fails (it cannot become a pipeline stage).
FAILING = UNPACK


def test_apply_and_map_shapes():
    assert int(APPLY(5, INC)) == 6
    assert APPLY(5, [INC, DEC]) == [6, 4]
    assert APPLY(5, {"up": INC, "down": DEC}) == {"up": 6, "down": 4}
    assert bool(APPLY(5, {1, 5})) is True
    assert APPLY(5, []) == [] and APPLY(5, {}) == {}
    assert MAP([1, 2], INC) == [2, 3]
    assert MAP([1, 2], [INC, DEC]) == [[2, 0], [3, 1]]
    assert MAP([1, 2], {"i": INC}) == [{"i": 2}, {"i": 3}]
    assert MAP([1, 2, 5], {1, 5}) == [True, False, True]
    assert MAP({1, 2}, INC) == {2, 3}
    assert len(MAP({1, 2}, {"i": INC})) == 2
    # Equal outputs of a set's members are kept, not merged.
    same = MAP({1, 3}, partial(APPLY, {5}))
    assert len(same) == 2
    assert MAP_VALUES({"b": 1, "a": 2}, INC) == {"b": 2, "a": 3}
    assert b(MAP_VALUES({"b": 1, "a": 2}, INC)) == b({"b": qel.Int64_(2), "a": qel.Int64_(3)})
    assert MAP_ADJACENT([1, 2, 4], SUB) == [-1, -2]
    assert MAP_ADJACENT([7], SUB) == [] and MAP_ADJACENT([], SUB) == []


def test_function_arguments_are_checked_when_their_turn_comes():
    # Nothing is called (or checked) for an empty input.
    assert MAP([], [1, 2]) == [] and MAP([], {"k": 3}) == []
    cases = [
        (lambda: MAP([1], [INC, 3]), "The argument 'fs' to 'map' must be an Array of QelOps"),
        (lambda: APPLY(1, [INC, "x"]), "The argument 'fs' to 'apply' must be an Array of QelOps"),
        (lambda: MAP([1], {"k": 3}), "The values in the Dict passed to 'map' must be QelOps"),
        (lambda: APPLY(1, {"k": 3}), "The values in the Dict passed to 'apply' must be QelOps"),
    ]
    for call, message in cases:
        with pytest.raises(qel.PanicException) as e:
            call()
        assert str(e.value) == message


@pytest.mark.parametrize("call, prefix", [
    (lambda: APPLY(5, FAILING), "Error applying the function to the dataflow arg in 'apply' QelOp: "),
    (lambda: MAP_VALUES({"k": 1}, FAILING), "Error applying the function to the dataflow arg in 'map_values' QelOp: "),
    (lambda: MAP([1], [INC, FAILING]), "Error applying the function to the dataflow arg in 'map' QelOp: "),
    (lambda: MAP({1}, FAILING), "Error applying the function to the dataflow arg in 'map' QelOp: "),
    (lambda: ITERATE(1, FAILING, 2), "Error applying the function to the dataflow arg in 'iterate' QelOp: "),
    (lambda: UNPACK([5], FAILING), "Error calling function with 1 argument in unpack: "),
])
def test_a_failed_call_names_the_operation_and_the_failure(call, prefix):
    with pytest.raises(qel.PanicException) as e:
        call()
    assert str(e.value).startswith(prefix) and len(str(e.value)) > len(prefix)


def test_a_panicking_function_gives_an_error_value_that_is_an_ordinary_result():
    # Two arguments reach the method itself; its panic comes back as a value.
    out = MAP_ADJACENT([[1] * 7, ADD], UNPACK)
    assert len(out) == 1
    assert type(out[0]).__name__.startswith("ErrorWith") and "length > 6" in str(out[0])


def test_folds():
    assert int(REDUCE([1, 2, 3], SUB, 0)) == -6          # the accumulator comes first
    assert b(SCAN([1, 2, 3], ADD, 10)) == b([qel.Int64_(11), qel.Int64_(13), qel.Int64_(16)])
    assert REDUCE([], FAILING, "start") == "start" and SCAN([], FAILING, 0) == []
    # An error value is an ordinary result and flows on to the next step.
    folded = REDUCE([1, "a"], ADD, 0)
    assert type(folded).__name__.startswith("ErrorWith")


def test_windows_iteration_and_spreading():
    assert WINDOW_REDUCE([1, 2, 3, 4], ADD, 2) == [3, 5, 7]
    assert WINDOW_REDUCE([1, 2, 3, 4], ADD, 2, 2, 100) == [103, 107]
    # A one-element window needs no call without an initial value, one call with it.
    assert WINDOW_REDUCE([5, 6], FAILING, 1) == [5, 6]
    assert WINDOW_REDUCE([5, 6], SUB, 1, 1, 10) == [5, 4]
    with pytest.raises(qel.PanicException, match="`sliding` requires positive window and step sizes."):
        WINDOW_REDUCE([1], ADD, 0)
    assert ITERATE(1, INC, 3) == [1, 2, 3, 4]
    assert ITERATE("x", FAILING, 0) == ["x"]
    with pytest.raises(qel.PanicException, match="^The argument 'n' in 'iterate' must be a non-negative integer$"):
        ITERATE(1, FAILING, -1)
    assert int(UNPACK([1, 2], SUB)) == -1
    assert int(UNPACK([7], partial(ADD, 1))) == 8
    for values, message in [([1, 2, 3, 4, 5, 6, 7], "Cannot use unpack with an array of length > 6"),
                            ([], "Cannot use unpack with an empty array")]:
        with pytest.raises(qel.PanicException) as e:
            UNPACK(values, FAILING)
        assert str(e.value) == message
    with pytest.raises(qel.PanicException, match="not yet implemented: Implement unpack for dicts"):
        UNPACK({"a": 1}, ADD)
