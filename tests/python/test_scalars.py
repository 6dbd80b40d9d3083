import math
import struct

import pytest

import qel
from test_strings_and_bytes import value_hash

INTEGER_CLASSES = [qel.Int8_, qel.Int32_, qel.Int64_, qel.Int128_, qel.UInt64_, qel.UInt8_, qel.UInt32_]
INLINE = [  # class, a value, its encoding
    (qel.Nil_, None, b"\x07\x00"),
    (qel.Bool_, True, b"\x08\x01"),
    (qel.UInt8_, 7, b"O\x07"),
    (qel.UInt32_, 7, bytes.fromhex("0d07000000")),
    (qel.Int8_, -1, b"\x09\xff"),
    (qel.Int32_, 5, bytes.fromhex("0a05000000")),
    (qel.Int64_, -2, bytes.fromhex("0bfeffffffffffffff")),
    (qel.Int128_, 1, b"\x0c\x01" + bytes(15)),
    (qel.UInt64_, 2**64 - 1, b"\x0e" + b"\xff" * 8),
    (qel.Float32_, 1.5, b"\x0f" + struct.pack("<f", 1.5)),
    (qel.Float64_, 1.5, bytes.fromhex("10000000000000f83f")),
    (qel.CivilTime_, "07:08:09", bytes([80, 7, 8, 9])),
]


def make(cls, x):
    return cls() if issubclass(cls, qel.Nil_) else cls(x)


@pytest.mark.parametrize("cls, x, encoding", INLINE)
def test_common_protocol_of_the_inline_classes(cls, x, encoding):
    v = make(cls, x)
    assert type(v) is cls
    assert v.to_bytes() == encoding and v.size() == len(encoding)
    assert hash(v) == value_hash(encoding)
    # from_bytes takes the first N bytes, on the class or on an object, by position or keyword.
    again = cls.from_bytes(encoding + b"\x99")
    assert type(again) is cls and again.to_bytes() == encoding
    assert v.from_bytes(x=encoding).to_bytes() == encoding
    assert repr(again) == repr(v)
    assert cls.size.__text_signature__ == "($self)" and cls.from_bytes.__text_signature__ == "(x)"

    class Sub(cls):
        pass

    assert type(make(Sub, x)) is Sub


def test_documented_hashes():
    assert hash(qel.Int32_(5)) == 6053385161663962081
    assert hash(qel.Int64_(5)) == -2414800216468783759
    assert hash(qel.Int8_(0)) == -7024138123608885773
    assert hash(qel.Nil_()) == 1168733996375551978
    assert hash(qel.Float64_(0.0)) == -8185339140769880271
    assert hash(qel.Float64_(-0.0)) == -1583340643047229178
    assert hash(qel.Float64_(1.5)) == 3994247086145393462


# Fault mended: from_bytes refuses what is not one complete value of the class.
@pytest.mark.parametrize("cls, data", [
    (qel.Int32_, b"\x0a\x05"), (qel.Int32_, b""), (qel.UInt8_, b"O"), (qel.Float64_, b"\x10" + bytes(7)),
    (qel.CivilTime_, bytes([80, 9, 5])), (qel.Nil_, b"\x07"),
    (qel.Bool_, b"\x08\x02"), (qel.Bool_, b"\x08\xff"),
    (qel.UInt8_, b"\x00\x07"), (qel.Int32_, bytes.fromhex("0b0500000000000000")),
])
def test_from_bytes_refuses_incomplete_or_foreign_encodings(cls, data):
    with pytest.raises(ValueError):
        cls.from_bytes(data)


def test_from_bytes_wants_bytes():
    for cls in (qel.Int32_, qel.Bool_, qel.CivilTime_):
        with pytest.raises(TypeError, match="x"):
            cls.from_bytes(bytearray(b"\x0a\x05\x00\x00\x00"))


