import pytest

import qel

F = qel.FType_()


def subscribe():
    return qel.SubscribingOp_([[], None])


def test_an_empty_subscribing_op():
    s = subscribe()
    assert repr(s) == "subscribe"
    assert s.to_bytes() == bytes([26, 4, 0, 0, 0, 0, 0, 0, 0, 40, 0, 7, 0]) and s.size() == 13
    assert s == subscribe() and hash(s) == hash(subscribe())
    assert qel.SubscribingOp_.from_bytes(s.to_bytes()) == s
    assert type(s[0]).__name__ == "Array1_" and len(s[0]) == 0 and type(s[1]).__name__ == "Nil_"
    with pytest.raises(qel.PanicException, match=r"^Index out of bounds for Array2\.get\(n\)$"):
        s[2]
    with pytest.raises(TypeError):
        s < subscribe()
    with pytest.raises(TypeError):
        ~s


def test_ops_piped_into_it_are_collected_in_order():
    s = subscribe()
    one = F.a | s
    assert type(one).__name__ == "SubscribingOp_"
    assert repr(one) == repr(F.a) + " | subscribe"
    two = F.b | one
    assert repr(two) == repr(F.b | F.a) + " | subscribe"
    assert two[0][0] == F.b[0] and two[0][1] == F.a[0]
    # The stages are those of a chain, so a chain of several pipes in at once.
    assert (F.b | F.a) | s == two
    assert s.__or__(F.a) is NotImplemented



def test_iterating_yields_every_term():
    it = qel.SubscribingOp_([[], None, 3])._iter_for_patching_()
    terms = [it._next_for_patching_() for _ in range(3)]
    assert len(terms[0]) == 0 and type(terms[1]).__name__ == "Nil_" and terms[2] == 3
    with pytest.raises(StopIteration):
        it._next_for_patching_()


def test_the_operator_array_switches_to_its_long_form_at_256_payload_bytes():
    s = subscribe()
    short = F.x | s
    assert short[0].to_bytes()[0] == 40
    grown = short
    while grown[0].to_bytes()[0] == 40:
        previous, grown = grown, F.a_field_name_of_some_length_to_grow_quickly | grown
    assert len(previous[0].to_bytes()) - 2 < 256 and len(grown[0].to_bytes()) - 9 >= 256
    assert repr(grown).endswith(" | subscribe")


@pytest.mark.parametrize("left", [5, "text", None, [1, 2]])
def test_only_ops_may_be_piped_into_it(left):
    with pytest.raises(ValueError, match="^Stream can only be piped into a QelOp$"):
        left | subscribe()


def test_malformed_subscribing_ops():
    no_array = qel.SubscribingOp_([5, None])
    with pytest.raises(qel.PanicException, match="^SubscribingOp is missing its QelOpChain term$"):
        repr(no_array)
    with pytest.raises(ValueError, match="^SubscribingOp is missing its operator array$"):
        F.a | no_array

    other_end = qel.SubscribingOp_([[], 7])
    with pytest.raises(qel.PanicException, match="^SubscribingOp is missing its nil terminal marker$"):
        repr(other_end)
    combined = F.a | other_end
    assert combined[1] == 7 and combined[0][0] == F.a[0]

    lone = qel.SubscribingOp_([[]])
    with pytest.raises(qel.PanicException, match=r"^Index out of bounds for Array2\.get\(n\)$"):
        F.a | lone

    extra = qel.SubscribingOp_([[], None, 1, 2])
    assert repr(extra) == "subscribe"
    assert (F.a | extra).to_bytes() == (F.a | subscribe()).to_bytes()
    with pytest.raises(ValueError):
        qel.SubscribingOp_([object()])
    with pytest.raises(ValueError):
        qel.SubscribingOp_(5)


def test_a_stream_stops_at_a_subscribing_op():
    stream = qel.StreamNamed_("🍃-" + "ab" * 10)
    with pytest.raises(qel.PanicException, match="^not yet implemented: This will trigger the stream graph change in future!$"):
        stream | subscribe()
