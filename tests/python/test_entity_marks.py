"""The plus and minus marks: +e and -e ask that an entity be added to or removed from a graph."""
import pytest

import qel

ET = qel.EntityType_("0102030405")
EVENT = qel.EntityType_("b4e859daed")
U = "🍃-43657436a67864532541"


def uid():
    return qel.EntityUid_(ET, U)


def local():
    return qel.EntityLocalName_(ET, "ada")


@pytest.mark.parametrize("make, mark, cls, header, text", [
    (uid, lambda e: +e, "PlusEntityUidInstance_", [84, 16], "+ET('0102030405')('" + U + "')"),
    (uid, lambda e: -e, "MinusEntityUidInstance_", [84, 2], "-ET('0102030405')('" + U + "')"),
    (local, lambda e: +e, "PlusEntityLocalNameInstance_", [84, 18], "+ET('0102030405')('ada')"),
    (local, lambda e: -e, "MinusEntityLocalNameInstance_", [84, 3], "-ET('0102030405')('ada')"),
    (lambda: qel.EntityUidFields_(ET, U, {"a": "b"}), lambda e: +e, "PlusEntityUidInstanceFields_", [84, 17],
     "+ET('0102030405')('" + U + "', a='b')"),
    (lambda: qel.EntityLocalNameFields_(ET, 7, {"a": 1}), lambda e: +e, "PlusEntityLocalNameInstanceFields_",
     [84, 19], "+ET('0102030405')(7, a=1)"),
])
def test_a_mark_is_two_header_bytes_before_the_whole_entity_and_gives_it_back(make, mark, cls, header, text):
    entity = make()
    m = mark(entity)
    assert type(m) is getattr(qel, cls)
    assert m.to_bytes() == bytes(header) + entity.to_bytes()
    assert m.size() == entity.size() + 2
    assert repr(m) == text
    back = m.entity()
    assert type(back) is type(entity)
    assert back.to_bytes() == entity.to_bytes() and back == entity
    # The bytes survive a round trip through from_bytes, and the copy still unwraps.
    again = getattr(qel, cls).from_bytes(m.to_bytes())
    assert again == m and hash(again) == hash(m)
    assert again.entity().to_bytes() == entity.to_bytes()


def test_a_record_printed_on_several_lines_keeps_them_with_the_sign_first():
    big = qel.EntityUidFields_(EVENT, U, {"a": "x" * 70})
    assert repr(+big) == "+ET.Event('" + U + "',\n  a='" + "x" * 70 + "'\n)"
    named = qel.EntityLocalNameFields_(EVENT, "e", {"a": "x" * 70})
    assert repr(+named) == "+ET.Event('e',\n  a='" + "x" * 70 + "'\n)"


def test_a_mark_nested_in_a_container_prints_at_its_depth():
    big = qel.EntityUidFields_(EVENT, U, {"a": "x" * 70})
    assert repr(qel.Array1_([+big])) == "[\n  +ET.Event('" + U + "',\n    a='" + "x" * 70 + "'\n  )\n]"


def test_the_removal_mark_of_a_refined_entity_type():
    m = qel.MinusRefinedEntityType_.from_bytes(bytes([84, 5, 66, 1, 1, 2, 3, 4, 5, 1, 1, 40, 0]))
    assert m.size() == 13
    assert repr(m) == "-ET('0102030405')[...]"
    inner = m.entity_type()
    assert inner.to_bytes() == bytes([66, 1, 1, 2, 3, 4, 5, 1, 1, 40, 0])
    assert type(inner) is qel.RefinedEntityType_


@pytest.mark.parametrize("cls", [
    "PlusEntityUidInstance_", "MinusEntityUidInstance_", "PlusEntityUidInstanceFields_",
    "PlusEntityLocalNameInstance_", "MinusEntityLocalNameInstance_", "PlusEntityLocalNameInstanceFields_",
    "MinusRefinedEntityType_",
])
def test_marks_have_no_constructor(cls):
    with pytest.raises(TypeError, match="No constructor defined for " + cls):
        getattr(qel, cls)(uid())


def test_only_the_forms_that_can_be_marked_take_the_signs():
    with pytest.raises(TypeError):
        +qel.EntityUnidentified_(ET)
    with pytest.raises(TypeError):
        -qel.EntityUidFields_(ET, U, {})
    with pytest.raises(TypeError):
        -qel.EntityLocalNameFields_(ET, "ada", {})
