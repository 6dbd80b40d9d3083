import struct

import pytest

import qel
from test_strings_and_bytes import value_hash

MIT = qel.MultiIndexTable_


def table(columns, indexes, rows):
    return MIT(columns=columns, indexes=indexes, rows=rows)


def sample():
    return table(["id", "g"], {"id": "unique", "g": "non_unique"}, [[1, "a"], {"id": 2, "g": "a"}, [3, "b"]])


def u48(b, at):
    return int.from_bytes(b[at:at + 6], "little")


def first_block(t):
    """The offset of the first index block: after the header, the Dict3 directory and the column
    names (an Array1 or Array2)."""
    b = t.to_bytes()
    d = int.from_bytes(b[14:22], "little")
    at = 12 + d
    c = 2 + b[at + 1] if b[at] == 40 else 9 + int.from_bytes(b[at + 1:at + 9], "little")
    return b, at + c


def test_empty_table_text_form():
    t = table(["id", "name"], {"id": "unique"}, [])
    assert repr(t) == ("MultiIndexTable(\n  columns=[\n    'id',\n    'name',\n  ],\n  indexes={\n"
                       "    'id': 'unique',\n  },\n  rows=[\n\n  ],\n)")
    odd = table(["it's", "a\\b", "c"], {("it's", "c"): "non_unique"}, [])
    assert "    'it\\'s',\n    'a\\\\b',\n" in repr(odd)
    assert "    ('it\\'s', 'c'): 'non_unique',\n" in repr(odd)
    assert "indexes={\n\n  }," in repr(table(["a"], {}, []))


def test_lookups_through_both_index_kinds():
    u = sample()
    assert u.row_ids_by("g", "a") == [0, 1]
    assert u.row_ids_by("g", "zzz") == [] and u.row_ids_by("id", 99) == []
    assert u.row_id_by("id", 3) == 2 and u.row_id_by("g", "b") == 2 and u.row_id_by("id", 7) is None
    assert u.get_by("id", 2) == {"id": 2, "g": "a"} and u.get_by("id", 5) is None
    assert u.rows_by("g", "a") == [{"id": 1, "g": "a"}, {"id": 2, "g": "a"}]
    # Keys are compared compacted: a narrow integer finds a row stored from a Python int.
    assert u.row_id_by("id", qel.UInt8_(3)) == 2
    # A one-column index does not take a one-element list as its key.
    assert u.row_ids_by("id", [1]) == []
    assert u.index_kind("x") is None and u.index_kind("g") == "non_unique" and u.index_kind(["id"]) == "unique"
    assert u.has_index(["id"]) and not u.has_index("x")
    assert u.indexes() == {"id": "unique", "g": "non_unique"} and u.index_count() == 2


@pytest.mark.parametrize("call, message", [
    (lambda u: u.get_by("x", 1), "No index declared for 'x'. Available indexes: ['id', 'g']"),
    (lambda u: u.get_by(5, 1), "index selector must be a String or Array[String], got Int32(5)"),
    (lambda u: u.row_ids_by(["a", 1], 1), "index selector column 1 must be a String, got Int32(1)"),
])
def test_lookup_errors(call, message):
    with pytest.raises(ValueError) as e:
        call(sample())
    assert str(e.value) == message


def test_combined_indexes():
    t = table(["a", "b", "c"], {("a", "b"): "non_unique", "c": "unique"}, [[1, 2, 3], [1, 2, 4], [2, 2, 5]])
    assert t.row_ids_by(["a", "b"], [1, 2]) == [0, 1] and t.get_by(("a", "b"), [2, 2])["c"] == 5
    assert t.indexes() == {("a", "b"): "non_unique", "c": "unique"}
    with pytest.raises(ValueError, match=r"^combined-index lookup key must be an Array with 2 values$"):
        t.get_by(["a", "b"], 1)
    with pytest.raises(ValueError, match=r"^combined-index lookup key has 3 values, expected 2$"):
        t.get_by(["a", "b"], [1, 2, 3])
    with pytest.raises(ValueError) as e:
        t.get_by("x", 1)
    assert str(e.value) == "No index declared for 'x'. Available indexes: [[\"a\", \"b\"], 'c']"


