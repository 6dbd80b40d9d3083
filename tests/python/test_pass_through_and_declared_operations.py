import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans
v = qel.bytes_to_qel_value_


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


IDENTITY = op("8c5647af359d390ce62e")
CONSTANT_FUNC = op("88ec29b15d593b90e36c")
OR_ELSE = op("a05c71d8df81f9a474b3")
DEBUG_PRINT = op("871238d9b56ec8f07690")
LOG_PRINT = op("69836aba6aaa07c9b70a")

def error_value():
    # an error without identity: header 74 1, a type token, an empty fields dict
    return v(bytes([74, 1, 1, 2, 3, 4, 5, 36, 0]))


def test_identity_and_constant_give_back_their_argument_unchanged():
    five = qel.Array5([1, "a"])
    assert b(IDENTITY(five)) == b(five) and isinstance(IDENTITY(five), qel.Array5_)
    assert b(CONSTANT_FUNC(error_value(), 7)) == b(7)


@pytest.mark.parametrize("piped, expected", [
    (None, 5), ("error", 5), (0, 0), (False, False), ([], []),
])
def test_or_else(piped, expected):
    piped = error_value() if piped == "error" else piped
    assert b(OR_ELSE(piped, 5)) == b(expected)


def test_printing_writes_one_line_and_passes_the_value_on(capfd):
    value = qel.Int64_(5)
    assert b(DEBUG_PRINT(value)) == b(value)
    assert b(LOG_PRINT(value)) == b(value)
    out, err = capfd.readouterr()
    assert out.count("\n") == 1 and out.startswith("🪵: ") and "5" in out
    assert err.count("\n") == 1 and err.startswith("👀👉") and err.endswith("👈👀\n")


NOT_YET = "not yet implemented"
AST_TEXT = ("not yet implemented: the core is implemented, but the translation from Rust types to Qel types "
            "still ahs to be done")


@pytest.mark.parametrize("function, args, message", [
    ("12376592837584928561", ({"a": 1}, 1), NOT_YET),
    ("6bf3d5a1c4e04948be06", ([1],), NOT_YET),
    ("4df86e60037b8f464c38", ([1],), NOT_YET),
    ("2b341abd907fdb4f9ce6", ("a", [1]), NOT_YET),
    ("2b341abd907fdb4f9ce6", ([1], [1]), NOT_YET),
    ("814310586076e761d809", ([1],), NOT_YET),
    ("2e7f0dd175f156533505", (qel.EntityUnidentifiedFields_(qel.EntityType_("0102030405"), {}),), AST_TEXT),
    ("2e7f0dd175f156533505", ([1],), AST_TEXT),
    ("e1c9b13b063c8376e540", (5,), "failed"),
])
def test_declared_operations_fail_with_their_text(function, args, message):
    with pytest.raises(qel.PanicException) as e:
        op(function)(*args)
    assert str(e.value) == message


def test_a_declared_operation_refuses_arguments_of_other_types_before_running():
    refused = op("4df86e60037b8f464c38")("not an array")
    assert isinstance(refused, qel.ErrorWithoutUID_) and "InvalidQelOpCall" in repr(refused)


def test_io_shows_its_call_before_failing(capfd):
    with pytest.raises(qel.PanicException, match="^not implemented$"):
        op("9f17a11562aa24f9ea03")(5, op("8c5647af359d390ce62e"))
    out, _ = capfd.readouterr()
    assert out.startswith("⚡️✨ io called with data: ") and "   and f_gen_fx: " in out and out.endswith("\n")
