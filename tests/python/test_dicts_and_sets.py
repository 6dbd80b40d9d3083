"""Dict1_, Dict2_, their iterator objects, Set1_ and Set2_ as Python sees them."""
import re

import pytest

import qel


def s(text):
    """A short string value's encoding."""
    b = text.encode()
    return bytes([17, len(b)]) + b


def i32(v):
    return bytes([10]) + v.to_bytes(4, "little", signed=True)


def dict1(*parts):
    payload = b"".join(parts)
    return bytes([36, len(payload)]) + payload


def dict2(*parts):
    payload = b"".join(parts)
    return bytes([37]) + len(payload).to_bytes(8, "little") + payload


def set1(*parts):
    payload = b"".join(parts)
    return bytes([96, len(payload)]) + payload


def set2(*parts):
    payload = b"".join(parts)
    return bytes([97]) + len(payload).to_bytes(8, "little") + payload


def drain(it):
    out = []
    while True:
        try:
            out.append(it._next_for_patching_())
        except StopIteration as stop:
            assert str(stop) == "End of iterator"
            return out


# ---- construction ---------------------------------------------------------------------------

@pytest.mark.parametrize("make, encoding", [
    (lambda: qel.Dict1_({"a": "b"}), bytes([36, 6, 17, 1, 0x61, 17, 1, 0x62])),
    (lambda: qel.Dict1_({}), bytes([36, 0])),
    (lambda: qel.Dict1_([]), bytes([36, 0])),
    (lambda: qel.Dict2_({}), bytes([37]) + bytes(8)),
    # A short result is written again in the long form, the pair region unchanged.
    (lambda: qel.Dict2_({"a": "b"}), dict2(s("a"), s("b"))),
    # Pairs from tuples and lists, in order, equal keys all kept.
    (lambda: qel.Dict1_([("a", 1), ["a", 2]]), dict1(s("a"), i32(1), s("a"), i32(2))),
    (lambda: qel.Dict1_(iter([("k", None)])), dict1(s("k"), bytes([7, 0]))),
    # Keys and values of any kind, nested containers included.
    (lambda: qel.Dict1_({1: [True]}), dict1(i32(1), bytes([40, 2, 8, 1]))),
    # The layout type object hands over to the class.
    (lambda: qel.Dict2({"a": "b"}), dict2(s("a"), s("b"))),
])
def test_constructors_write_the_contiguous_forms(make, encoding):
    d = make()
    assert d.to_bytes() == encoding
    assert d.size() == len(encoding)
    assert type(d).__name__ == ("Dict1_" if encoding[0] == 36 else "Dict2_")


def test_dict_subclasses_convert_like_dicts():
    class MyDict(dict):
        pass

    assert qel.to_qel_value(MyDict(a=1)).to_bytes() == qel.Dict1_({"a": 1}).to_bytes()
    assert qel.to_qel_value({"k": {"a": 1}}).to_bytes() == dict1(s("k"), dict1(s("a"), i32(1)))


def failing_iteration():
    yield ("a", 1)
    raise RuntimeError("boom")


@pytest.mark.parametrize("arg, message", [
    ([("a", 1, 2)], "Expected tuples with 2 elements"),
    ([["a"]], "Expected lists with 2 elements"),
    (["ab"], "Expected an iterable with 2 elements"),
    (5, "In Dict1_ constructor: Expected a dictionary or iterable"),
    (failing_iteration(), "Invalid iterable item: boom"),
    ({"a": 2**200}, "TypeError: 'int' object is not iterable"),
    ([("a", 2**200)], "TypeError: 'int' object is not iterable"),
])
def test_constructor_refusals(arg, message):
    with pytest.raises(ValueError) as info:
        qel.Dict1_(arg)
    assert str(info.value) == message


def test_dict1_refuses_a_payload_of_256_bytes_that_dict2_takes():
    big = {"k": "x" * 300}
    with pytest.raises(ValueError, match="^In Dict1 Python constructor: the value was too large for Dict1$"):
        qel.Dict1_(big)
    d = qel.Dict2_(big)
    assert d.to_bytes()[0] == 37 and d["k"] == "x" * 300
    # The boundary: 255 payload bytes are short, 256 long.
    fits = {"k": "x" * (255 - 5)}
    assert qel.Dict1_(fits).size() == 257
    with pytest.raises(ValueError):
        qel.Dict1_({"k": "x" * (256 - 5)})


# ---- lookups ----------------------------------------------------------------------------------

def test_subscript_matches_keys_by_meaning_and_finds_the_first():
    d = qel.Dict1_([("a", 1), ("a", 2), (1, "one")])
    assert len(d) == 3
    assert d["a"] == 1
    assert d[qel.StringLong_("a")] == 1
    # A stored 8-bit integer key is found by a 32-bit and by a 64-bit probe.
    d8 = qel.Dict1_.from_bytes(dict1(bytes([79, 1]), s("v")))
    assert d8[1] == "v" and d8[qel.Int64_(1)] == "v"
    assert qel.Dict1_({"a": 1})[qel.StringLong_("a")] == 1


