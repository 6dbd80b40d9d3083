"""Decimals, time values, complex numbers, dates and the Fourier transform as Python sees them."""
import math
import struct

import pytest

import _qel_binding_probe as probe
import qel
from test_strings_and_bytes import value_hash

D = qel.Decimal_


# ---- Decimal_ ----------------------------------------------------------------------------


def test_decimal_protocol():
    d = D("  -12.50  ")
    assert repr(d) == "Decimal('-12.50')"
    assert d.to_bytes() == bytes.fromhex("5c020a1efbffff") and d.size() == 7
    assert hash(d) == value_hash(d.to_bytes())
    assert D(decimal_str="1").to_bytes() == bytes.fromhex("5c000a01000000")
    assert D.__text_signature__ == "(decimal_str)"
    # A coefficient beyond 64 bits takes the Int128 form.
    assert D("1" + "0" * 30).size() == 19
    again = D.from_bytes(d.to_bytes() + b"\x99")
    assert type(again) is D and again == d and again.to_bytes() == d.to_bytes()

    class Sub(D):
        pass

    assert type(Sub("1.5")) is Sub and Sub("1.5") == D("1.5")


def test_decimal_constructor_refusals():
    for text, message in [("", "Empty decimal string"), ("1..2", "Invalid decimal format: multiple decimal points"),
                          ("-", "Invalid decimal format: missing digits"),
                          (" 1e5", "Invalid decimal format: ' 1e5'"), ("0." + "0" * 256, "Decimal shift exceeds u8 range"),
                          (str(2**127), "Decimal coefficient overflow")]:
        with pytest.raises(ValueError) as e:
            D(text)
        assert str(e.value) == message
    with pytest.raises(TypeError, match="decimal_str"):
        D(5)
    # from_bytes refuses a decimal whose coefficient is no integer (every reader trusts it).
    with pytest.raises(ValueError):
        D.from_bytes(bytes([92, 0, 16]) + bytes(8))


def test_decimal_equality_by_encoding_and_no_order():
    assert D("1.5") == D("1.5") and D("1.0") != D("1.00")
    assert D("1") != 1 and not (D("1") == 1)
    with pytest.raises(TypeError):
        D("1") < D("2")


