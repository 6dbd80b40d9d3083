import json
import os
import subprocess
import sys

import pytest

import qel

ET = qel.EntityType
b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


R = op("a3fbb67577531c1a8ab7")


def T(s):
    return ET.Text(content=s)


def r(e):
    return str(R(e))


def lines(*rows):
    return "\n".join(rows)


FIVE_LINES = T("1\n2\n3\n4\n5")

RENDERINGS = [
    # boxes
    (ET.Box(content=T("Hello")), "┌───────┐\n│ Hello │\n└───────┘"),
    (ET.Box(content=T("Hello"), padding=2), "┌─────────┐\n│         │\n│  Hello  │\n│         │\n└─────────┘"),
    (ET.Box(content=T("Hello"), width=6), "┌────┐\n│Hell│\n└────┘"),
    (ET.Box(content=T("Hello"), width=1), "┌┐\n││\n└┘"),
    (ET.Box(content=T("Hello"), width=0), "┌┐\n││\n└┘"),
    (ET.Box(content=T("Hello"), height=2), "┌───────┐\n└───────┘"),
    (ET.Box(content=T("ab"), height=2, padding=4),
     lines("┌" + "─" * 10 + "┐", "│" + " " * 10 + "│", "│" + " " * 10 + "│", "└" + "─" * 10 + "┘")),
    (ET.Box(content=FIVE_LINES, height=5), "┌───┐\n│ 1 │\n│ 2 │\n│ 3 │\n└───┘"),
    (ET.Box(content=FIVE_LINES, height=5, padding=2), "┌─────┐\n│     │\n│  1  │\n│     │\n└─────┘"),
    (ET.Box(content=T("ab"), width=10), "┌────────┐\n│ ab     │\n└────────┘"),
    (ET.Box(content=T("")), "┌──┐\n│  │\n└──┘"),
    (ET.Box(content=T("a\nbcd")), "┌─────┐\n│ a   │\n│ bcd │\n└─────┘"),
    # negative sizes count as 0
    (ET.Box(content=T("Hello"), padding=-5), "┌─────┐\n│Hello│\n└─────┘"),
    (ET.Box(content=T("Hello"), width=-3, height=qel.Int8_(-1)), "┌┐\n└┘"),
    # terminal columns
    (ET.Box(content=T("✓")), "┌────┐\n│ ✓ │\n└────┘"),
    (ET.Box(content=T("Ａ")), "┌───┐\n│ Ａ │\n└───┘"),
    (ET.Box(content=T("日本語"), width=5), "┌───┐\n│日 │\n└───┘"),
    # labeled boxes
    (ET.LabeledBox(title="T", content=T("abcdefgh")), "┌─ T ──────┐\n│ abcdefgh │\n└──────────┘"),
    (ET.LabeledBox(title="T", content=T("abcdefgh"), title_position="center"),
     "┌─── T ────┐\n│ abcdefgh │\n└──────────┘"),
    (ET.LabeledBox(title="T", content=T("abcdefgh"), title_position="right"),
     "┌────── T ─┐\n│ abcdefgh │\n└──────────┘"),
    (ET.LabeledBox(title="0123456789", content=T("x"), width=3),
     "┌─ 0123456789 ─┐\n│ x            │\n└──────────────┘"),
    (ET.LabeledBox(title="T", content=T("ab"), padding=0), "┌─ T ─┐\n│ab   │\n└─────┘"),
    # box rows
    (ET.BoxRow(cells=[T("A"), T("BB")]), "┌───┬────┐\n│ A │ BB │\n└───┴────┘"),
    (ET.BoxRow(cells=[T("A"), T("BB")], uniform_width=True), "┌────┬────┐\n│ A  │ BB │\n└────┴────┘"),
    (ET.BoxRow(cells=[T("Hello")]), "┌───────┐\n│ Hello │\n└───────┘"),
    (ET.BoxRow(cells=[T("a\nb"), T("c")]), "┌───┬───┐\n│ a │ c │\n│ b │   │\n└───┴───┘"),
    (ET.BoxRow(cells=[T("a"), T("b")], padding=2),
     "┌─────┬─────┐\n│     │     │\n│  a  │  b  │\n│     │     │\n└─────┴─────┘"),
    (ET.BoxRow(cells=[], padding="wrong", uniform_width=3), ""),
    # tables
    (ET.Table(headers=["Name", "Age"], rows=[ET.TableRow(cells=[T("Ann"), T("31")]), ET.TableRow(cells=[T("Bob")])]),
     "┌──────┬─────┐\n│ Name │ Age │\n├──────┼─────┤\n│ Ann  │ 31  │\n│ Bob  │     │\n└──────┴─────┘"),
    (ET.Table(headers=[], rows=[ET.TableRow(cells=[T("x\ny")])]), "┌┐\n││\n├┤\n││\n││\n└┘"),
    (ET.Table(headers=["Name"], rows=[]), "┌──────┐\n│ Name │\n├──────┤\n└──────┘"),
    (ET.Table(headers=["H"], rows=[ET.TableRow(cells=[T("a\n"), T("not shown")])]),
     "┌───┐\n│ H │\n├───┤\n│ a │\n│   │\n└───┘"),
    (ET.Table(headers=["H"], rows=[ET.TableRow(cells=[T("")]), ET.TableRow(cells=[])]),
     "┌───┐\n│ H │\n├───┤\n│   │\n│   │\n└───┘"),
    (ET.Table(headers=["H"], rows=[ET.TableRow(cells=[T("a\r\nb")])]),
     "┌────┐\n│ H  │\n├────┤\n│ a\r │\n│ b  │\n└────┘"),
    (ET.Table(headers=["A"], rows=[ET.TableRow(cells=[T("twelve chars")])]),
     "┌──────────────┐\n│ A            │\n├──────────────┤\n│ twelve chars │\n└──────────────┘"),
    # grids
    (ET.Grid(cells=[T("A"), T("BB"), T("CCC")], columns=2), "A  BB\nCCC  "),
    (ET.Grid(cells=[T("A"), T("BB"), T("CCC")], columns=2, col_widths=[2]), "A BB\nCC  "),
    (ET.Grid(cells=[T(c) for c in "abcde"], columns=2), "ab\ncd\ne "),
    (ET.Grid(cells=[T(""), T("b")], columns=2), "b"),
    (ET.Grid(cells=[T(""), T("b")], columns=2, col_widths=[3]), "   b"),
    (ET.Grid(cells=[T(""), T("")], columns=1), ""),
    (ET.Grid(cells=[T("a")], columns=1, row_heights=[3]), "a\n \n "),
    (ET.Grid(cells=[T("a\nb\nc")], columns=1, row_heights=[2]), "a\nb"),
    (ET.Grid(cells=[T("a\r\nb")], columns=1), "a\nb"),
    (ET.Grid(cells=[T("a")], columns=0), ""),
    (ET.Grid(cells=[T("a")], columns=-4), ""),
    (ET.Grid(cells=[T("A"), T("B")], columns=2**62), "AB"),
    (ET.Grid(cells=[T("A"), T("B")], columns=2, col_widths=[-5, 0], row_heights=[-1]), "AB"),
    # stacks
    (ET.HStack(content=[ET.Box(content=T("A")), T("x\ny")], spacing=1), "┌───┐ x\n│ A │ y\n└───┘  "),
    (ET.HStack(content=[T("a\nbbb"), T("c")]), "a  c\nbbb "),
    (ET.HStack(content=[T("a\nbbb")]), "a  \nbbb"),
    (ET.HStack(content=[T("a"), T("b")], spacing=-2), "ab"),
    (ET.HStack(content=[]), ""),
    (ET.VStack(content=[T("a"), T("b")], spacing=1), "a\n\nb"),
    (ET.VStack(content=[T("a"), T("bbb")]), "a\nbbb"),
    (ET.VStack(content=[]), ""),
    # trees
    (ET.Tree(root=ET.TreeNode(content=T("root"), children=[ET.TreeNode(content=T("a"), children=[T("a1")]), T("b")])),
     "root\n├── a\n│   └── a1\n└── b"),
    (ET.Tree(root=ET.TreeNode(content=T("r"), children=[T("x\ny"), T("z")])), "r\n├── x\n│   y\n└── z"),
    (ET.Tree(root=ET.Box(content=T("A"))), "┌───┐\n│ A │\n└───┘"),
    (ET.Tree(root=ET.TreeNode(content=T("r"), children=[ET.TreeNode(content=T(""), children=[T("c")])])),
     "r\n    └── c"),
    (ET.Tree(root=ET.TreeNode(content=T("r\n"), children=[T("a\n")])), "r\n└── a"),
    (ET.Tree(root=ET.TreeNode(content=T("0"), children=[ET.TreeNode(content=T("1"), children=[
        ET.TreeNode(content=T("2"), children=[T("3")])])])),
     "0\n└── 1\n    └── 2\n        └── 3"),
    (ET.TreeNode(content=T("alone"), children=[T("hidden")]), "alone"),
    # charts
    (ET.Sparkline(values=[1, 2, 3, 4, 5, 6, 7, 8]), "▁▂▃▄▅▆▇█"),
    (ET.Sparkline(values=[0, 5, 10]), "▁▅█"),
    (ET.Sparkline(values=[3, 3.0, qel.Float32_(3)]), "▅▅▅"),
    (ET.Sparkline(values=[7]), "▅"),
    (ET.Sparkline(values=[0, 5, 10], y_scale=[0, 20]), "▁▃▅"),
    (ET.Sparkline(values=[0, 5, 10], y_scale=[100]), "▁▅█"),
    (ET.Sparkline(values=[0, 5, 10], y_scale=[10, 0, 99]), "█▅▁"),
    (ET.Sparkline(values=[-50, 5, 50], y_scale=[0, 10]), "▁▅█"),
    (ET.Sparkline(values=[float("nan"), 1, 2]), "▁▁█"),
    (ET.Sparkline(values=[float("nan")]), "▁"),
    (ET.Sparkline(values=[1, 2], x_label="time"), "▁█\ntime"),
    (ET.Sparkline(values=[], x_label="nothing yet"), "nothing yet"),
    (ET.Sparkline(values=[], y_scale="not read"), ""),
    (ET.ProgressBar(value=50), "[" + "█" * 10 + "░" * 10 + "] 50%"),
    (ET.ProgressBar(value=33.3), "[" + "█" * 7 + "░" * 13 + "] 33%"),
    (ET.ProgressBar(value=150), "[" + "█" * 20 + "] 100%"),
    (ET.ProgressBar(value=50, show_percent=False, brackets=False), "█" * 10 + "░" * 10),
    (ET.ProgressBar(value=50, max=0), "[" + "░" * 20 + "] 0%"),
    (ET.ProgressBar(value=-5), "[" + "░" * 20 + "] 0%"),
    (ET.ProgressBar(value=2.5), "[" + "█" + "░" * 19 + "] 3%"),
    (ET.ProgressBar(value=50, width=0), "[] 50%"),
    (ET.ProgressBar(value=50, width=-7), "[] 50%"),
    (ET.ProgressBar(value=1, max=4, width=4, filled="##", empty=""), "[##] 25%"),
    (ET.ProgressBar(value=float("nan"), width=2, filled="#", empty="."), "[..] 0%"),
    (ET.ProgressBar(value=float("inf"), max=float("inf"), width=2, filled="#", empty="."), "[..] 0%"),
    (ET.ProgressBar(value=qel.UInt8_(3), max=qel.Int128_(4), width=qel.UInt64_(4), filled="#", empty="."),
     "[###.] 75%"),
]


