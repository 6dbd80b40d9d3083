import pytest

import qel

ALL = [qel.Array1_, qel.Array2_, qel.Array3_, qel.Array4_, qel.Array5_]
# Classes whose constructor takes elements of mixed layouts.
MIXED = [qel.Array1_, qel.Array2_, qel.Array3_, qel.Array5_]


def int32(n):
    return bytes([10]) + n.to_bytes(4, "little", signed=True)


@pytest.mark.parametrize(
    "cls, encoding",
    [
        (qel.Array1_, "2800"),
        (qel.Array2_, "290000000000000000"),
        (qel.Array3_, "2a100c000000000000000000"),
        (qel.Array4_, "2a200e0000000000000000000000"),
        (qel.Array5_, "2a211c00000000001c00000000002a200e0000000000000000000000"),
    ],
)
def test_empty_arrays(cls, encoding):
    a = cls([])
    assert a.to_bytes().hex() == encoding and a.size() == len(encoding) // 2
    assert len(a) == 0 and repr(a) == "[]"
    with pytest.raises(StopIteration, match="^End of iterator$"):
        a._iter_for_patching_()._next_for_patching_()


@pytest.mark.parametrize(
    "cls, values, encoding",
    [
        (qel.Array1_, [1, 2, 3], "280f" + (int32(1) + int32(2) + int32(3)).hex()),
        (qel.Array2_, [1], "290500000000000000" + int32(1).hex()),
        # Int32 slots of stride 5, the Int8 padded by a 3-byte filler block.
        (qel.Array3_, [1, 2, qel.Int8_(3)], "2a101b0000000000050000000a010000000a020000000903020300"),
        (qel.Array3_, [qel.Int8_(1), qel.Int32_(2)], "2a101600000000000500000009010203000a02000000"),
        (qel.Array4_, ["a", "bc"], "2a20140000000000030000000011016100026263"),
        (qel.Array4_, [qel.UInt8_(1), qel.UInt8_(2), qel.UInt8_(3)], "2a2011000000000001000000004f010203"),
        (
            qel.Array5_,
            [qel.UInt8_(5), "ab"],
            "2a212400000000001e00000000002a2010000000000001000000004f00024f0511026162",
        ),
    ],
)
def test_encodings(cls, values, encoding):
    a = cls(values)
    assert a.to_bytes().hex() == encoding
    back = cls.from_bytes(a.to_bytes())
    assert back.to_bytes() == a.to_bytes() and hash(back) == hash(a) and back == a


def test_array1_payload_limit_and_form():
    assert qel.Array1_(["a" * 253]).size() == 257
    with pytest.raises(ValueError, match="^Array1 data size 256 exceeds maximum 255 bytes$"):
        qel.Array1_(["a" * 254])
    # The long form is kept for any payload.
    assert qel.Array2_(["a" * 254]).size() == 265 and qel.Array2_([1]).to_bytes()[0] == 41


@pytest.mark.parametrize("cls", ALL)
def test_constructor_arguments(cls):
    name = cls.__name__
    for bad in ("abc", {"a": 1}, 5):
        with pytest.raises(ValueError, match=f"^{name} constructor expects a list or tuple$"):
            cls(bad)
    assert cls((1, 2)).to_bytes() == cls([1, 2]).to_bytes()
    with pytest.raises(ValueError):
        cls([object()])


def test_array4_refusals():
    with pytest.raises(
        ValueError,
        match=r"^Array4 requires all elements to have the same layout type\. "
        r"Element at index 1 has a different type than element 0\.$",
    ):
        qel.Array4_([1, 2**40])
    # Values that are a header alone would leave stride 0: the elements would read back lost.
    with pytest.raises(ValueError, match="only their header"):
        qel.Array4_([..., ...])


def test_space_blocks_are_stepped_over():
    a = qel.Array1_.from_bytes(bytes.fromhex("28080203000A00000000"))
    assert len(a) == 1 and a.size() == 10
    assert a[0].to_bytes() == bytes.fromhex("0a00000000") and a == [0]
    assert repr(a) == "[0]"