@pytest.mark.parametrize("expression, expected", [
    (lambda: 2 + D("1.5"), "Decimal('3.5')"),
    (lambda: D("1.5") + 2, "Decimal('3.5')"),
    (lambda: D("12.50") + qel.UInt8_(3), "Decimal('15.50')"),
    (lambda: D("1") / 3, "Decimal('0.3333333333333333333333333333')"),
    (lambda: 1 / D("2.5"), "Decimal('0.4')"),
    (lambda: D("1.5") * 2, "Decimal('3.0')"),
    (lambda: 3 * D("1.5"), "Decimal('4.5')"),
    (lambda: D("5") - 7, "Decimal('-2')"),
    (lambda: 7 - D("5.5"), "Decimal('1.5')"),          # written order kept
    (lambda: 7 % D("2.5"), "Decimal('2.0')"),
    (lambda: D("7.5") % 2, "Decimal('1.5')"),
    (lambda: -7 // D("2.5"), "Decimal('-2')"),
    (lambda: D("-7.5") // 2, "Decimal('-3')"),
    (lambda: D("1.5") ** 2, "Decimal('2.25')"),
    (lambda: pow(D("1.5"), 2), "Decimal('2.25')"),
    (lambda: 2 ** D("3"), "Decimal('8')"),
    (lambda: D("2") ** -1, "Decimal('0.5')"),
    (lambda: D("1") + 2**100, "Decimal('1267650600228229401496703205377')"),
])
def test_decimal_operators(expression, expected):
    result = expression()
    assert type(result) is D and repr(result) == expected


@pytest.mark.parametrize("expression, message", [
    (lambda: D("1") + D("1"), "Decimal addition currently only supports integers"),
    (lambda: D("1") + True, "Decimal addition currently only supports integers"),
    (lambda: 1.5 * D("1"), "Decimal multiplication currently only supports integers"),
    (lambda: D("1") - 1.0, "Decimal subtraction currently only supports integers"),
    (lambda: D("1") % qel.Float32_(1), "Decimal modulo currently only supports integers"),
    (lambda: "a" / D("1"), "Decimal division currently only supports integers"),
    (lambda: D("1") // D("1"), "Decimal floor division currently only supports integers"),
    (lambda: D("2") ** D("2"), "Decimal power currently only supports integer exponents"),
    (lambda: D("1") / 0, "Division by zero"),
    (lambda: 7 % D("0"), "Modulo by zero"),
    (lambda: D("0") ** 0, "Invalid operation: zero to the power of zero"),
    (lambda: D(str(2**126)) * 4, "Decimal multiplication overflow"),
])
def test_decimal_operator_errors(expression, message):
    with pytest.raises(ValueError) as e:
        expression()
    assert str(e.value) == message


def test_decimal_operand_without_value_form():
    with pytest.raises(ValueError):
        D("1") + object()


# ---- Time_ -------------------------------------------------------------------------------


def test_time_from_unix_timestamp():
    t = qel.Time_.from_unix_timestamp(1483228800)
    assert t.to_underlying_i64() == 148322880000000000
    assert repr(t) == "Time('2017-01-01 08:00:00 +0800')"
    assert t.to_bytes() == bytes([67]) + (148322880000000000).to_bytes(8, "little")
    assert hash(t) == value_hash(t.to_bytes())
    # The epoch lies before 1972: 28 leap seconds early.
    assert qel.Time_.from_unix_timestamp(0).to_underlying_i64() == -2800000000
    assert qel.Time_.from_unix_timestamp(ts=0.0).to_underlying_i64() == -2800000000
    with pytest.raises(TypeError, match="ts"):
        qel.Time_.from_unix_timestamp("0")
    assert qel.Time_.__text_signature__ == "(datetime_str)"


def test_time_printed_forms_and_order():
    def at(ticks):
        return qel.Time_.from_bytes(bytes([67]) + ticks.to_bytes(8, "little", signed=True))

    assert repr(at(150_000_000)) == "Time('1970-01-01 08:00:01.5 +0800')"
    assert repr(at(-1)) == "Time('1970-01-01 07:59:59.99999999 +0800')"
    assert repr(at(-2**63)).startswith("Time('-0953-") and repr(at(2**63 - 1)).startswith("Time('4892-")
    assert at(-1) < at(0) <= at(0) < at(1) and at(5) >= at(5) > at(-5)
    assert at(3) == at(3) and at(3) != at(4) and at(3) != 3
    with pytest.raises(TypeError):
        at(3) < 4
    with pytest.raises(TypeError):
        at(1) + at(1)


def test_time_text_needs_the_date_time_reader():
    with pytest.raises(TypeError, match="datetime_str"):
        qel.Time_(5)
    # The layout type object hands a text to this class, which reads it as a date-time.
    assert qel.Time_("2017-01-01 08:00:00 +0800").to_underlying_i64() == 148_322_880_000_000_000
    assert qel.Time("2017-01-01 08:00:00 +0800").to_underlying_i64() == 148_322_880_000_000_000


# ---- ComplexFloat64_ ---------------------------------------------------------------------

C = qel.ComplexFloat64_


@pytest.mark.parametrize("make, text, parts", [
    (lambda: C(), "0j", (0.0, 0.0)),
    (lambda: C(None, None), "0j", (0.0, 0.0)),
    (lambda: C(imag=5), "0j", (0.0, 0.0)),            # imag alone is not looked at
    (lambda: C(1, 2), "(1+2j)", (1.0, 2.0)),
    (lambda: C(1 + 2j, 3), "(1+5j)", (1.0, 5.0)),
    (lambda: C(C(1, 2), 3), "(1+5j)", (1.0, 5.0)),
    (lambda: C(2.5), "(2.5+0j)", (2.5, 0.0)),
    (lambda: C(-0.0, 1), "(-0+1j)", (-0.0, 1.0)),
    (lambda: C(0.0, -0.0), "-0j", (0.0, -0.0)),
    (lambda: C(1, -0.0), "(1-0j)", (1.0, -0.0)),
    (lambda: C(1e23, 1), "(100000000000000000000000+1j)", (1e23, 1.0)),
    (lambda: C(math.nan, math.inf), "(nan+infj)", None),
    (lambda: C(real=True, imag=qel.Int32_(2)), "(1+2j)", (1.0, 2.0)),
])
def test_complex_construction_and_text(make, text, parts):
    c = make()
    assert repr(c) == text and str(c) == text
    if parts:
        assert (c.real, c.imag) == parts
        assert math.copysign(1, c.real) == math.copysign(1, parts[0])
        assert math.copysign(1, c.imag) == math.copysign(1, parts[1])
        assert complex(c) == complex(*parts)


def test_complex_protocol():
    c = C(1, 2)
    assert c.to_bytes() == bytes.fromhex("63000000000000f03f0000000000000040") and c.size() == 17
    assert hash(c) == 7017595362090073224 and hash(C()) == -2130535139457334159
    assert C.from_bytes(c.to_bytes() + b"\x00").to_bytes() == c.to_bytes()
    assert C.__text_signature__ == "(real=None, imag=None)"
    assert c == C(1 + 2j) and c == 1 + 2j and C(1) != 1
    for bad in (lambda: C("1"), lambda: C(1, "x")):
        with pytest.raises(TypeError):
            bad()
    with pytest.raises(ValueError):
        c == object()
    assert bool(C())


# ---- Date_ -------------------------------------------------------------------------------


def test_date_construction():
    d = qel.Date_("2024-01-05")
    assert d.to_bytes() == bytes.fromhex("44e8070105") and d.size() == 5
    assert (d.year(), d.month(), d.day()) == (2024, 1, 5)
    assert repr(d) == "Date('2024-01-05')" and str(d) == "2024-01-05"
    assert hash(d) == 8109318671793941798
    assert str(qel.Date_.from_components(5, 3, 7)) == "5-03-07"
    assert str(qel.Date_.from_components(year=-44, month=3, day=15)) == "-44-03-15"
    assert str(qel.Date_.from_components(0, 2, 29)) == "0-02-29"  # year 0 is a leap year
    assert qel.Date_.__text_signature__ == "(date_str)"


@pytest.mark.parametrize("make, error, message", [
    (lambda: qel.Date_("2023-02-29"), ValueError, "Invalid date format"),
    (lambda: qel.Date_("2024/01/05"), ValueError, "Invalid date format"),
    (lambda: qel.Date_(""), ValueError, "Invalid date format"),
    (lambda: qel.Date_("2024-01-05T00:00"), ValueError, "Invalid date format"),
    (lambda: qel.Date_(20240105), TypeError, "date_str"),
    (lambda: qel.Date_.from_components(2023, 2, 29), ValueError, "Invalid date"),
    (lambda: qel.Date_.from_components(2024, 0, 1), ValueError, "Invalid date"),
    (lambda: qel.Date_.from_components(2024, 1, 32), ValueError, "Invalid date"),
    (lambda: qel.Date_.from_components(40000, 1, 1), OverflowError, "out of range"),
    (lambda: qel.Date_.from_components(2024, 256, 1), OverflowError, "out of range"),
    (lambda: qel.Date_.from_components(2024, 1, "1"), TypeError, "day"),
])
def test_date_refusals(make, error, message):
    with pytest.raises(error, match=message):
        make()


def test_date_equality_only():
    d = qel.Date_("2024-01-05")
    assert d == qel.Date_.from_components(2024, 1, 5) and d != qel.Date_("2024-01-06")
    assert (d == "2024-01-05") is False
    with pytest.raises(TypeError):
        d < qel.Date_("2024-01-06")


# ---- The Fourier transform ---------------------------------------------------------------


def complex_elements(encoding):
    header = 2 if encoding[0] == 40 else 9
    payload = encoding[header:]
    assert len(payload) % 17 == 0
    out = []
    for i in range(0, len(payload), 17):
        assert payload[i] == 99
        out.append(complex(*struct.unpack("<dd", payload[i + 1:i + 17])))
    return out


def test_fft_and_its_inverse():
    forward = probe.fourier([1, 2, 3, 4], False)
    assert forward[0] == 40  # up to 15 elements: the short form
    assert complex_elements(forward) == [10, -2 + 2j, -2, -2 - 2j]
    back = complex_elements(probe.fourier(complex_elements(forward), True))
    assert all(abs(b - x) < 1e-12 for b, x in zip(back, [1, 2, 3, 4])) and len(back) == 4
    # Sixteen elements take the long form; mixed kinds are read as their complex values (the
    # probe carries its own copy of the classes, so the elements are plain Python numbers).
    assert probe.fourier(list(range(16)), False)[0] == 41
    mixed = complex_elements(probe.fourier([1, 2.0, 3 + 1j], False))
    expected = [sum(x * complex(math.cos(-2 * math.pi * j * k / 3), math.sin(-2 * math.pi * j * k / 3))
                    for j, x in enumerate([1, 2, 3 + 1j])) for k in range(3)]
    assert all(abs(a - b) < 1e-12 for a, b in zip(mixed, expected))


def test_fft_failures():
    for inverse, name in [(False, "fft"), (True, "ifft")]:
        with pytest.raises(probe.PanicException) as e:
            probe.fourier([], inverse)
        assert str(e.value) == f"{name} requires a non-empty Array"
    with pytest.raises(probe.PanicException,
                       match="^fft expects an Array of Int, Float, or ComplexFloat64 values; received StringShort\\('a'\\)$"):
        probe.fourier(["a"], False)