@pytest.mark.parametrize("columns, indexes, rows, message", [
    (["id"], {"id": "unique"}, [[1], [1]], "Duplicate value for unique index 'id'; existing row id: 0"),
    (["id"], {"id": "Non_Unique"}, [], "index kind must be 'unique' or 'non_unique', got 'Non_Unique'"),
    (["id"], {"id": 3}, [], "index kind must be a String, got Int32(3)"),
    (["id"], {5: "unique"}, [], "index selector must be a String or Array[String], got Int32(5)"),
    ([], {}, [], "at least one column required"),
    (["a", ""], {}, [], "column name must not be empty"),
    (["a", "a"], {}, [], "duplicate column name 'a'"),
    (["a", 1], {}, [], "column 1 must be a String, got Int32(1)"),
    (["a"], {("a",): "unique", "a": "unique"}, [], 'duplicate index for selector Single("a")'),
    (["a"], {(): "unique"}, [], "combined index selector must have at least 2 columns"),
    (["a", "b"], {("a", "a"): "unique"}, [], "duplicate column 'a' in combined index selector"),
    (["a"], {"b": "unique"}, [], "index references unknown column 'b'"),
    (["a"], {}, [{"a": 1, "z": 2, }], "row 0 has unexpected column 'z'"),
    (["a", "b"], {}, [{"z": 1}], "row 0 has unexpected column 'z'"),
    (["a", "b"], {}, [[1, 2], {"a": 1}], "row 1 is missing required column 'b'"),
    (["a", "b"], {}, [[1]], "row 0 has 1 values, expected 2"),
    (["a"], {}, [5], "row 0 must be a Dict or Array, got Int32(5)"),
])
def test_construction_errors(columns, indexes, rows, message):
    with pytest.raises(ValueError) as e:
        table(columns, indexes, rows)
    assert str(e.value) == message


def test_kind_spellings_and_mixed_integer_widths():
    for kind in ("unique", "Unique", "non_unique", "non-unique", "nonunique", "NonUnique"):
        assert table(["a"], {"a": kind}, [[1]]).row_id_by("a", 1) == 0
    # 5 as Int64 and as UInt8 compact to one key.
    with pytest.raises(ValueError, match="existing row id: 0"):
        table(["a"], {"a": "unique"}, [[5], [qel.UInt8_(5)]])


def test_rows_and_items():
    u = sample()
    assert len(u) == u.row_count() == 3 and u.column_count() == 2 and u.columns() == ["id", "g"]
    assert u.row_ids() == [0, 1, 2]
    assert u.row(-1) == {"id": 3, "g": "b"} and u.row(3) is None and u.row(-4) is None
    assert u.row_values(1) == [2, "a"] and u.row_values(3) is None
    assert u.values_rows() == [[1, "a"], [2, "a"], [3, "b"]]
    assert u.rows_with_ids()[1] == [1, {"id": 2, "g": "a"}]
    assert list(u) == u.rows()
    assert [r["id"] for r in u[::-1]] == [3, 2, 1] and u[5:2] == [] and u[1:] == u.rows()[1:]
    for index in (3, -4):
        with pytest.raises(IndexError) as e:
            u[index]
        assert str(e.value) == f"row index {index} out of range"
    with pytest.raises(ValueError, match="^row index must be an integer or slice$"):
        u["a"]
    with pytest.raises(ValueError):
        u[::0]
    with pytest.raises(TypeError, match="row_id"):
        u.row("a")
    # Returned rows are copies.
    r = u.row(0)
    r["id"] = 100
    assert u.row(0)["id"] == 1


