import struct

import pytest

import qel

CROSS = "🧊-662d3ae0bd1435edd3bb-547665765756754367657671"


def int64s(*values):
    return b"".join(bytes([11]) + v.to_bytes(8, "little", signed=True) for v in values)


def framed(header, payload):
    return bytes([header]) + struct.pack("<Q", len(payload)) + payload


@pytest.fixture
def cross():
    return qel.QelOpEmptyUID_(CROSS)


def test_a_call_short_of_its_first_argument_becomes_a_pipeline_partial(cross):
    partial = qel.qelop_empty_uid_call_method(cross, [[1, 0, 0]], {})
    assert isinstance(partial, qel.QelOpChain_)
    term = qel.to_qel_value([None, cross, [[1, 0, 0]], {}]).to_bytes()
    assert partial.to_bytes() == framed(25, term)
    # The piped value goes first: [0, 1, 0] × [1, 0, 0].
    assert partial([0, 1, 0]).to_bytes() == bytes([40, 27]) + int64s(0, 0, -1)
    # The same through the op's own call and the pipe, forced.
    lazy = [0, 1, 0] | cross([1, 0, 0])
    assert isinstance(lazy, qel.LazyValue_)
    assert lazy().to_bytes() == bytes([40, 27]) + int64s(0, 0, -1)


def test_a_chain_stage_without_a_method_for_its_input_gives_an_error_value_that_flows_on(cross):
    partial = qel.qelop_empty_uid_call_method(cross, [[1, 0, 0]], {})
    first = partial("x")
    assert "NoMatchingMethod" in repr(first.error_type())
    fields = first.fields()
    assert str(fields["what"]) == ("No matching method found for QelOp('" + CROSS +
                                   "') with complete pipeline arguments ['x', [1, 0, 0]] and {}")
    assert str(fields["input_value"]) == "'x'"
    assert str(fields["curried_args"]) == "['x', [1, 0, 0]]"
    assert str(fields["qelop"]) == "QelOp('" + CROSS + "')"
    # The second stage receives the first stage's error value as its input.
    two = qel.monkey_patching_rs.combine_qelopchain_qelopchain(partial, partial)
    second = two("x").fields()
    assert str(second["input_value"]) == repr(first)
    assert str(second["curried_args"]).startswith("[\n  Error.NoMatchingMethod(")


def test_combining_chains_copies_the_terms_without_reading_them():
    a = qel.QelOpChain_([1])
    b = qel.QelOpChain_(["x", 2])
    out = qel.monkey_patching_rs.combine_qelopchain_qelopchain(a, op2=b)
    assert isinstance(out, qel.QelOpChain_)
    terms = b"".join(qel.to_qel_value(v).to_bytes() for v in (1, "x", 2))
    assert out.to_bytes() == framed(25, terms)
    empty = qel.QelOpChain_([])
    assert qel.monkey_patching_rs.combine_qelopchain_qelopchain(a, empty).to_bytes() == a.to_bytes()
    with pytest.raises(TypeError, match="^argument 'op1': 'int' object cannot be converted to 'QelOpChain_'$"):
        qel.monkey_patching_rs.combine_qelopchain_qelopchain(5, b)
    with pytest.raises(TypeError, match="^argument 'op2': "):
        qel.monkey_patching_rs.combine_qelopchain_qelopchain(a, [1])


def test_a_lazy_value_is_forced_where_it_is_compared():
    lazy = qel.bytes_to_qel_value_(framed(28, int64s(5) + framed(25, b"")))
    assert isinstance(lazy, qel.LazyValue_)
    assert qel.Int64_(5) == lazy
    assert not (qel.Int64_(6) == lazy)
