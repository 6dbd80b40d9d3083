import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


R = op("e736108b09ed7d292a8c")
P = op("af4175945f495e1d8a96")


@pytest.mark.parametrize("value, text", [
    ("it's", '"it\'s"'),
    ("it's \"x\"", "'it\\'s \"x\"'"),
    ('say "x"', "'say \"x\"'"),
    ("", "''"),
    ("a\\b", "'a\\\\b'"),
    ("\t\n\r\x00\x1b\x7f\x85\x9f", "'\\t\\n\\r\\x00\\x1b\\x7f\\x85\\x9f'"),
    ("é\u2028\u00a0🍃", "'é\u2028\u00a0🍃'"),
    ({"a": [1, "\t\x85"]}, "{'a': [1, '\\t\\x85']}"),
    ([], "[]"),
    ({}, "{}"),
    ({1: "x", 2: [True, None]}, "{1: 'x', 2: [True, nil]}"),  # other kinds by their own printed form
    ([[1, 2], ["b"]], "[[1, 2], ['b']]"),
])
def test_repr_of_strings_and_containers(value, text):
    assert str(R(value)) == text


def test_repr_of_sets_and_array_layouts():
    assert str(R(P("{1, 'a'}"))) == "{1, 'a'}"
    assert str(R(P("[1.5, 2.5]"))) == "[1.5, 2.5]"
    assert str(R(P("[{'k': 'v'}, (1, 'x')]"))) == "[{'k': 'v'}, [1, 'x']]"


def test_repr_of_entities():
    Person = qel.EntityType.Person
    assert str(R(Person("🍃-0102030405060708090a", name="Ann"))) == "ET.Person('🍃-0102030405060708090a', name='Ann')"
    assert str(R(Person(name="it's"))) == "ET.Person(name=\"it's\")"
    assert str(R({"p": Person(name="x", age=[1])})) == "{'p': ET.Person(name='x', age=[1])}"


def test_entity_forms_without_fields_use_their_printed_form():
    Person = qel.EntityType.Person
    bare = Person("🍃-0102030405060708090a")
    assert str(R(bare)) == repr(bare)
    assert str(R(Person())) == "ET.Person()"
