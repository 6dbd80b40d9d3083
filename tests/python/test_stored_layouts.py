# Stored containers and graphs as Python sees them: the layout checks, the descriptions, the
# repack of a hashed dict and the copy of any dict. The checks' error types are no built-in type
# names, so each test runs in a child interpreter that may generate their tokens.
import os
import subprocess
import sys
import textwrap

PRELUDE = """
import qel
b = qel.as_bytes_for_real_no_shenanigans
U = qel.UInt8_
def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")
def X(s, n=2):
    return qel.Dict3_.from_bytes(bytes.fromhex(
        "52032000000000000000" + f"{n:02x}" + "00000000000201" + s + "1101614f051101654f06"))
V = op("4d7829c16d8af2d705f9")
def kind(e):
    return repr(e).split("(")[0].replace("Error.", "")
"""


def run_child(body):
    code = PRELUDE + textwrap.dedent(body) + "\nprint('ok')\n"
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                         env={**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"})
    assert out.stdout.strip().endswith("ok"), out.stdout + out.stderr


def test_hashed_dict_checks():
    run_child("""
    assert b(V(X("ffff0005"))) == bytes([7, 0])
    cases = [
        (X("ffff0000"), "DuplicateOffset", "0 found in lookup list"),
        (X("ffff0005", 1), "KeyCountMismatch", "found 2 valid offsets but num_keys_present is 1"),
        (X("00ffff05"), "BrokenProbeChain", "key at slot 0 (hash 2) unreachable due to empty slot at 2"),
        (X("feff0005"), "UnnecessaryTombstone", "at slot 0: no key requires it for probe chain"),
    ]
    for d, k, what in cases:
        r = V(d)
        assert (kind(r), str(r.what)) == (k, what), r
    assert b(V(X("05fffe00"))) == bytes([7, 0])
    r = V(X("ffff00ff", 1))
    assert kind(r) == "OrphanedKeyValuePair" and int(r.offset) == 5, r
    # The same value checked twice gives the same bytes; the empty dict passes.
    assert b(V(X("00ffff05"))) == b(V(X("00ffff05")))
    assert b(V(qel.Dict3_({}))) == bytes([7, 0])
    """)


def test_contiguous_container_checks():
    run_child("""
    r = V(qel.Dict1_.from_bytes(bytes([36, 15, 17, 1, 97, 79, 1, 17, 1, 98, 79, 2, 17, 1, 97, 79, 3])))
    assert kind(r) == "DuplicateKey" and str(r.what) == "duplicate key found at positions 0 and 2 in dict", r
    # A filler block inside the payload is skipped as every reader skips it.
    assert b(V(qel.Array1_.from_bytes(bytes.fromhex("28080203000A00000000")))) == bytes([7, 0])
    for v in (qel.Array1_([]), qel.Array1_([1, "x", [2]]), qel.Dict1_({}), qel.Dict1_({"a": 1, "b": [1]})):
        assert b(V(v)) == bytes([7, 0]), v
    """)


def test_graph2_checks():
    run_child("""
    L = lambda n: n.to_bytes(6, "little")
    empty = bytes.fromhex("52031400000000000000000000000000" "0101ffff")
    def G(inv=84):
        return qel.Graph2_.from_bytes(bytes([83, 2]) + bytes(32) + L(151) + L(150) + L(inv) + L(104) + L(124)
                                      + empty * 4 + L(0) + bytes([0]))
    assert b(V(G())) == bytes([7, 0])
    r = V(G(inv=64))
    assert (kind(r), str(r.what)) == ("MetadataValidationFailed", "Offset ordering is incorrect"), r
    """)


def test_descriptions():
    run_child("""
    D = op("077c5e69a3ca0741abc3")
    I, W = qel.Int32_, qel.UInt64_
    d = D(X("ffff0005"))
    assert b(d.lookup_list) == b([None, None, qel.UInt64_(0), qel.UInt64_(5)])
    assert b(d.fields) == b([[I(0), W(0), "a"], [I(1), W(3), U(5)], [I(2), W(5), "e"], [I(3), W(8), U(6)]])
    assert (int(d.num_hash_bits), int(d.lookup_list_pointer_size), int(d.num_keys_present)) == (2, 1, 2)
    assert "size=32," in repr(d)
    assert b(d.header_code) == b([I(82), I(3)])
    # A tombstone slot, and spare room at the end as one filler block.
    t = D(X("fe05ff00"))
    assert repr(t.lookup_list) == "[ET.Tombstone(), 5, nil, 0]"
    spare = qel.Dict3_.from_bytes(bytes.fromhex(
        "520329000000000000000200000000000201ffff00051101614f051101654f06030900000000000000"))
    assert repr(D(spare).fields[4]) == "ET.SpaceBlock(size=9)"
    L = lambda n: n.to_bytes(6, "little")
    empty = bytes.fromhex("52031400000000000000000000000000" "0101ffff")
    def G(blocks):
        size = 150 + len(blocks)
        return qel.Graph2_.from_bytes(bytes([83, 2]) + bytes(range(32)) + L(size) + L(150) + L(84) + L(104) + L(124)
                                      + empty * 4 + L(7) + blocks)
    g = D(G(bytes([79, 5, 0])))
    assert repr(g.blocks) == "{[0, 2]: ET.ValueBlock(value=5), [2, 1]: ET.StopBlock(size=1)}"
    assert b(g.partial_hash) == b([U(i) for i in range(32)]) and int(g.offset_to_graph_start) == 7
    assert b(g.entity_hashmap) == empty and int(g.entity_hashmap_offset) == 124
    assert repr(D(G(bytes([0]))).blocks) == "{[0, 1]: ET.StopBlock(size=1)}"
    try:
        op("88527fc3578908307c05")(G(bytes([0])))
        raise AssertionError("Graph2 blocks listed")
    except qel.PanicException as e:
        assert str(e) == "not yet implemented: Graph2_::all_blocks"
    """)


import qel  # noqa: E402

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


REPACK = op("094bd3578708225320fc")
COPY = op("6de90e932dd4dca808eb")


def test_repack_drops_filler_and_rebuilds_slots():
    # One pair behind a five-byte filler block, a key count that no longer matters.
    patched = qel.Dict3_.from_bytes(bytes.fromhex("520320000000000000000100000000000201ffff05ff02050000001101654f06"))
    assert b(REPACK(patched)).hex() == "52031b000000000000000100000000000201ffff00ff1101654f06"
    assert b(REPACK(qel.Dict3_({}))).hex() == "520316000000000000000000000000000201ffffffff"
    # Hash bits from ⌊n × 1.4⌋ (at least 2), slot width from the pairs' bytes.
    for n, bits in ((1, 2), (5, 3), (8, 4)):
        r = b(REPACK(qel.Dict3_({str(i): qel.UInt8_(i) for i in range(n)})))
        assert (r[16], r[17]) == (bits, 1), n
    for pair_bytes, width in ((255, 1), (256, 2)):
        # "k" + a short byte string: 3 + 2 + len bytes per pair.
        big = qel.Dict3_({"k": qel.BytesShort_(b"x" * (pair_bytes - 5))})
        r = b(REPACK(big))
        assert r[17] == width and len(r) == 18 + width * 4 + pair_bytes, pair_bytes


def test_repacked_pairs_keep_their_order_and_are_found():
    source = {f"key{i}": i for i in range(20)}
    d = qel.Dict3_(source)
    r = REPACK(d)
    # The pair regions: the builder's pairs back to back, the repack's the same bytes.
    start = lambda v: 18 + (b(v)[17] << b(v)[16])
    assert b(r)[start(r):] == b(d)[start(d):]
    assert all(r[k] == v for k, v in source.items())
    assert int.from_bytes(b(r)[10:16], "little") == 20


def test_copy_is_byte_for_byte():
    spare = qel.Dict3_.from_bytes(bytes.fromhex(
        "520329000000000000000200000000000201ffff00051101614f051101654f06030900000000000000"))
    for d in (spare, qel.Dict1_({}), qel.Dict1_({"a": [1, 2]}), qel.Dict3_({"x": 1})):
        c = COPY(d)
        assert type(c) is type(d) and b(c) == b(d)
    assert b(COPY(qel.Dict1_({}))) == bytes([36, 0])


def test_graph1_block_listing():
    person = qel.EntityType_("7f7e33d836")
    g = qel.Graph1_([qel.EntityUid_(person, "🍃-" + "01" * 10)])
    listing = op("88527fc3578908307c05")(g)
    node, edges = listing[41], listing[57]
    assert str(node["type"]) == "EntityNode" and str(node["val"]).startswith("GraphRef('🗿-")
    # An entity node's size is unsigned, any other block's signed.
    assert b(node["size"]) == b(qel.UInt64_(16)) and b(edges["size"]) == b(qel.Int64_(21))
    assert str(edges["note"]) == "todo"
    assert str(edges["repr"]).endswith(", offset=16, bytes=[101, 3" + ", 0" * 19 + "])")