@pytest.mark.parametrize("cls", MIXED)
def test_indexing_and_attributes(cls):
    a = cls([1, "x", 2.5])
    cases = [(0, 1), (1, "x"), (-1, 2.5), (-3, 1), (True, "x")]
    for key, want in cases:
        assert a[key] == want
    for key in (3, -4, -(2**40)):
        with pytest.raises(IndexError, match="^Index out of bounds$"):
            a[key]
    for key in ("x", 1.5, 2**70):
        with pytest.raises(ValueError, match="^Array indices must be integers or slices$"):
            a[key]
    assert a._0 == 1 and getattr(a, "_+1") == "x" and a.size() == len(a.to_bytes())
    if cls is qel.Array5_:
        assert getattr(a, "_2") == 2.5
        with pytest.raises(AttributeError, match=r"^Array5_ has no attribute '_-1'$"):
            getattr(a, "_-1")
        with pytest.raises(AttributeError, match="^Array5 has no element at index 7$"):
            a._7
        with pytest.raises(AttributeError, match="^Array5_ has no attribute '_x'$"):
            a._x
    else:
        assert getattr(a, "_-1") == 2.5
        with pytest.raises(IndexError, match="^Index 9 out of bounds$"):
            a._9
        with pytest.raises(IndexError, match="^Index -4 out of bounds$"):
            getattr(a, "_-4")
        for name in ("_x", "_", "_1x"):
            with pytest.raises(AttributeError, match=f"^'{cls.__name__}' object has no attribute '{name}'$"):
                getattr(a, name)


def test_array4_attribute_messages():
    a = qel.Array4_([qel.UInt8_(1), qel.UInt8_(2), qel.UInt8_(3)])
    assert getattr(a, "_-1") == 3 and a[-1] == 3
    with pytest.raises(IndexError, match=r"^Index 7 out of bounds \(length 3\)$"):
        a._7
    with pytest.raises(IndexError, match="^Index -4 out of bounds$"):
        getattr(a, "_-4")
    with pytest.raises(AttributeError, match="^'Array4_' object has no attribute '_x'$"):
        a._x


def test_array3_element_size():
    a = qel.Array3_([1, "abcdefghij"])
    assert a.element_size == 12 and a[1] == "abcdefghij"
    # The slice re-packs to its own widest element.
    assert a[::2].element_size == 5 and type(a[::2]) is qel.Array3_


@pytest.mark.parametrize("cls", ALL)
def test_slices(cls):
    values = [qel.UInt8_(v) for v in range(6)] if cls is qel.Array4_ else [0, "one", 2, 3.0, [4], 5]
    a = cls(values)
    cases = [
        (slice(None, None, -1), values[::-1]),
        (slice(5, 1), []),
        (slice(0, 0), []),
        (slice(1, None, 2), values[1::2]),
        (slice(-2, None), values[-2:]),
        (slice(4, 0, -2), values[4:0:-2]),
        (slice(-100, 100), values),
    ]
    for key, want in cases:
        s = a[key]
        assert s == want and len(s) == len(want)
        assert type(s) is (qel.Array1_ if cls is qel.Array2_ else cls)
    with pytest.raises(ValueError):
        a[::0]


def test_slicing_a_long_array_down_gives_the_short_form():
    a = qel.Array2_(["x" * 100, "y" * 100, "z" * 100, 1])
    assert a.size() > 300
    s = a[3:]
    assert type(s) is qel.Array1_ and s == [1]
    assert type(qel.Array1_([1, 2])[:]) is qel.Array1_


