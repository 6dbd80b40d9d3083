"""Entity tables and entity stores: built through their layout type objects, laid out in their
own bytes, printed, and every refusal reported with its text."""
import os
import subprocess
import sys

import pytest

import qel

P = qel.EntityType(name="Person")
S = P[()]
PEOPLE = P["age": qel.Int, "name": qel.String]
U1, U2 = "🍃-43657436a67864532541", "🍃-0102030405060708090a"


def table(schema=S, indexes=None, next_local_id=5, entities=None):
    return qel.EntityTable(schema=schema, indexes=indexes or {}, next_local_id=next_local_id, entities=entities or {})


def u48(b, at):
    return int.from_bytes(b[at:at + 6], "little")


def test_empty_store_bytes_and_text():
    store = qel.EntityStore(tables={})
    assert store.to_bytes() == bytes([110, 32, 10, 0, 0, 0, 0, 0, 36, 0])
    assert repr(store) == "EntityStore(\n  tables={\n\n  },\n)"
    assert len(store) == 0 and type(store).__name__ == "EntityStore_"


def test_table_layout_without_fields():
    t = table()
    b = t.to_bytes()
    assert b[:2] == bytes([110, 16]) and u48(b, 2) == len(b) == t.size()
    schema = S.to_bytes()
    at = b.index(schema)
    assert b[at + len(schema):at + len(schema) + 9] == bytes([14]) + (5).to_bytes(8, "little")
    rdo = int.from_bytes(b[8:12], "little")
    assert b[rdo:rdo + 2] == bytes([42, 33])
    # Nothing follows the row data, whose offsets array holds no element.
    assert u48(b, rdo + 2) == len(b) - rdo and b[rdo + 14:rdo + 16] == bytes([42, 32])
    assert t == table() and hash(t) == hash(table()) and t != table(next_local_id=6)


def test_local_ids_past_32_bits_are_stored_as_uint64_cells():
    e = P()
    b = table(next_local_id=2**33, entities={4294967296: e, 4294967295: e}).to_bytes()
    small = bytes([40, 7, 13, 255, 255, 255, 255, 7, 0])
    big = bytes([40, 11, 14, 0, 0, 0, 0, 1, 0, 0, 0, 7, 0])
    rows = b[int.from_bytes(b[8:12], "little"):]
    # Ascending local id order.
    assert 0 < rows.index(small) < rows.index(big)


def test_table_text_form_orders_indexes_by_selector_text():
    t = table(PEOPLE, {("age", "name"): "unique", "name": "non_unique", "age": "non_unique"}, 9,
              {1: P(age=3, name="a"), 0: P(age=3, name="b")})
    assert repr(t) == (
        "EntityTable(\n"
        "  schema=ET.Person[\n    'age': Int,\n    'name': String\n  ],\n"
        "  indexes={\n    'age': 'non_unique',\n    'name': 'non_unique',\n    (age, name): 'unique',\n  },\n"
        "  next_local_id=9,\n"
        "  entities={\n    0: ET.Person(0, age=3, name='b'),\n    1: ET.Person(1, age=3, name='a'),\n  },\n"
        ")")


def ent(**fields):
    return P(**fields)


