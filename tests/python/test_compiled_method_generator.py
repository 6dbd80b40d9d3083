"""The build-time generator of the compiled-method tables, run on small operation files."""
import pathlib
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
TOOL = ROOT / "tools" / "gen_compiled_methods.py"
SIGNATURES = ROOT / "src" / "fx" / "codebase_manager" / "method_signatures.tsv"
LAYOUTS = ROOT / "src" / "layout_types" / "catalogue" / "layouts.tsv"


def run(tmp_path, files):
    src = tmp_path / "ops"
    for name, text in files.items():
        (src / name).parent.mkdir(parents=True, exist_ok=True)
        (src / name).write_text(text)
    out = tmp_path / "out"
    r = subprocess.run([sys.executable, str(TOOL), str(SIGNATURES), str(LAYOUTS), str(out), str(src)],
                       capture_output=True, text=True)
    return r, out


def method(op, fn, m, result, *params):
    ps = ", ".join(f"({k}, {n})" for k, n in params)
    return f"QEL_COMPILED_METHOD({op}, {fn}, {m}, {result}, {ps}) {{ return {{}}; }}\n"


GOOD_FN = "662d3ae0bd1435edd3bb"


@pytest.mark.parametrize("files, fault, culprit", [
    ({"a.cpp": method("x", GOOD_FN, "1bedfcade951df96e6d2", "Array_", ("Array_", "a"), ("Array_", "b")),
      "sub/b.cpp": method("y", "00000000000000000001", "1bedfcade951df96e6d2", "Array_", ("Array_", "a"))},
     "is repeated", "sub/b.cpp"),
    ({"up.cpp": method("x", GOOD_FN, "1BEDFCADE951DF96E6D2", "Array_", ("Array_", "a"), ("Array_", "b"))},
     "not 20 lowercase hexadecimal digits", "up.cpp"),
    ({"short.cpp": method("x", "662d3ae0bd1435edd3b", "1bedfcade951df96e6d2", "Array_", ("Array_", "a"))},
     "not 20 lowercase hexadecimal digits", "short.cpp"),
    ({"shape.cpp": method("x", GOOD_FN, "1bedfcade951df96e6d2", "Array_", ("Bool_", "a"), ("Bool_", "b"), ("Bool_", "c"))},
     "no signature code has the shape (Bool_, Bool_, Bool_) -> Array_", "shape.cpp"),
    ({"kind.cpp": method("x", GOOD_FN, "1bedfcade951df96e6d2", "Array_", ("NoSuchKind_", "a"))},
     "no signature code has the shape", "kind.cpp"),
])
def test_the_build_fails_naming_the_file(tmp_path, files, fault, culprit):
    r, _ = run(tmp_path, files)
    assert r.returncode != 0
    assert fault in r.stderr
    assert str(tmp_path / "ops" / culprit) in r.stderr


def test_rows_order_and_codes_by_shape(tmp_path):
    files = {
        # Declared first but with the larger function UID.
        "b.cpp": method("later", "ffff0000000000000000", "00000000000000000009", "Array_", ("Array_", "x"), ("Array_", "y")),
        "a.cpp": (method("earlier", "00000000000000000abc", "00000000000000000003", "Any0_", ("String_", "s"))
                  + method("earlier", "00000000000000000abc", "00000000000000000001", "SvgImage_", ("String_", "s"))),
    }
    r, out = run(tmp_path, files)
    assert r.returncode == 0, r.stderr
    table = (out / "compiled_methods_generated.cpp").read_text()
    rows = [line for line in table.splitlines() if line.startswith('    {"🧊-') and "entry(" in line]
    assert [row.split("-")[1] for row in rows] == [
        "00000000000000000003", "00000000000000000001", "00000000000000000009"]
    assert [row.split(", ")[1] for row in rows] == ["35", "1", "0"]  # looked up by shape, never renumbered
    codes = (out / "method_codes_generated.hpp").read_text()
    assert "code_00000000000000000001 = 1;" in codes
