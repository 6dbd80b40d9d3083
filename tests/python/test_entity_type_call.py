"""Entity types as entry points: calling one builds whichever entity its arguments describe,
indexing one builds a refined entity type."""
import os
import subprocess
import sys

import pytest

import qel

ET = qel.EntityType_("0102030405")
E = qel.EntityType_("b4e859daed")
U = "🍃-43657436a67864532541"
S = "🧊-43657436a67864532541-76485123054b8734ba43f932"
S_BYTES = bytes.fromhex(S[2:].replace("-", ""))
H = "ab" * 32
HEAD = bytes([1, 2, 3, 4, 5])
b = qel.as_bytes_for_real_no_shenanigans


@pytest.mark.parametrize("args, kwargs, cls, encoding", [
    ((), {}, "EntityUnidentified_", bytes([35]) + HEAD),
    ((), {"a": 1}, "EntityUnidentifiedFields_", None),
    ((U,), {}, "EntityUid_", bytes([33]) + HEAD + S_BYTES[:10]),
    ((U, "ignored", ...), {"a": 1}, "EntityUidFields_", None),
    (("ada",), {}, "EntityLocalName_", bytes([32]) + HEAD + bytes([0, 17, 3]) + b"ada"),
    (("",), {}, "EntityLocalName_", bytes([32]) + HEAD + bytes([0, 17, 0])),
    ((5,), {}, "EntityLocalName_", bytes([32]) + HEAD + bytes([0, 11, 5, 0, 0, 0, 0, 0, 0, 0])),
    ((qel.UInt64_(5),), {}, "EntityLocalName_", bytes([32]) + HEAD + bytes([0, 11, 5, 0, 0, 0, 0, 0, 0, 0])),
    ((-(2 ** 63),), {}, "EntityLocalName_", bytes([32]) + HEAD + bytes([0, 11]) + (-(2 ** 63)).to_bytes(8, "little", signed=True)),
    ((qel.UID,), {}, "EntityLocalName_", bytes([32]) + HEAD + bytes([1, 7, 0])),
    ((qel.UID, "ada"), {"a": 1}, "EntityLocalNameFields_", None),
    ((qel.UID, 7), {}, "EntityLocalName_", bytes([32]) + HEAD + bytes([1, 11, 7, 0, 0, 0, 0, 0, 0, 0])),
    ((S,), {}, "EntitySnapshot_", bytes([34]) + HEAD + S_BYTES),
    ((S,), {"a": 1}, "EntitySnapshotFields_", None),
    ((S, ...), {}, "EntitySnapshotPartialFields_", None),
    ((S, {"m": 1}), {}, "EntitySnapshotFields_", None),
    ((S, {"m": 1}, ...), {"a": 1}, "EntitySnapshotPartialFields_", None),
    (("🗿-" + H,), {}, "QelValueHash_", bytes([86, 1]) + HEAD + bytes.fromhex(H)),
    (("🪨-" + H, ...), {}, "QelValueHash_", bytes([86, 1]) + HEAD + bytes.fromhex(H)),
    (("🗿-" + H,), {"a": 1}, "EntityHashedPartialFields_", None),
    (("🪨-" + H, {"m": 1}, ...), {}, "EntityHashedPartialFields_", None),
])
def test_the_arguments_choose_the_form(args, kwargs, cls, encoding):
    e = ET(*args, **kwargs)
    assert type(e).__name__ == cls
    if encoding is not None:
        assert e.to_bytes() == encoding
    if kwargs:
        assert e.a == 1


def test_forms_with_metadata_and_fields():
    partial = ET(S, {"m": 1}, ..., a=1)
    assert partial == qel.EntitySnapshotPartialFields_(ET, S, {"m": 1}, ..., a=1)
    assert ET(S, a=1).to_bytes() == qel.EntitySnapshotFields_(ET, S, None, {"a": 1}).to_bytes()
    assert ET("🪨-" + H, a=1).to_bytes() == qel.EntityHashedPartialFields_(ET, "🗿-" + H, ..., a=1).to_bytes()
    assert repr(ET(qel.UID)) == "ET('0102030405')(UID)"
    assert repr(ET(name="Ada")) == "ET('0102030405')(name='Ada')"
    assert ET(tags_={}).to_bytes() == bytes([44, 1, 2, 3, 4, 5, 36, 9, 17, 5]) + b"tags_" + bytes([96, 0])


@pytest.mark.parametrize("args, kwargs, message", [
    ((), {"x__": [1]}, "Invalid field name 'x__': field names can have at most one trailing underscore"),
    ((), {"tags_": {"a": 1}}, "Field 'tags_' ends with '_' but has non-empty Dict value. Underscore-suffixed "
                              "fields must be Arrays, Sets, or empty Dicts."),
    ((), {"tags_": 5}, "Field 'tags_' ends with '_' but has invalid value type. Underscore-suffixed fields must be "
                       "Arrays, Sets, or empty Dicts."),
    # The fields are checked before the identity.
    ((1.5,), {"x__": [1]}, "Invalid field name 'x__'"),
    ((1.5,), {}, "Invalid argument type for 'construct_entity' QelOp"),
    (("Not Snake",), {}, "string argument for 'construct_entity' QelOp must be a valid platonic UID ('🍃-...') / "
                         "db state uid ('🧊-...') / value hash ('🗿-...') / typed Merkle hash ('🪨-...') or a valid "
                         "local name (snake case, no spaces, no special characters)"),
    ((2 ** 63,), {}, "construct_entity QelOp: integer argument must be convertible to a i64"),
    ((qel.Int,), {}, "Type argument in 'construct_entity' must be UID. Got: "),
    ((qel.UID, "Bad Name"), {}, "Local name argument after UID in 'construct_entity' must be valid snake_case"),
    ((qel.UID, 1.5), {}, "Second argument after UID in 'construct_entity' must be a string or integer (local name)"),
    ((S, 5), {}, "Second argument after SnapshotUID must be metadata (Dict) or Ellipsis (...)"),
    ((S, {}, 5), {}, "Expected Ellipsis (...) after metadata dict in SnapshotUID constructor"),
    (("🗿-" + H, 5), {}, "Second argument after hash UID must be metadata (Dict) or Ellipsis (...)"),
    (("🗿-" + H, {"m": 1}), {}, "Expected Ellipsis (...) after metadata dict in hash-based entity constructor"),
])
def test_refusals_raise_value_error(args, kwargs, message):
    with pytest.raises(ValueError) as info:
        ET(*args, **kwargs)
    assert str(info.value).startswith(message)