@pytest.mark.parametrize("kwargs, message", [
    (dict(next_local_id=-1), "Invalid EntityTable entity: next_local_id must be a non-negative integer fitting UInt64, got -1"),
    (dict(next_local_id=1.5), "Invalid EntityTable entity: next_local_id must be a non-negative integer fitting UInt64, got 1.5"),
    (dict(indexes={"nope": "unique"}), "Invalid EntityTable index: unknown schema field 'nope'"),
    (dict(schema=PEOPLE, indexes={"name": "unique", ("name",): "unique"}),
     "Invalid EntityTable index: duplicate selector 'name'"),
    (dict(schema=PEOPLE, indexes={("age", "age"): "unique"}), "Invalid EntityTable index: duplicate field 'age' in selector"),
    (dict(schema=PEOPLE, indexes={(): "unique"}), "Invalid EntityTable index: selector must contain at least one field"),
    (dict(schema=PEOPLE, indexes={("age", 1): "unique"}), "Invalid EntityTable index: composite selector fields must be Strings"),
    (dict(schema=PEOPLE, indexes={1: "unique"}), "Invalid EntityTable index: selector must be a String or Array[String], got 1"),
    (dict(schema=PEOPLE, indexes={"age": "Unique"}), "Invalid EntityTable index: kind must be 'unique' or 'non_unique', got 'Unique'"),
    (dict(schema=PEOPLE, indexes={"age": 1}), "Invalid EntityTable index: index kind must be a String"),
    (dict(next_local_id=0, entities={0: ent()}), "Invalid EntityTable entity: local id 0 must be below next_local_id 0"),
    (dict(entities={qel.Int8(3): ent(), qel.UInt32(3): ent()}), "Invalid EntityTable entity: duplicate local id 3"),
    (dict(entities={-1: ent()}),
     "Invalid EntityTable entity: entity dictionary key must be a non-negative integer fitting UInt64, got -1"),
    (dict(entities={1: "x"}), "Invalid EntityTable entity: value at local id 1 is not an Entity"),
    (dict(entities={1: ent(a=1)}), 'Invalid EntityTable entity: entity at local id 1 has fields {"a"}, expected {}'),
    (dict(schema=PEOPLE, entities={2: ent(age="x", name="n")}),
     "Invalid EntityTable entity: field 'age' at local id 2 does not satisfy Int"),
    (dict(schema=PEOPLE, indexes={"age": "unique"}, entities={1: ent(age=qel.Int64(3), name="a"), 0: ent(age=qel.Int32(3), name="b")}),
     "Duplicate value for unique index 'age'; existing local id: 0"),
    (dict(schema=PEOPLE, indexes={("age", "name"): "unique"},
          entities={4: ent(age=1, name="a"), 2: ent(age=qel.Int32(1), name="a")}),
     "Duplicate value for unique index (age, name); existing local id: 2"),
])
def test_build_refusals(kwargs, message):
    with pytest.raises(ValueError) as e:
        table(**kwargs)
    assert str(e.value) == message


def test_identified_entities_and_uid_requirements():
    uid_fields = qel.EntityUidFields_(P, U1, {})
    assert table(entities={1: uid_fields, 2: P()}).size() > table().size()
    for schema, entity, ok in [(P[qel.UID], P(), False), (P[~qel.UID], uid_fields, False),
                               (P[qel.UID], uid_fields, True), (P[~qel.UID], P(), True)]:
        if ok:
            table(schema, entities={0: entity})
            continue
        with pytest.raises(ValueError, match="entity at local id 0 violates schema UID-payload constraint"):
            table(schema, entities={0: entity})
    with pytest.raises(ValueError, match="duplicate UID payload at local id 3"):
        table(entities={1: uid_fields, 3: qel.EntityUidFields_(P, U1, {})})
    with pytest.raises(ValueError, match="must be unidentified or be identified by a platonic UID"):
        table(entities={1: qel.EntityLocalNameFields_(P, "ada", {})})


def test_other_entity_type_is_refused():
    other = qel.EntityType_("0102030405")
    with pytest.raises(ValueError, match=r"entity at local id 1 has type ET\('0102030405'\), expected ET.Person"):
        table(entities={1: other()})


def test_store_holds_tables_by_type_in_token_order():
    t = table(entities={1: P()})
    store = qel.EntityStore(tables={P: t})
    assert len(store) == 1 and store.table(P).to_bytes() == t.to_bytes() and store[P] == t
    assert type(store.tables()).__name__ == "Dict1_" and repr(store.entity_types()) == "[ET.Person]"
    other = qel.EntityType_("0102030405")
    assert store.table(other) is None
    with pytest.raises(ValueError, match=r"EntityStore has no table for ET\('0102030405'\)"):
        store[other]
    # Tokens compare byte by byte: 01... sorts before Person's token.
    u = qel.EntityType_("0102030405")
    tu = qel.EntityTable(schema=u[()], indexes={}, next_local_id=1, entities={})
    both = qel.EntityStore(tables={P: t, u: tu})
    types = both.entity_types()
    assert len(types) == 2 and types[0] == u and types[1] == P
    assert repr(both).startswith("EntityStore(\n  tables={\n    ET('0102030405'): EntityTable(\n      schema=")
    assert store == qel.EntityStore(tables={P: t}) and hash(store) == hash(qel.EntityStore(tables={P: t}))


@pytest.mark.parametrize("tables, message", [
    ({1: table()}, "Invalid EntityStore tables: key 1 is not a concrete EntityType"),
    ({P: 1}, "Invalid EntityStore tables: value for ET.Person is not an EntityTable"),
    ({qel.EntityType_("0102030405"): table()},
     "Invalid EntityStore tables: key ET('0102030405') does not match table schema ET.Person"),
])
def test_store_refusals(tables, message):
    with pytest.raises(ValueError) as e:
        qel.EntityStore(tables=tables)
    assert str(e.value) == message