@pytest.mark.parametrize("cls, x, expected", [
    (qel.UInt8_, 255, 255), (qel.UInt8_, 2.9, 2), (qel.UInt8_, float("nan"), 0), (qel.UInt8_, True, 1),
    (qel.UInt8_, -0.0, 0), (qel.UInt8_, "+7", 7), (qel.UInt8_, "007", 7),
    (qel.UInt32_, 4294967295, 4294967295), (qel.UInt32_, float("nan"), 0),
    (qel.Int32_, True, 1), (qel.Int32_, "+5", 5), (qel.Int32_, "-0", 0), (qel.Int32_, -2**31, -2**31),
    (qel.Int8_, 3.9, 3), (qel.Int8_, -3.9, -3), (qel.Int8_, -128.0, -128),
    (qel.Int64_, -2**63, -2**63), (qel.Int64_, "-9223372036854775808", -2**63),
    (qel.Int128_, 2**100, 2**100), (qel.Int128_, -2**127, -2**127), (qel.Int128_, -2.0**127, -2**127),
    (qel.UInt64_, -0.0, 0), (qel.UInt64_, 2**64 - 1, 2**64 - 1), (qel.UInt64_, "+18446744073709551615", 2**64 - 1),
])
def test_integer_constructors(cls, x, expected):
    v = cls(x)
    assert v.__index__() == expected and repr(v) == str(expected) == str(v)
    assert float(v) == float(expected)


def test_integer_constructors_go_through_index_then_float():
    assert qel.Int64_(qel.Int32_(7)).__index__() == 7
    assert qel.Int8_(qel.Float64_(2.5)).__index__() == 2
    assert qel.UInt8_(qel.Float32_(3.5)).__index__() == 3
    assert qel.UInt8_(x=qel.UInt8_(9)).__index__() == 9
    assert [10, 20, 30][qel.UInt8_(1)] == 20
    assert float(qel.UInt64_(2**64 - 1)) == 1.8446744073709552e19
    assert float(qel.Int128_(2**100 + 1)) == 2.0**100


@pytest.mark.parametrize("cls, x, message", [
    (qel.UInt8_, 256, "Float value out of range for u8: 256"),
    (qel.UInt8_, -1, "Float value out of range for u8: -1"),
    (qel.UInt8_, 255.5, "Float value out of range for u8: 255.5"),
    (qel.UInt8_, qel.UInt32_(300), "Float value out of range for u8: 300"),
    (qel.UInt8_, "-0", "invalid digit found in string"),
    (qel.UInt8_, "7.0", "invalid digit found in string"),
    (qel.UInt8_, " 7", "invalid digit found in string"),
    (qel.UInt8_, "", "cannot parse integer from empty string"),
    (qel.UInt8_, "300", "number too large to fit in target type"),
    (qel.UInt8_, None, "Invalid input type in UInt8_ Py constructor. Must be u8, f64, or str"),
    (qel.UInt32_, 4294967296, "Float value out of range for u32: 4294967296"),
    (qel.UInt32_, None, "Invalid input type in UInt32_ Py constructor. Must be u32, f64, or str"),
    (qel.UInt32_, 10**400, "Invalid input type in UInt32_ Py constructor. Must be u32, f64, or str"),
    (qel.Int8_, 127.5, "Float value out of range for i8: 127.5"),
    (qel.Int8_, 200, "Float value out of range for i8: 200"),
    (qel.Int8_, "200", "number too large to fit in target type"),
    (qel.Int32_, 2**31, "Integer value out of range for i32: 2147483648"),
    (qel.Int32_, "2147483648", "String value out of range for i32: 2147483648"),
    (qel.Int32_, "99999999999999999999", "number too large to fit in target type"),
    (qel.Int32_, "-99999999999999999999", "number too small to fit in target type"),
    (qel.Int32_, 2**63, "Float value out of range for i32: 9223372036854776000"),
    (qel.Int32_, "1_000", "invalid digit found in string"),
    (qel.Int32_, "-", "invalid digit found in string"),
    (qel.Int32_, 10**400, "Invalid input type in Int32_ Py constructor. Must be i32, f64, or str"),
    (qel.Int32_, b"5", "Invalid input type in Int32_ Py constructor. Must be i32, f64, or str"),
    (qel.Int32_, float("inf"), "Float value out of range for i32: inf"),
    (qel.Int32_, float("-inf"), "Float value out of range for i32: -inf"),
    (qel.Int64_, 2**64, "Float value out of range for i64: 18446744073709552000"),
    (qel.UInt64_, -1, "Float value out of range for u64: -1"),
    (qel.UInt64_, -0.5, "Float value out of range for u64: -0.5"),
    (qel.UInt64_, "-1", "invalid digit found in string"),
    (qel.UInt64_, 2**65, "Float value out of range for u64: 36893488147419103000"),
    # NaN and the doubles one past the largest payload value are refused, not saturated.
    (qel.Int64_, 2.0**63, "Float value out of range for i64: 9223372036854776000"),
    (qel.UInt64_, 2.0**64, "Float value out of range for u64: 18446744073709552000"),
    (qel.Int128_, 2.0**127, "Float value out of range for i128: 170141183460469230000000000000000000000"),
    (qel.Int8_, float("nan"), "Float value out of range for i8: NaN"),
    (qel.Int64_, float("nan"), "Float value out of range for i64: NaN"),
    (qel.UInt64_, float("nan"), "Float value out of range for u64: NaN"),
])
def test_integer_constructor_refusals(cls, x, message):
    with pytest.raises(ValueError) as e:
        cls(x)
    assert str(e.value) == message