# Inside an outer call (here the conversion of a generator) nested calls give nothing back until
# it ends. Each call below converts and normalises a 1 MiB field (two copies) before building the
# entity (a third): moved down over its temporaries, a call leaves 1 MiB, so forty calls fit a
# 64 MiB shelf; leaving the temporaries too would need three times that. Effect types call the
# same way.
NESTED_CALLS = """
import qel
T = {make}
big = "x" * (1 << 20)
def calls():
    for _ in range(40):
        assert T(name=big).size() > (1 << 20)
    yield 1
qel.to_qel_value(calls())
print("done")
"""


@pytest.mark.parametrize("make", ['qel.EntityType_("0102030405")', 'qel.FXType_.new("Sleep")'])
def test_a_call_leaves_only_its_result_on_the_shelf(make):
    env = {**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_THREAD_LOCAL_ALLOCATOR_SIZE_MIB": "64"}
    done = subprocess.run([sys.executable, "-c", NESTED_CALLS.format(make=make)], capture_output=True, text=True,
                          env=env, timeout=600)
    assert done.returncode == 0 and done.stdout == "done\n", done.stderr[-2000:]


def test_a_call_that_made_value_objects_meanwhile_keeps_its_result_whole():
    # Python code run by the conversion makes value objects: the result is left where it was built.
    def made_meanwhile():
        yield qel.to_qel_value("y" * 200)
        yield 2

    e = ET(name="x" * 300, items_=made_meanwhile())
    assert str(e.name) == "x" * 300 and str(e.items_[0]) == "y" * 200 and e.items_[1] == 2
    fx = qel.FXType_.new("Sleep")(name="x" * 300, items_=made_meanwhile())
    assert fx.get("name") == "x" * 300 and fx.get("items_")[0] == "y" * 200


LONG_FORM = ("arguments to ET.Foo[ARGS] must be of the form ET.Foo[UID, 'field1': Int, 'field2': Float, ...]. "
             "The last element can be '...' to indicate an open-ended type.")
SHORT_FORM = ("arguments to ET.Foo[ARGS] must be of the form ET.Foo['field1': Int, 'field2': Float, ...]. "
              "The last element can be '...' to indicate an open-ended type.")


def test_indexing_builds_refined_entity_types():
    assert ET[...].to_bytes() == bytes([66, 1, 1, 2, 3, 4, 5, 1, 1, 40, 0])
    assert ET[()].to_bytes() == bytes([66, 1, 1, 2, 3, 4, 5, 0, 1, 40, 0])
    codes = {qel.UID: 2, ~qel.UID: 3, qel.SnapshotUID: 4, ~qel.SnapshotUID: 5, qel.AnyUID: 6, ~qel.AnyUID: 7}
    for requirement, code in codes.items():
        assert ET[requirement].to_bytes()[8] == code
        assert ET[requirement, "a": qel.Int, ...].to_bytes()[7:9] == bytes([1, code])
    assert ET["a": qel.Int].to_bytes()[7:9] == bytes([0, 1])
    assert ET["a": qel.Int, ..., ...].to_bytes()[7] == 1
    assert repr(E[qel.UID, "name": qel.String, "age?": qel.Int]) == "ET.Event[UID, 'name': String, 'age?': Int]"
    assert type(ET["a": qel.Int]).__name__ == "RefinedEntityType_"


@pytest.mark.parametrize("key, message", [
    (("a", qel.Int), LONG_FORM),
    (lambda: ET["a": qel.Int, ..., "b": qel.Int], LONG_FORM),
    (lambda: ET[qel.UID, qel.UID], LONG_FORM),
    (lambda: ET[qel.UID, "a": qel.Int:1], LONG_FORM),
    (lambda: ET["a":qel.Int:1], SHORT_FORM),
    (lambda: ET["a"], LONG_FORM),
    (lambda: ET[qel.Int], "Invalid AnyUID specification: "),
    (lambda: ET[~qel.Int], "Invalid AnyUID specification: ~"),
    # The key's shape is checked before the requirement's type.
    (lambda: ET[qel.Int, 5], LONG_FORM),
])
def test_indexing_refusals(key, message):
    with pytest.raises(ValueError) as info:
        key() if callable(key) else ET[key]
    assert str(info.value).startswith(message)
    if message.startswith("Invalid AnyUID"):
        assert str(info.value).endswith("Expected ~AnyUID, ~UID, or ~SnapshotUID" if message.endswith("~")
                                        else "Expected AnyUID, UID, or SnapshotUID")