def test_byte_layout():
    u = sample()
    b = u.to_bytes()
    assert b[:2] == bytes([110, 1]) and u48(b, 2) == u.size() == len(b)
    rdo = struct.unpack_from("<I", b, 8)[0]
    assert b[12:14] == bytes([82, 3]) and b[rdo:rdo + 2] == bytes([42, 33])
    # Two equal keys under a non-unique index: one posting list of 12 + 1 * 3 bytes.
    t = table(["id"], {"id": "non_unique"}, [[1], [1]])
    b, at = first_block(t)
    assert b[at + 6] == 2 and b[at + 9] == 1 and u48(b, at + 10) == 1
    s = b[at + 20]
    lists = at + 21 + s * 2 ** b[at + 8]
    assert u48(b, lists) == 15 and b[lists + 6] == 0 and u48(b, lists + 7) == 2 and b[lists + 13:lists + 15] == b"\0\1"


@pytest.mark.parametrize("rows, width", [(0, 1), (254, 1), (255, 2)])
def test_row_id_width(rows, width):
    b, at = first_block(table(["id"], {"id": "unique"}, [[i] for i in range(rows)]))
    assert b[at + 9] == width


@pytest.mark.parametrize("keys, slots", [(0, 2), (1, 2), (3, 8), (5, 8), (6, 16)])
def test_probe_table_slots(keys, slots):
    for kind in ("unique", "non_unique"):
        b, at = first_block(table(["id"], {"id": kind}, [[i] for i in range(keys)]))
        assert 2 ** b[at + 8] == slots


def test_protocol():
    a, b = sample(), sample()
    assert a == b and not (a != b) and hash(a) == hash(b) == value_hash(a.to_bytes())
    assert {a: 1}[b] == 1
    assert a != table(["id"], {}, []) and (a == 5) is False
    with pytest.raises(TypeError):
        a < b
    c = MIT.from_bytes(a.to_bytes())
    assert c == a and c.get_by("id", 3) == {"id": 3, "g": "b"}
    assert MIT.__text_signature__ == "(*, columns, indexes, rows)"
    assert MIT.row.__doc__.startswith("Return one row as a freshly materialized dict.")
    assert MIT.get_by.__text_signature__ == "($self, selector, key)"
    with pytest.raises(TypeError):
        MIT(["id"], {}, [])
    with pytest.raises(TypeError, match="argument 'x'"):
        MIT.from_bytes("abc")


@pytest.mark.parametrize("mutate", [
    lambda b: b[:11],                                          # shorter than the fixed header
    lambda b: b[:-1],                                          # shorter than its declared size
    lambda b: bytes([111]) + b[1:],                            # another header
    lambda b: b[:8] + struct.pack("<I", len(b) + 5) + b[12:],  # rows outside the value
    lambda b: b[:12] + bytes([7]) + b[13:],                    # no directory
])
def test_from_bytes_refuses_broken_tables(mutate):
    with pytest.raises(ValueError):
        MIT.from_bytes(mutate(sample().to_bytes()))


def test_inconsistent_blocks_are_layout_errors():
    t = table(["id"], {"id": "non_unique"}, [[1], [2]])
    b, at = first_block(t)
    bad = bytearray(b)
    bad[at + 20] = 3  # posting offset size
    with pytest.raises(ValueError, match=r"^Invalid MultiIndexTable layout: invalid posting offset size for 'id'$"):
        MIT.from_bytes(bytes(bad)).row_ids_by("id", 1)
    bad = bytearray(b)
    bad[at + 9] = 3  # row id width
    with pytest.raises(ValueError, match=r"^Invalid MultiIndexTable layout: invalid index header for 'id'$"):
        MIT.from_bytes(bytes(bad)).row_ids_by("id", 1)
    bad = bytearray(b)
    bad[at + 6] = 9  # kind code
    with pytest.raises(ValueError, match=r"^Invalid MultiIndexTable layout: unknown index kind code 9 for 'id'$"):
        MIT.from_bytes(bytes(bad)).row_ids_by("id", 1)
    assert MIT.from_bytes(bytes(bad)).indexes() == {}
    u = table(["id"], {"id": "unique"}, [[1], [2]])
    b, at = first_block(u)
    bad = bytearray(b)
    bad[at + 10:at + 16] = bytes(6)  # entry count 0: every slot's row id is past the key offsets
    with pytest.raises(ValueError, match="unique index row id exceeds key-offset table"):
        MIT.from_bytes(bytes(bad)).row_id_by("id", 1)