def test_float64_constructor_and_text():
    def bits(v):
        return v.to_bytes()[1:]

    assert repr(qel.Float64_(1)) == "1.0" and float(qel.Float64_(True)) == 1.0
    assert float(qel.Float64_(qel.Int32_(7))) == 7.0
    assert float(qel.Float64_("1e400")) == math.inf
    neg_zero = qel.Float64_("-1e-400")
    assert repr(neg_zero) == "-0.0" and bits(neg_zero) == bits(qel.Float64_(-0.0))
    assert float(qel.Float64_(".5")) == 0.5 and float(qel.Float64_("1.")) == 1.0
    assert float(qel.Float64_("INFINITY")) == math.inf
    assert bits(qel.Float64_("-nan"))[-1] & 0x80 and math.isnan(float(qel.Float64_("-nan")))
    for text in (" 1.5", "1_000.0", "0x10", ".", "e5", "nan(12)", "+-1"):
        with pytest.raises(ValueError, match="^invalid float literal$"):
            qel.Float64_(text)
    with pytest.raises(ValueError, match="^cannot parse float from empty string$"):
        qel.Float64_("")
    for x in (10**400, None, b"1.5"):
        with pytest.raises(ValueError, match=r"^Invalid input type in Float64_ Py constructor\. Must be f64, f64, or str$"):
            qel.Float64_(x)
    texts = {1.5: "1.5", -2.5: "-2.5", 0.1: "0.1", 1e-7: "0.0000001", 123456789.125: "123456789.125",
             2.0: "2.0", 100.0: "100.0", -0.0: "-0.0", 1e16: "10000000000000000.0",
             1e23: "99999999999999991611392.0", math.inf: "inf", -math.inf: "-inf", math.nan: "NaN"}
    for x, text in texts.items():
        assert repr(qel.Float64_(x)) == text == str(qel.Float64_(x))
    payload_nan = struct.unpack("<d", struct.pack("<Q", 0xFFF8000000000123))[0]
    assert struct.pack("<d", float(qel.Float64_(payload_nan))) == struct.pack("<d", payload_nan)
    with pytest.raises(TypeError):
        [1][qel.Float64_(0.0)]
    assert qel.Float64_(0.1 + 0.2) == 0.3 and qel.Int32_(1) == 1.0 and qel.Int8_(5) == qel.Int64_(5)
    with pytest.raises(ValueError):
        qel.Int32_(5) == object()


def test_float32():
    assert repr(qel.Float32_(2.0)) == "2.0"
    for x, text in {2.5: "2.5", -0.0: "-0.0", 0.1: "0.1", 1e10: "10000000000.0", math.nan: "NaN",
                    math.inf: "inf", 16777216.0: "16777216.0"}.items():
        assert repr(qel.Float32_(x)) == text
    assert repr(qel.Float32_(3.4028234663852886e38)) == "340282346638528859811704183484516925440.0"
    assert repr(qel.Float32_(1e-45)) == "0." + "0" * 44 + "1"
    assert float(qel.Float32_(1e300)) == math.inf and float(qel.Float32_("-inf")) == -math.inf
    assert float(qel.Float32_("1e39")) == math.inf and float(qel.Float32_("+1")) == 1.0
    assert float(qel.Float32_(0.1)) == struct.unpack("<f", struct.pack("<f", 0.1))[0] != 0.1
    with pytest.raises(ValueError, match="^cannot parse float from empty string$"):
        qel.Float32_("")
    with pytest.raises(ValueError, match="^invalid float literal$"):
        qel.Float32_("1,5")
    with pytest.raises(ValueError, match=r"^Invalid input type in Float32_ Py constructor\. Must be f32, f64, or str$"):
        qel.Float32_(None)
    # Equality by encoding, with its own kind only.
    assert qel.Float32_(0.0) != qel.Float32_(-0.0)
    assert qel.Float32_(math.nan) == qel.Float32_(math.nan)
    assert qel.Float32_(1.5) != 1.5 and not (qel.Float32_(1.5) == 1.5)
    with pytest.raises(TypeError):
        qel.Float32_(1.0) < qel.Float32_(2.0)
    with pytest.raises(TypeError):
        [1][qel.Float32_(0.0)]
    with pytest.raises(TypeError):
        qel.Float32_(1.0) + 1


