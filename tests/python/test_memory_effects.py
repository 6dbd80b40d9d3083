"""The memory mapping, raw memory and allocator report effects through `run`."""
import os
import subprocess
import sys

import pytest

import qel

run = qel.QelOpEmptyUID_("🧊-b7ccd6b3423b30293645-547665765756754367657671")
FX = qel.FXSymbolType_()
MW = qel.EntityType_("6a4963de63")  # MemWrite


def desc(e):
    return str(e.description)


def token_of_error(e):
    return e.to_bytes()[2:7]


@pytest.fixture
def region():
    m = run(FX.CreateMmapAnonymous(size=4096))
    yield m
    run(FX.DeleteMmap(mmap=m._to_EntityUid()))


def items(array):
    return [array[i] for i in range(len(array))]


def run_child(code):
    """Runs `code` in a fresh process whose type store makes up tokens for error types it does
    not know (the memory store's and the patch decoder's)."""
    prelude = ("import qel\n"
               "run = qel.QelOpEmptyUID_('🧊-b7ccd6b3423b30293645-547665765756754367657671')\n"
               "FX = qel.FXSymbolType_()\nMW = qel.EntityType_('6a4963de63')\n"
               "read = lambda a, n: bytes(run(FX.UnsafeReadFromMemoryAddress(address=a, size=n)))\n")
    done = subprocess.run([sys.executable, "-c", prelude + code], capture_output=True, timeout=300,
                          env={**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"})
    assert done.returncode == 0, done.stderr.decode(errors="replace")[-3000:]
    return done.stdout.decode().splitlines()


def read(address, size):
    return bytes(run(FX.UnsafeReadFromMemoryAddress(address=address, size=size)))


# ---- Field checks --------------------------------------------------------------------------------

def test_a_wrong_kind_names_the_field_its_kind_and_what_was_given():
    e = run(FX.CreateMmapFileBacked(path=5, size=1))
    assert e.to_bytes()[:7] == bytes([74, 1]) + bytes.fromhex("56cad7a774")
    assert desc(e) == "'path' must be a String in 'FX.CreateMmapFileBacked(path=...)'"
    assert str(e.expected_type) == "String" and repr(e.got_type) == "Int" and e.got_value == 5
    # The first field in order decides: path before the missing size.
    assert desc(run(FX.CreateMmapFileBacked(path=5))) == desc(e)
    cases = [
        (FX.CreateMmapAnonymous(), "'size' is required in 'FX.CreateMmapAnonymous(size=...)'", None),
        (FX.CreateMmapAnonymous(size=qel.UInt64_(2**63)),
         "'size' must be an integer in 'FX.CreateMmapAnonymous(size=...)'", "Int"),
        (FX.CreateMmapAnonymous(size=4096, context="c"),
         "'context' must be an Entity in 'FX.CreateMmapAnonymous(context=...)'", "Entity"),
        (FX.MmapFileAndReserveSubsequent(path="/nonexistent/x", additional_space_to_reserve=4096,
                                         create_if_not_exists=1),
         "'create_if_not_exists' must be a Bool in 'FX.MmapFileAndReserveSubsequent(create_if_not_exists=...)'",
         "Bool"),
        (FX.SyncMemoryMappedFileChanges(path="p", mmap_id=MW(offset=qel.UInt64_(1))),
         "'mmap_id' must be an EntityUid in 'FX.SyncMemoryMappedFileChanges(mmap_id=...)'", "EntityUid"),
        (FX.UnsafeReadFromMemoryAddress(address=8),
         "'size' is required in 'FX.UnsafeReadFromMemoryAddress(size=...)'", None),
        (FX.UnsafeReadFromMemoryAddress(address="a", size=1),
         "'address' must be an integer in 'FX.UnsafeReadFromMemoryAddress(address=...)'", "Int"),
        (FX.UnsafeReadFromMemoryAddress(address=qel.Int128_(2**64 + 8), size=1),
         "'address' must be an integer in 'FX.UnsafeReadFromMemoryAddress(address=...)'", "Int"),
        (FX.UnsafeApplyMemPatches(address=8, patches=[], generate_undo=1),
         "'generate_undo' must be a Bool in 'FX.UnsafeApplyMemPatches(generate_undo=...)'", "Bool"),
        (FX.UnsafeApplyMemPatches(address=8, patches=b"x"),
         "'patches' must be an Array in 'FX.UnsafeApplyMemPatches(patches=...)'", "Array"),
        (FX.UnsafeWriteToMemoryAddress(address=8, data="text"), "'data' is required and must be of type Bytes", None),
        (FX.DeleteMmap(mmap="x"),
         "'mmap' is required in 'FX.DeleteMmap(mmap=...)' and must be an EntityUid like `ET.Topic('🍃-...')`.", None),
        (FX.GrowFileIntoSubsequent(amount_to_grow_file_by=1),
         "'mmap' is required in 'FX.GrowFileIntoSubsequent(mmap=...)' and must be an EntityUid like "
         "`ET.Topic('🍃-...')`.", None),
        (FX.AllocatorInfo(x=1), "Unexpected field 'x' in 'FX.AllocatorInfo'. Expected fields: {}", None),
        (FX.ListGraphStore(y=1), "Unexpected field 'y' in 'FX.ListGraphStore'. Expected fields: {}", None),
    ]
    for fx, text, expected in cases:
        e = run(fx)
        assert desc(e) == text, fx
        # The error carries the effect's own token.
        assert token_of_error(e) == fx.to_bytes()[2:7], fx
        if expected is None:
            assert "expected_type" not in str(e)
        else:
            assert str(e.expected_type) == expected
    e = run(FX.DeleteMmap(mmap="x"))
    assert token_of_error(e) == bytes.fromhex("38638c2532")


def test_unexpected_fields_list_the_allowed_names_and_stop_the_operation(tmp_path):
    e = run(FX.UnsafeReadFromMemoryAddress(address=8, size=1, extra=2))
    text = desc(e)
    assert text.startswith("Unexpected field 'extra' in 'FX.UnsafeReadFromMemoryAddress'. Expected fields: {")
    assert sorted(text[text.index("{") + 1:-1].split(", ")) == ['"address"', '"size"']
    target = tmp_path / "f"
    e = run(FX.CreateMmapFileBacked(path=str(target), size=4096, extra=1))
    assert desc(e).startswith("Unexpected field 'extra' in 'FX.CreateMmapFileBacked'")
    assert not target.exists()
    # A missing required field is reported before an extra one.
    assert desc(run(FX.DeleteMmap(extra=1))).startswith("'mmap' is required")
    # The listing checks nothing.
    assert len(run(FX.ListMmapStore(anything=1))) >= 1


# ---- Mappings ------------------------------------------------------------------------------------

def test_anonymous_mapping_answers_and_refusals():
    r = run(FX.CreateMmapAnonymous(size=4096, desired_start_addr=4097))
    assert isinstance(r, qel.StringShort_) and str(r) == "Error: invalid alignment of address: Some(4097)"
    # An Int8 of -1 reaches the store as the largest size there is, which it refuses.
    assert isinstance(run(FX.CreateMmapAnonymous(size=qel.Int8_(-1))), (qel.StringShort_, qel.StringMedium_))
    m = run(FX.CreateMmapAnonymous(size=4096, context=MW(offset=qel.UInt64_(3))))
    uid = m._to_EntityUid()
    listed = [x for x in items(run(FX.ListMmapStore())) if x._to_EntityUid() == uid]
    assert len(listed) == 1 and int(listed[0].start_address) == int(m["address"])
    assert int(listed[0].context.offset) == 3
    assert str(run(FX.DeleteMmap(mmap=uid)).status) == "✅ deleted mmap"


def test_file_mappings_grow_sync_and_delete(tmp_path):
    path = str(tmp_path / "data.bin")
    out = run_child(
        f"path = {path!r}\n"
        "g = run(FX.MmapFileAndReserveSubsequent(path=path, additional_space_to_reserve=1 << 20,"
        " create_if_not_exists=True, initial_file_size_if_file_does_not_exist=4096))\n"
        "print(int(g.actual_file_size), int(g.buffer_address) > 0, repr(g).split('(')[0])\n"
        "uid = g._to_EntityUid(); base = int(g.buffer_address)\n"
        "print(run(FX.GrowFileIntoSubsequent(mmap=uid, amount_to_grow_file_by=4096)).status)\n"
        # The grown part is mapped right behind the first: it can be written and synced to the file.
        "print(run(FX.UnsafeWriteToMemoryAddress(address=base + 4096, data=b'tail')).status)\n"
        "print(run(FX.SyncMemoryMappedFileChanges(path=path, mmap_id=uid)).status)\n"
        # The reservation behind the file is no memory to write.
        "print(run(FX.UnsafeWriteToMemoryAddress(address=base + 8192, data=b'x')).description)\n"
        "print(run(FX.DeleteMmap(mmap=uid)).status)\n"
    )
    assert out[:4] == ["4096 True ET.MmapFileBackedGrowable", "✅ grew mmap backed file",
                       "✅ wrote to memory address", "✅ synced memory mapped file changes"]
    assert out[4].endswith("is not writable memory of this process")
    assert out[5] == "✅ deleted mmap"
    with open(path, "rb") as f:
        f.seek(4096)
        assert f.read(4) == b"tail"
    assert os.path.getsize(path) == 8192

    fb_path = str(tmp_path / "fb.bin")
    out = run_child(f"fb = run(FX.CreateMmapFileBacked(path={fb_path!r}, size=4096))\n"
                    "print(repr(fb)[:21])\nprint(run(FX.DeleteMmap(mmap=fb)).status)\n")
    assert out == ["ET.MmapFileBacked('🍃-", "✅ deleted mmap"]
    assert os.path.getsize(fb_path) == 4096


# ---- Raw memory ----------------------------------------------------------------------------------

def test_write_read_patch_and_undo(region):
    a = region["address"]
    assert str(run(FX.UnsafeWriteToMemoryAddress(address=a, data=b"hello")).status) == "✅ wrote to memory address"
    assert read(a, 5) == b"hello"
    u = run(FX.UnsafeApplyMemPatches(address=a, patches=[MW(offset=qel.UInt64_(1), data=b"EY")], generate_undo=True))
    assert read(a, 5) == b"hEYlo"
    assert len(u) == 1 and int(u[0].offset) == 1 and bytes(u[0].data) == b"el"
    ok = run(FX.UnsafeApplyMemPatches(address=a, patches=u))
    assert str(ok.status) == "✅ applied mem patches" and int(ok.address) == int(a)
    assert read(a, 5) == b"hello"
    # Undo of a plain write is the record of what was there.
    rec = run(FX.UnsafeWriteToMemoryAddress(address=a, data=b"HE", generate_undo=True))
    assert int(rec.address) == int(a) and bytes(rec.data) == b"he"
    assert read(a, 5) == b"HEllo"
    # Empty patches: an empty undo array, or the success entity; size 0 reads nothing.
    assert len(run(FX.UnsafeApplyMemPatches(address=a, patches=[], generate_undo=True))) == 0
    assert str(run(FX.UnsafeApplyMemPatches(address=a, patches=[])).status) == "✅ applied mem patches"
    assert read(a, 0) == b""


def test_addresses_outside_known_memory_are_refused_without_harm(region):
    a = int(region["address"])
    e = run(FX.UnsafeReadFromMemoryAddress(address=8, size=8))
    assert desc(e) == "address range 0x8..0x10 is not readable memory of this process"
    assert token_of_error(e) == FX.UnsafeReadFromMemoryAddress().to_bytes()[2:7]
    e = run(FX.UnsafeReadFromMemoryAddress(address=a, size=-1))
    assert desc(e).endswith("is not readable memory of this process")
    e = run(FX.UnsafeWriteToMemoryAddress(address=8, data=b"x"))
    assert desc(e) == "address range 0x8..0x9 is not writable memory of this process"
    # A patch running past the mapping is refused whole.
    run(FX.UnsafeWriteToMemoryAddress(address=a, data=b"abc"))
    e = run(FX.UnsafeApplyMemPatches(address=a, patches=[MW(offset=qel.UInt64_(0), data=b"Z"),
                                                          MW(offset=qel.UInt64_(4095), data=b"ZZ")]))
    assert desc(e) == f"address range {a:#x}..{a + 4097:#x} is not writable memory of this process"
    assert read(a, 3) == b"abc"


# ---- Allocator reports ---------------------------------------------------------------------------

def test_allocator_reports():
    info = run(FX.AllocatorInfo())
    assert str(info["thread_id"]).startswith("ThreadId(")
    shelf = info["shelf_allocator"]
    assert int(shelf["current_write_head_offset"]) < int(shelf["end_offset"])
    assert isinstance(info["scratch_allocator"]["has_write_permission"], qel.Bool_)
    assert int(info["scratch_allocator"]["current_write_head_offset"]) <= int(info["scratch_allocator"]["end_offset"])
    g = run(FX.ListGraphStore())
    assert str(g["🧨 note"]) == "TODO: list graphs in other threads"
    assert len(g["local_process_graph_store"]) >= 0
    e = run(FX.AllocatorDataSnapshot())
    assert str(e.what) == "Not yet implemented - TODO after allocator changes"


def test_failures_of_the_operations_come_back_as_their_error_values(tmp_path):
    path = str(tmp_path / "data.bin")
    out = run_child(
        f"print(repr(run(FX.MmapFileAndReserveSubsequent(path={path!r}, additional_space_to_reserve=4096)))"
        ".split('(')[0])\n"
        "m = run(FX.CreateMmapAnonymous(size=4096)); a = m['address']\n"
        "run(FX.UnsafeWriteToMemoryAddress(address=a, data=b'hello'))\n"
        "e = run(FX.UnsafeApplyMemPatches(address=a, patches=[MW(offset=qel.UInt64_(1), data=b'EY')]))\n"
        "e = run(FX.UnsafeApplyMemPatches(address=a, patches=[MW(offset=qel.UInt64_(0), data=b'X'),"
        " MW(offset=1, data=b'EY')]))\n"
        "print(e.to_bytes()[:2] == bytes([74, 1]), str(e.what), read(a, 5))\n"
        "uid = m._to_EntityUid(); run(FX.DeleteMmap(mmap=uid))\n"
        "print(repr(run(FX.DeleteMmap(mmap=uid))).split('(')[0])\n"
    )
    assert out[0] == "Error.FileNotFound" and not os.path.exists(path)
    assert out[1] == "True memory patch element 1 field 'offset' is missing or is not UInt64 b'hEYlo'"
    assert out[2] == "Error.MmapNotFound"