@pytest.mark.parametrize("cls", ALL)
def test_equality_and_ordering(cls):
    values = [qel.UInt8_(1), qel.UInt8_(2)]
    a = cls(values)
    assert a == [1, 2] and not (a != [1, 2]) and a != [1, 3] and a != [1]
    assert qel.Array1_(values) == a and a == qel.Array5_(values)
    with pytest.raises(TypeError):
        a < a
    with pytest.raises(ValueError):
        a == object()


def test_hashes():
    # The contiguous forms hash their canonical compaction: integers of any width, either form.
    assert hash(qel.Array1_([qel.Int8_(5)])) == hash(qel.Array2_([5])) == 5548326939243877168
    assert hash(qel.Array2_([qel.Int64_(5)])) == 5548326939243877168
    # The other forms hash their own bytes, stride and filler included.
    a3 = qel.Array3_([qel.Int8_(5)])
    assert hash(a3) != hash(qel.Array1_([qel.Int8_(5)]))
    assert hash(qel.Array3_.from_bytes(a3.to_bytes())) == hash(a3)
    assert hash(qel.Array5_([1])) != hash(qel.Array4_([1]))


@pytest.mark.parametrize("cls", ALL)
def test_iterators_yield_in_order_and_stay_exhausted(cls):
    values = [qel.UInt8_(v) for v in (3, 1, 2)]
    it = cls(values)._iter_for_patching_()
    want = {qel.Array4_: "IteratorArray4", qel.Array5_: "IteratorArray5"}.get(cls, "IteratorArray1")
    assert type(it).__name__ == want
    assert [int(it._next_for_patching_()) for _ in range(3)] == [3, 1, 2]
    for _ in range(2):
        with pytest.raises(StopIteration, match="^End of iterator$"):
            it._next_for_patching_()


def test_iterator_classes():
    for cls in (qel.IteratorArray1, qel.IteratorArray4, qel.IteratorArray5):
        with pytest.raises(TypeError, match=f"^No constructor defined for {cls.__name__}$"):
            cls()
    assert qel.IteratorArray4.__doc__.startswith("Iterator for Array4_ that steps through fixed-size element slots,\n")
    assert qel.IteratorArray5.__doc__.startswith("Offset-list-directed iterator for Array5.\n")


def test_an_iterator_keeps_its_array_readable():
    it = qel.Array5_(["a" * 50, [1, 2]])._iter_for_patching_()
    assert it._next_for_patching_() == "a" * 50 and it._next_for_patching_() == [1, 2]


def test_array5_reads_by_offsets_not_storage_order():
    # Data region: b at 0, a at 2; offsets 2 then 0.
    data = bytes.fromhex("4f62") + bytes.fromhex("4f61")
    offsets = bytes.fromhex("2a201000000000000100000000" + "4f" + "0200")
    head = bytes.fromhex("2a21") + (14 + len(offsets) + len(data)).to_bytes(6, "little")
    a = qel.Array5_.from_bytes(head + (14 + len(offsets)).to_bytes(6, "little") + offsets + data)
    assert [int(x) for x in (a[0], a[1])] == [0x61, 0x62] and repr(a) == "[97, 98]"
    it = a._iter_for_patching_()
    assert int(it._next_for_patching_()) == 0x61


def test_array5_offset_widths():
    assert qel.Array5_(["a" * 253]).to_bytes()[26:28] == bytes([0, 79])  # 255 data bytes
    assert qel.Array5_(["a" * 254]).to_bytes()[26:28] == bytes([0, 13])  # 256 data bytes


def test_text_forms():
    # 80 bytes stay on one line, 81 do not.
    for cls in ALL:
        line = cls(["x" * 76])
        assert repr(line) == "['" + "x" * 76 + "']"
    for cls in (qel.Array1_, qel.Array2_, qel.Array3_, qel.Array4_):
        assert repr(cls(["x" * 77])) == "[\n  '" + "x" * 77 + "'\n]"
    # The indexed form's repr is one line, however long.
    assert repr(qel.Array5_(["x" * 77])) == "['" + "x" * 77 + "']"
    nested = qel.to_qel_value([qel.Array4_([qel.UInt8_(1)]), qel.Array5_(["a"])])
    assert repr(nested) == "[[1], ['a']]"


