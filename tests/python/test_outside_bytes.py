"""Bytes handed in from outside: every from_bytes and bytes_to_qel_value_ refuse what is not a
well-formed value of their own kind, and what they accept prints, hashes and compares."""
import re

import pytest

import qel

H1 = qel.LayoutTypeHeader1Byte_.from_bytes
H2 = qel.LayoutTypeHeader2Byte_.from_bytes
EMPTY_VALUE_THEN_STRING = bytes.fromhex("060d000000000000") + b"\x12\xff\xff"


@pytest.mark.parametrize("call, message", [
    # A type object with a foreign header, written into an array, would be a value claiming 4 GiB.
    (lambda: H1(b"\x13\x00\x00"), "the bytes do not begin with the header of LayoutTypeHeader1Byte"),
    (lambda: H1(b"\x00\x00\x01"), "the bytes do not begin with the header of LayoutTypeHeader1Byte"),
    (lambda: H1(b"\x2f\x01\x09"), "the bytes do not begin with the header of LayoutTypeHeader1Byte"),
    (lambda: H1(b"\x2f\x00\x04"), "LayoutTypeHeader1Byte names an unknown header code: 4"),
    (lambda: H1(b"\x2f\x00"), "LayoutTypeHeader1Byte claims 3 bytes, received 2"),
    (lambda: H2(b"\x13\x00\x00\x00"), "the bytes do not begin with the header of LayoutTypeHeader2Byte"),
    (lambda: H2(b"\x2f\x01\x46\x17"), "LayoutTypeHeader2Byte names an unknown header code: [70, 23]"),
    # A wrapper whose content is empty: the reader of the content would run past the value.
    (lambda: qel.bytes_to_qel_value_(EMPTY_VALUE_THEN_STRING), "Value content: Qel value is empty"),
    (lambda: qel.Value_.from_bytes(EMPTY_VALUE_THEN_STRING), "Value_.from_bytes expects the bytes of exactly one Value_"),
    (lambda: qel.bytes_to_qel_value_(bytes.fromhex("060d03000000000009010701")),
     "Value content is not exactly one value"),
    (lambda: qel.bytes_to_qel_value_(b"\x2f\x00\x04"), "LayoutTypeHeader1Byte names an unknown header code: 4"),
    (lambda: qel.bytes_to_qel_value_(b"\x08\x02"), "Bool payload byte must be 0 or 1, received 2"),
    # The type algebra classes take only their own layout, and types inside it.
    (lambda: qel.ComplementType_.from_bytes(bytes.fromhex("50db162f014608")),
     "the bytes do not begin with the header of ComplementType"),
    (lambda: qel.ComplementType_.from_bytes(bytes.fromhex("46040901")), "Int8 is not a type"),
    (lambda: qel.UnionType_.from_bytes(bytes.fromhex("3028020901")), "Int8 is not a type"),
    (lambda: qel.IntersectionType_.from_bytes(bytes.fromhex("31") + qel.Int64.to_bytes()),
     "the members must be an array of types, not LayoutTypeHeader1Byte"),
    (lambda: qel.UnionType_.from_bytes(bytes.fromhex("30280311ffff")), "StringShort claims 257 bytes, received 3"),
    # Nested values are checked as deeply as the outer one.
    (lambda: qel.bytes_to_qel_value_(bytes.fromhex("28020802")), "Bool payload byte must be 0 or 1, received 2"),
    (lambda: qel.bytes_to_qel_value_(bytes.fromhex("060d050000000000") + b"\x28\x03\x11\x01\xc3"),
     "StringShort text is not valid UTF-8"),
    (lambda: qel.Value_.from_bytes(bytes.fromhex("060d03000000000028010a")),
     "Value_.from_bytes: the content is not one complete value"),
])
def test_malformed_bytes_are_refused(call, message):
    with pytest.raises(ValueError, match="^" + re.escape(message) + "$"):
        call()


def test_accepted_values_print_hash_and_compare():
    union = qel.UnionType_([qel.Int64, qel.Bool])
    complement = ~qel.Sequence
    wrapped = qel.Value_(qel.Value_([1, "a", None]))
    for original, cls in [(union, qel.UnionType_), (complement, qel.ComplementType_), (wrapped, qel.Value_),
                          (qel.Int64, qel.LayoutTypeHeader1Byte_), (qel.Sequence, qel.LayoutTypeHeader2Byte_)]:
        again = cls.from_bytes(original.to_bytes())
        assert again == original and hash(again) == hash(original) and repr(again) == repr(original)
        assert repr(qel.bytes_to_qel_value_(original.to_bytes())) == repr(original)
    assert repr(wrapped) == "Value(Value([1, 'a', nil]))"
    assert repr(qel.Value_(qel.to_qel_value([H1(b"\x2f\x00\x13"), H1(b"\x2f\x00\x08")]))) == "Value([StringLong, Bool])"


def test_stored_elsewhere_code_has_no_constructor():
    with pytest.raises(qel.PanicException, match="^Invalid header code$"):
        qel.LayoutTypeHeader1Byte_(255)(1)