def test_subscript_failures():
    with pytest.raises(KeyError) as info:
        qel.Dict1_({"a": 1})["zz"]
    assert info.value.args == ("Key 'zz' not found",)
    with pytest.raises(KeyError) as info:
        qel.Dict2_({"a": 1})[[1, "b"]]
    assert info.value.args == ("Key [1, 'b'] not found",)  # the key's own repr
    with pytest.raises(ValueError, match="^TypeError: 'object' object is not iterable$"):
        qel.Dict1_({"a": 1})[object()]


def test_attribute_access_falls_back_to_string_keys():
    d = qel.Dict1_({"color": "red", "keys": 1})
    assert d.color == "red"
    assert callable(d.keys)  # an attribute comes before a key
    with pytest.raises(KeyError) as info:
        qel.Dict1_({}).items
    assert info.value.args == ("items",)
    assert isinstance(info.value, AttributeError)
    # The interpreter's attribute protocol answers instead of failing.
    assert hasattr(d, "x") is False
    assert getattr(d, "x", 7) == 7
    assert getattr(qel.Dict2_({"x": 3}), "x", 7) == 3


# ---- iterators --------------------------------------------------------------------------------

def test_iterators_walk_pairs_in_stored_order():
    d = qel.Dict1_([("a", 1), ("b", 2), ("a", 3)])
    assert drain(d.keys()) == ["a", "b", "a"]
    assert drain(d.values()) == [1, 2, 3]
    items = drain(qel.Dict2_({"a": 1, "b": None})._items_for_monkey_patching_())
    assert [(type(k).__name__, k, type(v).__name__) for k, v in items] == [("StringShort_", "a", "Int32_"),
                                                                           ("StringShort_", "b", "Nil_")]
    assert drain(qel.Dict1_({}).keys()) == []


def test_an_iterator_keeps_the_bytes_it_walks():
    it = qel.Dict2_({"a": 1, "b": "x" * 20})._items_for_monkey_patching_()  # the dict object is dropped
    reuse = [qel.Dict2_({"y" * 20: i}) for i in range(50)]  # blocks given back would be taken again
    assert [(k, v) for k, v in drain(it)] == [("a", 1), ("b", "x" * 20)]
    assert len(reuse) == 50


def test_the_end_is_final():
    it = qel.Dict1_({"a": 1}).values()
    assert drain(it) == [1]
    for _ in range(2):
        with pytest.raises(StopIteration, match="^End of iterator$"):
            it._next_for_patching_()


def test_keys_to_set_takes_the_remaining_keys():
    it = qel.Dict1_({"a": 1, "b": 2}).keys()
    assert it._next_for_patching_() == "a"
    remaining = it.to_set()
    assert type(remaining).__name__ == "Set1_"
    assert remaining.to_bytes() == bytes([96, 3, 17, 1, 0x62])
    with pytest.raises(StopIteration, match="^End of iterator$"):
        it._next_for_patching_()
    assert qel.Dict1_({}).keys().to_set().to_bytes() == bytes([96, 0])
    # Duplicates are kept.
    assert qel.Dict1_([("a", 1), ("a", 2)]).keys().to_set().to_bytes() == set1(s("a"), s("a"))


def test_keys_info_names_the_three_addresses():
    it = qel.Dict1_({"a": 1}).keys()
    m = re.fullmatch(r"👉 IteratorKeysDict1: dict_start_ptr: (\d+)  current_data_ptr: (\d+)  max_ptr: (\d+)",
                     it.info())
    start, cursor, end = map(int, m.groups())
    assert cursor == start + 2 and end == start + 2 + 8
    it._next_for_patching_()
    assert it.info().endswith(f"current_data_ptr: {end}  max_ptr: {end}")


@pytest.mark.parametrize("name", ["IteratorKeysDict1", "IteratorValuesDict1", "IteratorItemsDict1",
                                  "Set1_", "Set2_"])
def test_classes_without_constructor(name):
    with pytest.raises(TypeError, match=f"^No constructor defined for {name}$"):
        getattr(qel, name)()


# ---- text, hash, equality ---------------------------------------------------------------------

@pytest.mark.parametrize("value, text", [
    (qel.Dict1_({}), "{}"),
    (qel.Dict2_({"a": [1, 2], "b": {"c": None}}), "{'a': [1, 2], 'b': {'c': nil}}"),
    (qel.Dict1_({"k": "x" * 71}), "{'k': '" + "x" * 71 + "'}"),  # 80 bytes: one line
    (qel.Dict1_({"k": "x" * 72}), "{\n  'k': '" + "x" * 72 + "'\n}"),
    (qel.to_qel_value(set()), "set()"),
    (qel.to_qel_value({"x" * 76}), "{'" + "x" * 76 + "'}"),  # 80 bytes: one line
    (qel.to_qel_value({"x" * 77}), "{\n  '" + "x" * 77 + "'\n}"),
    # One element spanning lines puts every element on its own line.
    (qel.to_qel_value({("x" * 40, "y" * 40)}),
     "{\n  [\n    '" + "x" * 40 + "',\n    '" + "y" * 40 + "'\n  ]\n}"),
])
def test_text_forms(value, text):
    assert repr(value) == text