def array5_bytes(element_header, stride, slots, data, data_offset=None):
    offsets = bytes([42, 32]) + (14 + len(slots)).to_bytes(6, "little") + stride.to_bytes(4, "little")
    offsets += bytes(element_header) + slots
    start = 14 + len(offsets) if data_offset is None else data_offset
    total = 14 + len(offsets) + len(data)
    return (bytes([42, 33]) + total.to_bytes(6, "little") + start.to_bytes(6, "little") + offsets + data).hex()


FROM_BYTES_REFUSED = [
    # header of another class, sizes that disagree with the bytes given
    (qel.Array3_, "2a200e0000000000000000000000"),
    (qel.Array3_, "2a100c00000000000000000000"),
    (qel.Array3_, "2a100d0000000000000000"),
    # stride 0 with slots, slots that do not fill, an element running past its slot
    (qel.Array3_, "2a100d000000000000000000" "07"),
    (qel.Array3_, "2a100f000000000002000000" "0700" "07"),
    (qel.Array3_, "2a1010000000000004000000" "11056162"),
    # a slot whose filler is not the one block the rule gives
    (qel.Array3_, "2a1010000000000004000000" "07000000"),
    (qel.Array4_, "2a200f000000000000000000004f" "01"),
    (qel.Array4_, "2a200f000000000002000000004f" "01"),
    (qel.Array4_, "2a200f000000000001000000" "0039" "00"),
    # a short string whose length runs past its slot
    (qel.Array4_, "2a20100000000000020000000011" "0561"),
    (qel.Array5_, "2a211c00000000001c00000000002a200e000000000000000000"),
    # an offset past the data region, an element running past the value, offsets of another
    # kind, a data region that starts past the end
    (qel.Array5_, array5_bytes([0, 79], 1, bytes([5]), bytes.fromhex("4f01"))),
    (qel.Array5_, array5_bytes([0, 79], 1, bytes([0]), bytes.fromhex("1105"))),
    (qel.Array5_, array5_bytes([0, 9], 1, bytes([0]), bytes.fromhex("4f01"))),
    (qel.Array5_, array5_bytes([0, 79], 1, bytes([0]), bytes.fromhex("4f01"), data_offset=40)),
    # Array1 and Array2 ask for their exact length too
    (qel.Array1_, "280207"),
    (qel.Array2_, "290100000000000000"),
]


@pytest.mark.parametrize("cls, hexed", FROM_BYTES_REFUSED)
def test_from_bytes_refuses_malformed_values(cls, hexed):
    with pytest.raises(ValueError):
        cls.from_bytes(bytes.fromhex(hexed))


def test_from_bytes_checks_arrays_nested_in_others():
    bad4 = bytes.fromhex("2a20100000000000020000000011" "0561")
    outer = bytes([40, len(bad4)]) + bad4
    with pytest.raises(ValueError):
        qel.Array1_.from_bytes(outer)
    with pytest.raises(TypeError):
        qel.Array3_.from_bytes("2a10")


def test_layout_type_objects_build_every_form():
    assert type(qel.Array3([1, "a"])) is qel.Array3_ and qel.Array3([1, "a"]) == [1, "a"]
    assert qel.Array4(["a", "bc"]).to_bytes() == qel.Array4_(["a", "bc"]).to_bytes()
    assert qel.Array5((1, 2)).to_bytes() == qel.Array5_([1, 2]).to_bytes()
    with pytest.raises(ValueError, match="^Array4 requires all elements"):
        qel.Array4([1, "a"])
    with pytest.raises(ValueError, match=r"^Array5 constructor with String argument requires a valid hash string"):
        qel.Array5("abc")
    with pytest.raises(ValueError, match="^Array3 constructor requires exactly one positional argument or hash keyword"):
        qel.Array3()