@pytest.mark.parametrize("entity, text", RENDERINGS)
def test_renderings(entity, text):
    assert r(entity) == text


def test_layouts_nest():
    inner = ET.Table(headers=["k", "v"], rows=[ET.TableRow(cells=[T("a"), ET.Sparkline(values=[1, 2])])])
    assert r(ET.LabeledBox(title="stats", content=ET.VStack(content=[inner, ET.ProgressBar(value=100, width=4)]))) == (
        "┌─ stats ─────┐\n"
        "│ ┌───┬────┐  │\n"
        "│ │ k │ v  │  │\n"
        "│ ├───┼────┤  │\n"
        "│ │ a │ ▁█ │  │\n"
        "│ └───┴────┘  │\n"
        "│ [████] 100% │\n"
        "└─────────────┘")


def test_snapshot_entities_render_like_the_others():
    token = b(ET.Text)[1:6]
    fields = b({"content": "from a snapshot"})
    metadata = bytes([7, 0])
    encoding = bytes([89, 1]) + token
    encoding += (2 + 5 + 6 + 22 + len(metadata) + len(fields)).to_bytes(6, "little") + bytes(22) + metadata + fields
    snapshot = qel.EntitySnapshotFields_.from_bytes(encoding)
    assert r(snapshot) == "from a snapshot"
    assert r(ET.Box(content=snapshot, padding=0)) == "┌───────────────┐\n│from a snapshot│\n└───────────────┘"


