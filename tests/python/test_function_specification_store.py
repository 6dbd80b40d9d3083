"""qel.function_specification_store: the specifications of the compiled methods and additions."""
import pytest

import qel

B = qel.as_bytes_for_real_no_shenanigans
fs = qel.function_specification_store
FUNCTION_DEFINITION = bytes([34, 0x4C, 0x1F, 0x77, 0x11, 0x05])
METHOD_DEFINITION = bytes([34, 0xE7, 0xB1, 0x2B, 0x77, 0xC7])


def snapshot(token_head, uid):
    return qel.bytes_to_qel_value_(token_head + qel.parse_snapshot_uid(uid))


def function_key(own_part):
    return snapshot(FUNCTION_DEFINITION, f"🧊-{own_part}-547665765756754367657671")


def keys_in(dict3):
    return int.from_bytes(B(dict3)[10:16], "little")


def test_get_gives_the_compiled_methods_specifications():
    spec = fs.get(function_key("662d3ae0bd1435edd3bb"))
    method = snapshot(METHOD_DEFINITION, "🧊-1bedfcade951df96e6d2-547665765756754367657671")
    expected = [{
        "signature": [{"name": "data_flow_arg", "type": qel.Array}, {"name": "y", "type": qel.Array}],
        "return_type": qel.Array,
        "method": method,
    }]
    assert type(spec).__name__ == "Array1_"
    assert B(spec) == B(qel.to_qel_value(expected))
    assert B(method)[:6].hex() == "22e7b12b77c7"


def test_refusals():
    with pytest.raises(ValueError) as e:
        fs.get(function_key("00000000000000000000"))
    assert str(e.value) == ("Key not found in function specification store: "
                            "ET.FunctionDefinition('🧊-00000000000000000000-547665765756754367657671')")
    with pytest.raises(TypeError, match="argument 'key'"):
        fs.get(qel.to_qel_value("not a snapshot"))
    with pytest.raises(ValueError, match=r"^The input value is not a Dict\.$"):
        fs.merge(fs.snapshot())
    with pytest.raises(ValueError, match=r"^The input value is not a Dict\.$"):
        fs.merge([1, 2])
    with pytest.raises(ValueError, match=r"^The input value is not an Array\.$"):
        fs.insert(function_key("00000000000000000002"), {"a": 1})
    with pytest.raises(ValueError):  # an inserted dict was refused, so the key stays absent
        fs.get(function_key("00000000000000000002"))


def test_merge_and_insert_add_functions():
    before = keys_in(fs.snapshot())
    assert before >= 1
    fs.merge({})
    assert keys_in(fs.snapshot()) == before

    merged_key = function_key("00000000000000000003")
    spec = [{"signature": [{"name": "x", "type": qel.String}], "return_type": qel.Any,
             "method": snapshot(METHOD_DEFINITION, "🧊-00000000000000000004-547665765756754367657671")}]
    fs.merge(qel.to_qel_value({merged_key: spec}))
    assert keys_in(fs.snapshot()) == before + 1
    assert B(fs.get(merged_key)) == B(qel.to_qel_value(spec))

    # Insertion under a present key replaces its specification.
    fs.insert(merged_key, spec + spec)
    assert B(fs.get(merged_key)) == B(qel.to_qel_value(spec + spec))
    assert keys_in(fs.snapshot()) == before + 1
    # The compiled functions are still there.
    assert fs.get(function_key("662d3ae0bd1435edd3bb")) is not None