def test_equality_is_by_meaning_and_the_hash_by_encoding():
    d1 = qel.Dict1_({"a": 1, "b": 2})
    d2 = qel.Dict2_({"b": 2, "a": 1})
    assert d1 == {"b": 2, "a": 1} and d1 == d2 and not (d1 != d2)
    assert d1 != {"a": 1} and not (d1 == {"a": 1})
    assert hash(d1) != hash(d2)
    again = qel.Dict1_.from_bytes(d1.to_bytes())
    assert again == d1 and hash(again) == hash(d1)

    small = qel.to_qel_value({1, 2})
    large = qel.Set2_.from_bytes(set2(small.to_bytes()[2:]))
    assert small == large and large == {2, 1} and not (small != large)
    assert hash(small) != hash(large)
    assert small != {1, 3} and len(small) == 2 and len(large) == 2


def test_sets_iterate_their_elements_in_stored_order():
    for value in [qel.Set1_.from_bytes(set1(s("b"), bytes([1]), i32(1), s("b"))),
                  qel.Set2_.from_bytes(set2(s("b"), i32(1), bytes([2, 3, 0]), s("b")))]:
        it = value._iter_for_patching_()
        assert type(it).__name__ == "IteratorArray1"
        assert drain(it) == ["b", 1, "b"]  # duplicates as stored
    assert drain(qel.to_qel_value(set())._iter_for_patching_()) == []


@pytest.mark.parametrize("value", [qel.Dict1_({}), qel.Dict2_({}), qel.to_qel_value(set()),
                                   qel.Set2_.from_bytes(set2())])
def test_comparisons_that_have_no_answer(value):
    with pytest.raises(ValueError, match="^TypeError: 'object' object is not iterable$"):
        value == object()
    with pytest.raises(ValueError, match="^TypeError: 'object' object is not iterable$"):
        value != object()
    with pytest.raises(TypeError):
        value < value


# ---- bytes from outside -----------------------------------------------------------------------

def test_filler_blocks_are_skipped_but_counted_in_size_and_hash():
    plain = dict1(s("a"), i32(1))
    spaced = dict1(bytes([2, 2]), bytes([1]), s("a"), i32(1), bytes([1]))
    a, b = qel.Dict1_.from_bytes(plain), qel.Dict1_.from_bytes(spaced)
    assert a == b and len(b) == 1 and b["a"] == 1 and drain(b.keys()) == ["a"]
    assert b.size() == len(spaced) and hash(a) != hash(b)
    only_space = qel.Set1_.from_bytes(set1(bytes([2, 5, 0, 0, 0])))
    assert len(only_space) == 0 and repr(only_space) == "set()"


@pytest.mark.parametrize("cls, data, message", [
    (qel.Dict1_, set1(), "the bytes do not begin with the header of Dict1"),
    (qel.Dict2_, dict1(), "the bytes do not begin with the header of Dict2"),
    (qel.Set2_, set1(), "the bytes do not begin with the header of Set2"),
    (qel.Dict1_, dict1() + b"\x00", "Dict1 claims 2 bytes, received 3"),
    (qel.Set1_, set1(s("a")) + b"\x00", "Set1 claims 5 bytes, received 6"),
    (qel.Dict1_, bytes([36, 9]) + s("a"), "Dict1 claims 11 bytes, received 5"),
    (qel.Dict2_, bytes([37, 1]), "Dict2 requires at least 9 bytes, received 2"),
    (qel.Dict1_, dict1(s("a"), bytes([19]) + (2**40).to_bytes(8, "little")),
     "StringLong claims 1099511627785 bytes, received 9"),
    (qel.Dict1_, dict1(s("a")), "a dict key is not followed by its value"),
    (qel.Dict2_, dict2(s("a"), i32(1), s("b")), "a dict key is not followed by its value"),
    (qel.Dict1_, dict1(s("a"), bytes([1]), i32(1)), "a dict key is not followed by its value"),
    (qel.Set1_, set1(bytes([2, 1])), "invalid SpaceU8 block size: 1"),
    # A dict nested in a set is held to the same rule.
    (qel.Set1_, set1(dict1(s("a"))), "a dict key is not followed by its value"),
])
def test_from_bytes_refuses_malformed_input(cls, data, message):
    with pytest.raises(ValueError) as info:
        cls.from_bytes(data)
    assert str(info.value) == message


def test_from_bytes_round_trips():
    for value in [qel.Dict1_({"a": [1, {"b": 2}]}), qel.Dict2_({"k": "x" * 300}), qel.to_qel_value({1, "a"})]:
        again = type(value).from_bytes(value.to_bytes())
        assert again.to_bytes() == value.to_bytes() and again == value