def test_nesting_up_to_the_limit_renders():
    node = T("x")
    for _ in range(511):
        node = ET.VStack(content=[node])
    assert r(node) == "x"


# Error values of types the type store does not know yet: in a child process whose policy gives
# unknown names a token.
ERROR_SCRIPT = r'''
import json, re, sys
import qel
ET = qel.EntityType
R = qel.QelOpEmptyUID_("🧊-a3fbb67577531c1a8ab7-547665765756754367657671")
T = lambda s: ET.Text(content=s)

def nested(make, depth):
    x = T("x")
    for _ in range(depth):
        x = make(x)
    return x

cases = {
    "table_row": ET.TableRow(cells=[]),
    "person": ET.Person(name="x"),
    "unnamed_token": qel.EntityUnidentified_(qel.EntityType_("0102030405")),
    "cell_in_box": ET.Box(content=ET.Table(headers=["h"], rows=[ET.TableRow(cells=[T("ok"), ET.Person()])])),
    "float_width": ET.Box(content=T("x"), width=1.5),
    "grid_no_cells": ET.Grid(columns=1),
    "grid_columns_read": ET.Grid(cells=[], columns="2"),
    "grid_cells_index": ET.Grid(cells=[T("a"), 7, T("b"), 9], columns=1),
    "col_widths_dict": ET.Grid(cells=[T("a")], columns=1, col_widths={"a": 1}),
    "col_widths_big": ET.Grid(cells=[T("a")], columns=1, col_widths=[1, qel.UInt64_(2**63)]),
    "padding_u64": ET.Box(content=T("x"), padding=qel.UInt64_(2**63)),
    "padding_i128": ET.BoxRow(cells=[T("x")], padding=qel.Int128_(2**64 + 5)),
    "content_nil": ET.Box(content=None),
    "content_error": ET.Box(content=R(ET.Grid(columns=1))),
    "content_bytes": ET.Box(content=b"\x01"),
    "text_no_content": ET.Text(),
    "text_without_fields": qel.EntityUnidentified_(qel.EntityType_(qel.as_bytes_for_real_no_shenanigans(ET.Text)[1:6].hex())),
    "headers_not_strings": ET.Table(headers=["a", 1], rows=[]),
    "uniform_width": ET.BoxRow(cells=[T("x")], uniform_width=1),
    "bar_no_value": ET.ProgressBar(width="first"),
    "bar_value_string": ET.ProgressBar(value="50"),
    "bar_max_big": ET.ProgressBar(value=1, max=qel.UInt64_(2**63)),
    "bar_width_float": ET.ProgressBar(value=1, width=20.0),
    "bar_show_percent": ET.ProgressBar(value=1, show_percent=1),
    "spark_values_index": ET.Sparkline(values=[1, 2.5, "x"]),
    "spark_values_nil": ET.Sparkline(values=None),
    "spark_y_scale_big": ET.Sparkline(values=[1], y_scale=[0, qel.UInt64_(2**63)]),
    "spark_x_label": ET.Sparkline(values=[1], x_label=5),
    "title_case": ET.LabeledBox(title="t", content=T("x"), title_position="Left"),
    "title_space": ET.LabeledBox(title="t", content=T("x"), title_position=" center"),
    "title_int": ET.LabeledBox(title="t", content=T("x"), title_position=1),
    "labeled_content_string": ET.LabeledBox(title="t", content="x"),
    "tree_children_index": ET.Tree(root=ET.TreeNode(content=T("r"), children=[T("a"), 3])),
    "tree_content_string": ET.Tree(root=ET.TreeNode(content="r")),
    "table_row_no_cells": ET.Table(headers=["h"], rows=[ET.TableRow()]),
    "table_row_not_a_row": ET.Table(headers=["h"], rows=[T("x")]),
    "stack_spacing": ET.HStack(content=[T("a")], spacing="wide"),
    "got_value_ascii": ET.Box(content="x" * 100),
    "got_value_multibyte": ET.Box(content="é" * 60),
    "huge_padding": ET.Box(content=T("x"), padding=2**40),
    "huge_height": ET.LabeledBox(title="t", content=T("x"), height=2**40),
    "huge_row_heights": ET.Grid(cells=[T("a")], columns=1, row_heights=[2**40]),
    "huge_col_widths": ET.Grid(cells=[T("a")], columns=1, col_widths=[2**40]),
    "huge_spacing": ET.HStack(content=[T("a"), T("b")], spacing=2**40),
    "huge_vspacing": ET.VStack(content=[T("a"), T("b")], spacing=2**40),
    "huge_bar": ET.ProgressBar(value=1, width=2**40),
    "huge_bar_text": ET.ProgressBar(value=100, width=20, filled="#" * (4 << 20)),
    "huge_box_row": ET.BoxRow(cells=[T("a")], padding=2**40),
    "deep_boxes": nested(lambda x: ET.Box(content=x), 600),
    # a node drawn on its own never reads its children
    "deep_node_alone": ET.VStack(content=[nested(lambda x: ET.TreeNode(content=T("n"), children=[x]), 600), ET.Person()]),
    "deep_tree_root": ET.Tree(root=nested(lambda x: ET.TreeNode(content=T("n"), children=[x]), 600)),
}
out = {}
for name, entity in cases.items():
    v = R(entity)
    assert type(v).__name__ == "ErrorWithoutUID_", (name, str(v)[:200])
    text = repr(v)
    present = []
    for key in ("what", "entity", "field", "expected", "got_type", "got_value", "description"):
        try:
            value = str(getattr(v, key))
            present.append((re.search(r"[(\s]" + key + "=", text).start(), key, value))
        except AttributeError:
            pass
    # in stored order
    out[name] = [str(v.error_type())] + [[key, x] for _, key, x in sorted(present)]
print(json.dumps(out))
'''


