"""Printed forms of content hashes (header 86) and Merkle hashes (header 87)."""
import pytest

import qel

DIGEST = bytes(range(32))
HEX = DIGEST.hex()


def text(cls, header, descriptor):
    return repr(cls.from_bytes(bytes([header]) + bytes(descriptor) + DIGEST))


@pytest.mark.parametrize("descriptor, value_text, merkle_text", [
    ([4, 12, 0, 0, 0, 0], "Int('🗿-{}')", "Int('🪨-{}')"),
    ([4, 1, 0, 0, 0, 0], "String(hash='🗿-{}')", "String(hash='🪨-{}')"),
    ([4, 2, 0, 0, 0, 0], "Bytes('🗿-{}')", "Bytes('🪨-{}')"),
    ([4, 4, 0, 0, 0, 0], "Set(hash='🗿-{}')", "Set(hash='🪨-{}')"),
    ([5, 80, 0, 0, 0, 0], "CivilTime('🗿-{}')", "CivilTime('🪨-{}')"),
    ([6, 75, 6, 0, 0, 0], "SvgImage(hash='🗿-{}')", "SvgImage(hash='🪨-{}')"),
    ([6, 76, 2, 0, 0, 0], "Mp3Sound('🗿-{}')", "Mp3Sound('🪨-{}')"),
    ([6, 88, 1, 0, 0, 0], "PDF('🗿-{}')", "PDF('🪨-{}')"),
    # A built-in entity type by its token; a token without a name prints as its hex form.
    ([1] + list(bytes.fromhex("b4e859daed")), "ET.Event('🗿-{}')", "ET.Event('🪨-{}')"),
    ([2] + list(bytes.fromhex("b4e859daed")), "FX.Event('🗿-{}')", "FX.Event('🪨-{}')"),
    ([3] + list(bytes.fromhex("b4e859daed")), "Error.Event('🗿-{}')", "Error.Event('🪨-{}')"),
    ([1, 1, 2, 3, 4, 5], "ET('0102030405')('🗿-{}')", "ET('0102030405')('🪨-{}')"),
    # Layouts outside the tables: only the Merkle hash names them.
    ([5, 92, 0, 0, 0, 0], None, "Decimal('🪨-{}')"),
])
def test_hash_texts(descriptor, value_text, merkle_text):
    assert text(qel.MerkleHash_, 87, descriptor) == merkle_text.format(HEX)
    if value_text is None:
        with pytest.raises(qel.PanicException, match="^not implemented: This type is not supported in QelValueHash_ pretty_print$"):
            text(qel.QelValueHash_, 86, descriptor)
    else:
        assert text(qel.QelValueHash_, 86, descriptor) == value_text.format(HEX)


@pytest.mark.parametrize("descriptor", [[0, 0, 0, 0, 0, 0], [4, 7, 0, 0, 0, 0], [4, 14, 0, 0, 0, 0], [7, 0, 0, 0, 0, 0]])
def test_descriptors_without_a_name(descriptor):
    with pytest.raises(qel.PanicException, match="QelValueHash_ pretty_print"):
        text(qel.QelValueHash_, 86, descriptor)
    with pytest.raises(qel.PanicException, match="MerkleHash_ pretty_print"):
        text(qel.MerkleHash_, 87, descriptor)


def test_effect_and_error_type_kinds_without_a_name_stop_printing():
    for kind in (2, 3):
        with pytest.raises(qel.PanicException, match="EntityType not found"):
            text(qel.QelValueHash_, 86, [kind, 1, 2, 3, 4, 5])
