import cmath
import math
import struct

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


EXP = op("bd376691366c41c88e99")
LOG = op("5d506449021433b12388")
FERMI_DIRAC = op("571c43200d37d090677f")
FFT = op("53238a6b111a12a62e77")
IFFT = op("9f55867cd9d8e856241d")


def f64(x):
    return b"\x10" + struct.pack("<d", x)


@pytest.mark.parametrize("operation, value, expected", [
    (EXP, 0.0, 1.0),
    (EXP, 1, 2.718281828459045),
    (EXP, qel.Int8_(-1), math.exp(-1)),
    (EXP, 710.0, math.inf),
    (EXP, -800.0, 0.0),
    (EXP, qel.UInt64_(2**64 - 1), math.inf),  # the UInt64 method: no narrowing
    (LOG, 1.0, 0.0),
    (LOG, 0, -math.inf),
    (LOG, qel.UInt32_(10), math.log(10)),
    (LOG, qel.UInt64_(2**64 - 1), 44.3614195558365),  # read as 2^64
    (LOG, qel.Int128_(2**62), math.log(2.0**62)),
])
def test_exp_and_log(operation, value, expected):
    assert b(operation(value)) == f64(expected)


def test_log_of_a_negative_number_is_nan_and_wide_ints_are_narrowed():
    assert math.isnan(float(LOG(-1.0)))
    with pytest.raises(qel.PanicException, match="TryFromIntError"):
        EXP(qel.Int128_(2**70))


@pytest.mark.parametrize("energy, mu, beta, expected", [
    (1.0, 1.0, 3.0, 0.5),
    (-2.5, -2.5, 1e300, 0.5),
    (1.0, 0.0, 1000.0, 0.0),
    (0.0, 1.0, 1000.0, 1.0),
    (2.0, 1.0, 1.0, 1.0 / (math.e + 1.0)),
])
def test_fermi_dirac(energy, mu, beta, expected):
    assert b(FERMI_DIRAC(energy, mu, beta)) == f64(expected)


def test_fermi_dirac_passes_nan_through():
    assert math.isnan(float(FERMI_DIRAC(math.nan, 0.0, 1.0)))


def complexes(array):
    return [complex(array[i]) for i in range(len(array))]


def test_fft_and_ifft():
    assert complexes(FFT([1, 0, 0, 0])) == [1 + 0j] * 4
    samples = [1, 2.5, qel.Int8_(-3), 1 + 2j]
    spectrum = complexes(FFT(samples))
    plain = [1, 2.5, -3, 1 + 2j]
    for k, x in enumerate(spectrum):
        expected = sum(v * cmath.exp(-2j * math.pi * j * k / 4) for j, v in enumerate(plain))
        assert abs(x - expected) < 1e-12
    back = complexes(IFFT(spectrum))
    assert all(abs(x - v) < 1e-12 for x, v in zip(back, plain))


@pytest.mark.parametrize("operation, array, message", [
    (FFT, [], "fft requires a non-empty Array"),
    (IFFT, [], "ifft requires a non-empty Array"),
    (IFFT, ["a"], "ifft expects an Array of Int, Float, or ComplexFloat64 values; received "),
    (FFT, [1, None], "fft expects an Array of Int, Float, or ComplexFloat64 values; received "),
])
def test_transform_failures(operation, array, message):
    with pytest.raises(qel.PanicException) as e:
        operation(array)
    assert str(e.value).startswith(message)