@pytest.mark.parametrize("call, message", [
    (lambda: qel.EntityTable(1), "In constructor 'EntityTable': use keyword arguments schema=..., indexes=..., next_local_id=..., entities=..."),
    (lambda: qel.EntityTable(), "In constructor 'EntityTable': expected keyword arguments schema, indexes, next_local_id, entities"),
    (lambda: qel.EntityTable(schema=S, x=1), "Unexpected keyword 'x' in constructor 'EntityTable'. Expected: schema, indexes, next_local_id, entities"),
    (lambda: qel.EntityTable(schema=S, indexes={}, next_local_id=1), "In constructor 'EntityTable': missing entities"),
    (lambda: qel.EntityTable(schema=object(), next_local_id=1, entities={}), "In constructor 'EntityTable': missing indexes"),
    (lambda: qel.EntityTable(schema=1, indexes={}, next_local_id=1, entities={}), "In constructor 'EntityTable': schema must be a RefinedEntityType"),
    (lambda: qel.EntityTable(schema=S, indexes=[], next_local_id=1, entities={}), "In constructor 'EntityTable': indexes must be a Dict"),
    (lambda: qel.EntityTable(schema=S, indexes={}, next_local_id=1, entities=[]), "In constructor 'EntityTable': entities must be a Dict"),
    (lambda: qel.EntityStore({}), "In constructor 'EntityStore': use keyword argument tables=..."),
    (lambda: qel.EntityStore(), "In constructor 'EntityStore': expected keyword argument tables=..."),
    (lambda: qel.EntityStore(table={}), "Unexpected keyword 'table' in constructor 'EntityStore'. Expected: tables"),
    (lambda: qel.EntityStore(tables=[]), "In constructor 'EntityStore': tables must be a Dict"),
])
def test_layout_type_call_refusals(call, message):
    with pytest.raises(ValueError) as e:
        call()
    assert str(e.value) == message