def test_layout_type_call():
    t = qel.MultiIndexTable(columns=["a"], indexes={"a": "unique"}, rows=[[1]])
    assert isinstance(t, MIT) and t.get_by("a", 1) == {"a": 1}
    for kwargs, message in [
        ({}, "In constructor 'MultiIndexTable': expected keyword arguments columns=..., indexes=..., rows=..."),
        ({"columns": [], "x": 1}, "Unexpected keyword 'x' in constructor 'MultiIndexTable'. Expected: columns, indexes, rows"),
        ({"columns": ["a"], "rows": []}, "In constructor 'MultiIndexTable': missing required keyword argument 'indexes'"),
        ({"columns": 1, "indexes": {}, "rows": []}, "In constructor 'MultiIndexTable': columns must be an Array/list of column names"),
        ({"columns": ["a"], "indexes": 1, "rows": []}, "In constructor 'MultiIndexTable': indexes must be a Dict/dict"),
        ({"columns": ["a"], "indexes": {}, "rows": 1}, "In constructor 'MultiIndexTable': rows must be an Array/list"),
        ({"columns": ["a"], "indexes": {}, "rows": [[1, 2]]}, "row 0 has 2 values, expected 1"),
    ]:
        with pytest.raises(ValueError) as e:
            qel.MultiIndexTable(**kwargs)
        assert str(e.value) == message
    with pytest.raises(ValueError, match="^In constructor 'MultiIndexTable': use keyword arguments"):
        qel.MultiIndexTable(1)


def test_table_inside_another_value_prints_in_its_text_form():
    t = table(["a"], {}, [[1]])
    assert "MultiIndexTable(" in repr(qel.to_qel_value([t]))


def test_keys_that_cannot_be_compacted_are_refused():
    big = {f"k{i}": i for i in range(60)}  # written in the long dict form
    assert type(qel.to_qel_value(big)).__name__ == "Dict2_"
    with pytest.raises(ValueError, match="^index key of layout Dict2 cannot be compacted$"):
        table(["a"], {"a": "unique"}, [[big]])
    t = table(["a"], {"a": "non_unique"}, [[1]])
    with pytest.raises(ValueError, match="^index key of layout Dict2 cannot be compacted$"):
        t.row_ids_by("a", big)


def test_every_key_is_found_among_many():
    # Enough keys that probes collide and wrap; long text keys take the folded-multiply hash.
    n = 700
    rows = [[i, f"group-{i % 37}-with-a-long-name", f"key number {i}"] for i in range(n)]
    t = table(["i", "g", "k"], {"k": "unique", "g": "non_unique", ("i", "g"): "unique"}, rows)
    assert all(t.row_id_by("k", f"key number {i}") == i for i in range(n))
    assert all(t.row_ids_by("g", f"group-{j}-with-a-long-name") == list(range(j, n, 37)) for j in range(37))
    assert t.row_id_by(["i", "g"], [5, "group-5-with-a-long-name"]) == 5
    assert t.row_id_by("k", "key number 700") is None
    assert MIT.from_bytes(t.to_bytes()).row_id_by("k", "key number 699") == 699


def test_classes_without_a_signature_have_no_documentation():
    assert qel.Graph2_.__doc__ is None and qel.Graph2_.__text_signature__ is None
    assert qel.Graph2_.size.__text_signature__ == "($self)"