def test_bool():
    t, f = qel.Bool_(True), qel.Bool_(x=False)
    assert t.to_bytes() == b"\x08\x01" and f.to_bytes() == b"\x08\x00"
    assert repr(t) == "True" and repr(f) == "False"
    assert bool(t) and not bool(f)
    assert t.to_native() is True and f.to_native() is False
    assert qel.Bool_(t).to_bytes() == t.to_bytes()
    for x in (1, 0, None, "True"):
        with pytest.raises(ValueError, match="^Expected a bool object$"):
            qel.Bool_(x)
    with pytest.raises(qel.PanicException, match='^Error converting to Bool: ".*"$'):
        qel.Bool_(object())
    assert t == True and t != False and t == qel.Bool_(True)
    with pytest.raises(qel.PanicException):
        t == object()


def test_nil():
    n = qel.Nil_()
    assert repr(n) == "nil" == str(n) and not bool(n)
    assert n == qel.Nil_() and not (n != qel.Nil_())
    assert (n == None) is False
    with pytest.raises(TypeError):
        n < qel.Nil_()
    with pytest.raises(TypeError):
        qel.Nil_(1)
    assert qel.Nil_.__text_signature__ == "()"


def test_unsigned_equality_by_meaning():
    assert qel.UInt8_(5) == 5 and qel.UInt32_(5) == qel.Int64_(5) and qel.UInt8_(5) != 6
    with pytest.raises(qel.PanicException):
        qel.UInt8_(5) == object()


def test_civil_time():
    t = qel.CivilTime_("9:5")
    assert repr(t) == "CivilTime('09:05:00')" and str(t) == "09:05:00"
    assert t.to_bytes() == bytes([80, 9, 5, 0]) and t.size() == 4
    u = qel.CivilTime_(time_str="07:08:09")
    assert (u.hour(), u.minute(), u.second()) == (7, 8, 9)
    assert qel.CivilTime_("10:00") > qel.CivilTime_("09:59:59")
    assert qel.CivilTime_("09:59:59") <= qel.CivilTime_("09:59:59") < qel.CivilTime_("10:00")
    assert qel.CivilTime_("10:00") == qel.CivilTime_("10:00:00") and t != u
    assert (t == "09:05:00") is False
    with pytest.raises(TypeError):
        t < "10:00"
    for text, message in [("24:00", "Invalid time values"), ("256:00", "Invalid hour"), ("09:", "Invalid minute"),
                          ("09", "Invalid time format. Use either 'HH:MM' or 'HH:MM:SS'")]:
        with pytest.raises(ValueError) as e:
            qel.CivilTime_(text)
        assert str(e.value) == message
    with pytest.raises(TypeError, match="time_str"):
        qel.CivilTime_(905)
    assert repr(qel.CivilTime_.from_components(23, 59, second=59)) == "CivilTime('23:59:59')"
    with pytest.raises(ValueError, match="^Invalid time values$"):
        qel.CivilTime_.from_components(24, 0, 0)
    for bad in (300, -1):
        with pytest.raises(OverflowError):
            qel.CivilTime_.from_components(bad, 0, 0)
    with pytest.raises(TypeError, match="hour"):
        qel.CivilTime_.from_components("1", 0, 0)
    assert qel.CivilTime_.__text_signature__ == "(time_str)"


def test_values_come_back_as_their_classes():
    assert type(qel.to_qel_value(None)) is qel.Nil_
    assert type(qel.to_qel_value(True)) is qel.Bool_
    assert type(qel.to_qel_value(5)) is qel.Int32_ and type(qel.to_qel_value(2**40)) is qel.Int64_
    assert type(qel.to_qel_value(2**100)) is qel.Int128_ and type(qel.to_qel_value(1.5)) is qel.Float64_


def test_operators_left_to_the_arithmetic_are_absent():
    with pytest.raises(TypeError):
        qel.CivilTime_("10:00") + 1
    with pytest.raises(TypeError):
        -qel.Int32_(1)