@pytest.fixture(scope="module")
def errors():
    done = subprocess.run([sys.executable, "-c", ERROR_SCRIPT], capture_output=True, text=True, timeout=300,
                          env={**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"})
    assert done.returncode == 0, done.stderr[-3000:]
    return json.loads(done.stdout)


SUPPORTED = ("Supported types: Text, Box, LabeledBox, HStack, VStack, Table, BoxRow, Sparkline, Tree, TreeNode, "
             "Grid, ProgressBar")


def render_error(what):
    return ["Error.RenderToAscii", ["what", what]]


def mismatch(entity, field, expected, got_type, got_value):
    return ["Error.SchemaFieldError", ["entity", entity], ["field", field], ["expected", expected],
            ["got_type", got_type], ["got_value", got_value]]


def described(entity, field, description):
    return ["Error.SchemaFieldError", ["entity", entity], ["field", field], ["description", description]]


NUMERIC = "Expected numeric (Int or Float)"
VALID_TITLE = 'Valid enum value (one of: "left", "center", "right")'


def too_large(type_name, field):
    return render_error(f"Field '{field}' of ET.{type_name} asks for a text past 64 MiB")


EXPECTED_ERRORS = {
    "table_row": render_error("Cannot render entity type 'ET.TableRow' to ASCII. " + SUPPORTED),
    "person": render_error("Cannot render entity type 'ET.Person' to ASCII. " + SUPPORTED),
    "unnamed_token": render_error("Cannot render entity type 'ET('0102030405')' to ASCII. " + SUPPORTED),
    "cell_in_box": render_error("Cannot render entity type 'ET.Person' to ASCII. " + SUPPORTED),
    "float_width": mismatch("Box", "width", "Expected Int", "Float", "1.5"),
    "grid_no_cells": described("Grid", "cells", "Required field missing"),
    "grid_columns_read": mismatch("Grid", "columns", "Expected Int", "String", "'2'"),
    "grid_cells_index": described("Grid", "cells", "Expected Entity at index 1"),
    "col_widths_dict": mismatch("Grid", "col_widths", "Array", "Dict", "{'a': 1}"),
    "col_widths_big": described("Grid", "col_widths", "Int conversion failed at index 1"),
    "padding_u64": mismatch("Box", "padding", "Int conversion failed", "Int", str(2**63)),
    "padding_i128": mismatch("BoxRow", "padding", "Int conversion failed", "Int", str(2**64 + 5)),
    "content_nil": mismatch("Box", "content", "Expected Entity", "Nil", "nil"),
    "content_bytes": mismatch("Box", "content", "Expected Entity", "Unknown", "b'\\x01'"),
    "text_no_content": described("Text", "content", "Required field missing"),
    "text_without_fields": described("Text", "content", "Required field missing"),
    "headers_not_strings": described("Table", "headers", "Expected String at index 1"),
    "uniform_width": mismatch("BoxRow", "uniform_width", "Expected Bool", "Int", "1"),
    "bar_no_value": described("ProgressBar", "value", "Required field missing"),
    "bar_value_string": mismatch("ProgressBar", "value", NUMERIC, "String", "'50'"),
    "bar_max_big": mismatch("ProgressBar", "max", "Int conversion failed", "Int", str(2**63)),
    "bar_width_float": mismatch("ProgressBar", "width", "Expected Int", "Float", "20.0"),
    "bar_show_percent": mismatch("ProgressBar", "show_percent", "Expected Bool", "Int", "1"),
    "spark_values_index": described("Sparkline", "values", NUMERIC + " at index 2"),
    "spark_values_nil": mismatch("Sparkline", "values", "Array", "Nil", "nil"),
    "spark_y_scale_big": described("Sparkline", "y_scale", "Int conversion failed at index 1"),
    "spark_x_label": mismatch("Sparkline", "x_label", "Expected String", "Int", "5"),
    "title_case": mismatch("LabeledBox", "title_position", VALID_TITLE, "String", "'Left'"),
    "title_space": mismatch("LabeledBox", "title_position", VALID_TITLE, "String", "' center'"),
    "title_int": mismatch("LabeledBox", "title_position", "String", "Int", "1"),
    "labeled_content_string": mismatch("LabeledBox", "content", "Expected Entity", "String", "'x'"),
    "tree_children_index": described("TreeNode", "children", "Expected Entity at index 1"),
    "tree_content_string": mismatch("TreeNode", "content", "Expected Entity", "String", "'r'"),
    "table_row_no_cells": described("TableRow", "cells", "Required field missing"),
    "table_row_not_a_row": described("TableRow", "cells", "Required field missing"),
    "stack_spacing": mismatch("HStack", "spacing", "Expected Int", "String", "'wide'"),
    # a long text's repr spans lines; 80 bytes of it are kept
    "got_value_ascii": mismatch("Box", "content", "Expected Entity", "String", "(\n  '" + "x" * 75 + "..."),
    # byte 80 falls inside an "é": the cut moves back to its start
    "got_value_multibyte": mismatch("Box", "content", "Expected Entity", "String", "(\n  '" + "é" * 37 + "..."),
    "huge_padding": too_large("Box", "padding"),
    "huge_height": too_large("LabeledBox", "height"),
    "huge_row_heights": too_large("Grid", "row_heights"),
    "huge_col_widths": too_large("Grid", "col_widths"),
    "huge_spacing": too_large("HStack", "spacing"),
    "huge_vspacing": too_large("VStack", "spacing"),
    "huge_bar": too_large("ProgressBar", "width"),
    "huge_bar_text": too_large("ProgressBar", "filled"),
    "huge_box_row": too_large("BoxRow", "padding"),
    "deep_boxes": render_error("Layout nesting is deeper than 512 levels"),
    "deep_node_alone": render_error("Cannot render entity type 'ET.Person' to ASCII. " + SUPPORTED),
    "deep_tree_root": render_error("Layout nesting is deeper than 512 levels"),
}


@pytest.mark.parametrize("name", sorted(EXPECTED_ERRORS))
def test_error_values(errors, name):
    assert errors[name] == EXPECTED_ERRORS[name]


def test_an_error_value_in_a_field_is_a_value_of_the_wrong_kind(errors):
    found = dict(errors["content_error"][1:])
    assert found["got_type"] == "Error" and found["expected"] == "Expected Entity"
    assert "SchemaFieldError" in found["got_value"]
