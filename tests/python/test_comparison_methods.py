"""The methods of the comparison operations, as method selection sees them: their stored
argument names and method UIDs, in the order they are tried."""
import pytest

import qel

B = qel.as_bytes_for_real_no_shenanigans
FUNCTION_DEFINITION = bytes([34, 0x4C, 0x1F, 0x77, 0x11, 0x05])

# (left name, right name) of each row, with the row's method UID for each operation (None where
# the operation has no such method). The (any, any) method comes last.
ORDERING_ROWS = [
    (("data_flow_arg", "rhs"), "5fb26be4602b60a3d59a", "87a5e6b9f8f280db2260", "628ac235ec401fdcb42a", "f9f10724a0420cf5ae5c"),
    (("data_flow_arg", "rhs"), "572bacde0b8bfadf6cf3", "b3a224d657b700b38a75", "7ce810737d79c9f87bc2", "7bedb837b886c6567c1c"),
    (("data_flow_arg", "rhs"), "83220ac364873b12bb54", "4466728a2d9931d2d2d0", "54a4a64d5484559c5d52", "615452ea2291b4bd4c4a"),
    (("data_flow_arg", "rhs"), "a4c6e08d0c0da8aff417", "43f5efc10b4b3cd83122", "126717b745354d0ae381", "8aeb1d5fea21f5f64a81"),
    (("lhs", "rhs"), "763282b3a47e428e6262", "8998cf118f0a604fc1e9", "dded1cd338c46870f8f5", "3a22108e39e187cb5af9"),
    (("lhs", "rhs"), "b94a11b3e57dd43bdd9a", "fdf14a60a91c540b92ee", "ff2714d03225c4cbcfcb", "cc917743240ddc998c49"),
    (("lhs", "rhs"), "2bce6a0aee06737a4b44", None, None, None),
    (("lhs", "rhs"), "32b5eb78e125992b09a3", None, None, None),
    (("lhs", "rhs"), "120e847c85c448a56ce4", None, None, None),
    (("lhs", "rhs"), "7c42ba4d7096d9246e67", None, None, None),
    (("lhs", "rhs"), "def00e480e977c51d182", "7c50f089c5965b44da8b", "5bef53589e8146bb6c00", "75d5b6f88a7fa00438ed"),
    (("lhs", "rhs"), "baa264e687baba4281ed", "c610af4c177a000b5718", "c9ed2889bbca6b11446a", "d232b2fcd590f77d3d3f"),
    (("lhs", "rhs"), "6d96c50da4b6e50ff78f", "8f3cabdcfee6648267ff", "8887570d12ef3ea653ce", "0c1d50736d07238f1ddb"),
    (("lhs", "rhs"), "f387552af94302e70c0a", "bdcfc27a16274b023afa", "1623430a499d42dc465b", "1c876a3cf56ed575b8fa"),
]
ORDERING_OPS = ["03576523c6a034ae64cd", "fce429d3327c3407ccdb", "ce1dd1ed78ddb1b84364", "6e4f8d8898ff85247454"]

EQUALS_METHODS = [
    "0f426b8710236cba9340", "a3fa0e2d1c823bc34b84", "43e3078d2049260b2183", "26ddc6d79a6d8fe721e8",
    "57eb4e2fd355f778a791", "3a82a4e2bf35b3c8820f", "986cfaa2270c86d348bb", "ccbe6b778307b1ddc519",
    "7b6f6424923e35fc6aba", "c801c84264e8b8fa4967", "2840b78d46a430aca53f", "ec9a441796f6d2f4853a",
    "6892c5b0a54b8f4b3b28", "a6efe528431798a78330", "01dc7b62062867a337d6", "eccc24f7e6133f4eddfd",
    "9a47e946873433d9bdaf", "928a7ab71e2069e22cd8", "d0a889f7c518519288a8", "32afd2509e18fc4a4a4f",
    "29c61391c917b6eadd85", "3b1a408ce5af7f529f1c", "0b7f51feacd17edfb28c", "c2efa61835740ddbbb85",
    "e64223afa6a153f50c73", "a2cfc902620b184c0542", "c263ac624f815fa36609",
]


def methods_of(function):
    key = qel.bytes_to_qel_value_(FUNCTION_DEFINITION + qel.parse_snapshot_uid(f"🧊-{function}-547665765756754367657671"))
    spec = qel.function_specification_store.get(key)
    out = []
    for i in range(len(spec)):
        signature = spec[i]["signature"]
        names = tuple(str(signature[j]["name"]) for j in range(len(signature)))
        out.append((names, B(spec[i]["method"])[6:16].hex()))
    return out


@pytest.mark.parametrize("column", range(4))
def test_ordering_methods_in_selection_order(column):
    expected = [(names, row[column]) for names, *row in ORDERING_ROWS if row[column] is not None]
    assert methods_of(ORDERING_OPS[column]) == expected


def test_equals_methods_in_selection_order():
    methods = methods_of("3ad4da969969221bdcd5")
    assert [uid for _, uid in methods] == EQUALS_METHODS
    assert methods[0][0] == ("data_flow_arg", "rhs") and {names for names, _ in methods[4:]} == {("lhs", "rhs")}


def test_typed_and_general_methods_answer_alike():
    lt = qel.QelOpEmptyUID_("🧊-03576523c6a034ae64cd-547665765756754367657671")
    equals = qel.QelOpEmptyUID_("🧊-3ad4da969969221bdcd5-547665765756754367657671")
    identity = qel.QelOpEmptyUID_("🧊-8c5647af359d390ce62e-547665765756754367657671")
    # The same pair once through its typed method and once, lazily, through the general one.
    for left, right in ((qel.Int8_(3), 3.5), (3.0, qel.Int8_(3)), ("ab", "abc"), (True, False), (False, True)):
        assert bool(lt(left, right)) == bool(lt(left | identity, right))
    for left, right in ((qel.Int8_(-1), qel.Int64_(-1)), (1e-12, 2e-12), ([1], [1.0]), ({1: 2}, {1: 2})):
        assert bool(equals(left, right)) == bool(equals(left | identity, right | identity))