def test_missing_table_of_a_named_type():
    code = (
        "import qel\n"
        "P = qel.EntityType(name='Person')\n"
        "store = qel.EntityStore(tables={P: qel.EntityTable(schema=P[()], indexes={}, next_local_id=1, entities={})})\n"
        "O = qel.EntityType(name='Other')\n"
        "print(store.table(O) is None)\n"
        "try:\n    store[O]\nexcept ValueError as e:\n    print(e)\n"
    )
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                         env={**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"})
    assert out.stdout.splitlines() == ["True", "EntityStore has no table for ET.Other"], out.stderr


def test_from_bytes_checks_what_the_readers_trust():
    t = table(PEOPLE, {"age": "unique"}, 9, {1: P(age=3, name="a")})
    store = qel.EntityStore(tables={P: t})
    assert qel.EntityTable_.from_bytes(t.to_bytes()) == t
    assert qel.EntityStore_.from_bytes(store.to_bytes()) == store
    assert repr(qel.EntityStore_.from_bytes(store.to_bytes())) == repr(store)
    b = bytearray(t.to_bytes())
    rdo = int.from_bytes(b[8:12], "little")
    for broken in [
        b[:-1],                                                     # the declared size runs past the bytes
        bytes(b[:2]) + (len(b) - 1).to_bytes(6, "little") + bytes(b[8:-1]),  # rows cut short
        bytes(b[:8]) + (len(b)).to_bytes(4, "little") + bytes(b[12:]),        # rows offset outside
        bytes(b[:rdo]) + bytes([40]) + bytes(b[rdo + 1:]),          # rows no longer an Array5
    ]:
        with pytest.raises(ValueError):
            qel.EntityTable_.from_bytes(bytes(broken))
    s = bytearray(store.to_bytes())
    # A table inside a store is looked into as well.
    cut = bytes(s[:2]) + (len(s) - 1).to_bytes(6, "little") + bytes(s[8:-1])
    with pytest.raises(ValueError):
        qel.EntityStore_.from_bytes(cut)


def test_identified_rows_print_with_their_uid_and_store_arguments_are_entity_types():
    t = table(P["age": qel.Int], {}, 9, {2: qel.EntityUidFields_(P, U1, {"age": 4}), 1: P(age=2)})
    assert repr(t).endswith(
        "  entities={\n    1: ET.Person(1, age=2),\n    2: ET.Person('" + U1 + "', age=4),\n  },\n)")
    store = qel.EntityStore(tables={P: t})
    assert store.table(entity_type=P) == t
    for call in [lambda: store.table(1), lambda: store[1]]:
        with pytest.raises(TypeError, match="argument 'entity_type'"):
            call()


def people():
    return qel.EntityTable_(schema=PEOPLE, indexes={("age", "name"): "unique", "name": "non_unique", "age": "non_unique"},
                            next_local_id=9,
                            entities={4: qel.EntityUidFields_(P, U1, {"age": 4, "name": "a"}), 1: P(age=3, name="a"),
                                      0: P(age=3, name="b")})


def test_class_constructor_and_reads():
    t = people()
    assert type(t) is qel.EntityTable_ and t == people() and hash(t) == hash(people())
    assert len(t) == t.entity_count() == 3 and t.next_local_id() == 9
    assert t.local_ids() == [0, 1, 4] and t.schema() == PEOPLE
    assert t.indexes() == {"age": "non_unique", "name": "non_unique", ("age", "name"): "unique"}
    assert list(t.indexes()) == ["age", "name", ("age", "name")]  # single fields first, built-in ones left out
    assert repr(t.get(1)) == "ET.Person(1, age=3, name='a')" and t.get(7) is None
    assert t.identity(1) == qel.EntityLocalName_(P, qel.UInt32_(1)) and t.identity(7) is None
    u = qel.EntityUid_(P, U1)
    assert t.identity(4) == u and t.identity_identified_entity(u) == u
    assert t.get_identified_entity(u) == qel.EntityUidFields_(P, U1, {"age": 4, "name": "a"})
    assert t.get_identified_entity(qel.EntityUid_(P, U2)) is None
    assert repr(t).startswith("EntityTable(\n  schema=") and repr(t) == repr(table(PEOPLE, {
        ("age", "name"): "unique", "name": "non_unique", "age": "non_unique"}, 9, {
        4: qel.EntityUidFields_(P, U1, {"age": 4, "name": "a"}), 1: P(age=3, name="a"), 0: P(age=3, name="b")}))
    assert qel.EntityTable_.__text_signature__ == "(*, schema, indexes, next_local_id, entities)"


def test_class_index_lookups():
    t = people()
    # The lowest row position under a non-unique index.
    assert repr(t.get_by("age", 3)) == "ET.Person(0, age=3, name='b')"
    assert [repr(e) for e in t.entities_by("age", 3)] == ["ET.Person(0, age=3, name='b')", "ET.Person(1, age=3, name='a')"]
    assert repr(t.get_by(["age", "name"], [3, "a"])) == "ET.Person(1, age=3, name='a')"
    assert t.get_by("age", 99) is None and t.entities_by("age", 99) == []
    with pytest.raises(ValueError) as e:
        t.get_by([], 1)
    assert str(e.value) == "Invalid EntityTable index: selector must contain at least one field"


@pytest.mark.parametrize("local_id, shown", [(-1, "-1"), (1.5, "1.5"), ("x", "'x'")])
def test_class_refuses_bad_local_ids(local_id, shown):
    for read in (people().get, people().identity):
        with pytest.raises(ValueError) as e:
            read(local_id)
        assert str(e.value) == ("Invalid EntityTable entity: local id must be a non-negative integer fitting UInt64, got "
                                + shown)


@pytest.mark.parametrize("call, error, message", [
    (lambda: qel.EntityTable_(S, {}, 0, {}), TypeError, "positional"),
    (lambda: qel.EntityTable_(schema=S, indexes={}, next_local_id=0), TypeError, "entities"),
    (lambda: qel.EntityTable_(schema=1, indexes={}, next_local_id=0, entities={}), TypeError, "schema"),
    (lambda: qel.EntityTable_(schema=S, indexes=[], next_local_id=0, entities={}), ValueError, "^The input value is not a Dict.$"),
    (lambda: qel.EntityTable_(schema=S, indexes={}, next_local_id=0, entities=5), ValueError, "^The input value is not a Dict.$"),
    (lambda: people().get_identified_entity(U1), TypeError, "identified_entity"),
])
def test_class_argument_refusals(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_class_empty_table():
    t = qel.EntityTable_(schema=S, indexes={}, next_local_id=0, entities={})
    assert len(t) == 0 and t.local_ids() == [] and t.indexes() == {}
    assert "  indexes={\n\n  },\n" in repr(t) and "  entities={\n\n  },\n" in repr(t)
