"""Documents written back as text: the metadata as a YAML header framed for the file kind, and the
error values that say why an entity was not rendered. Names such as PythonFile and ParseError are
no built-in types, so the cases run in a child process that makes tokens for unknown names."""
import json
import os
import subprocess
import sys

CHILD = r"""
import json
import qel
ET = qel.EntityType
b = qel.as_bytes_for_real_no_shenanigans
U = "🍃-0102030405060708090a"
H = qel.QelOpEmptyUID_("🧊-da39506b8bd0a7c59813-547665765756754367657671")
def fields(error):
    out = {}
    it = error.items()
    while True:
        try:
            k, v = it._next_for_patching_()
        except StopIteration:
            return out
        out[str(k)] = str(v)
def render(entity, form="yaml"):
    out = H(entity, form)
    if type(out).__name__.startswith("Error"):
        return {"error": repr(out).split("(")[0], **fields(out)}
    return str(out)
cases = {
    "note": render(ET.Note(U, content="Body", a=1, path="p")),
    "python": render(ET.PythonFile(U, content="x", f=3.0)),
    "html_empty_body": render(ET.HTML(U, content="", has_header=True)),
    "rust": render(ET.RustFile(U, content="fn main() {}\n", this="ignored", tags=["a", "b"])),
    "typescript": render(ET.TypeScriptFile(U, content="x", n=None)),
    "nested": render(ET.Note(U, content="B", x=[1, [2, 3], {"k": "v", "e": []}],
                             y={"t": True, "s": "true", "m": "a\nb", "f": 2.5, "z": -0.0, "e": {}, "q": ""})),
    "big": render(ET.Note(U, content="B", m=qel.UInt64_(2**63 - 1), n=qel.Int128_(-1), f=qel.Float32_(0.1))),
    "caps": render(ET.Note(U, content="B"), "TOML"),
    "space": render(ET.Note(U, content="B"), "yaml "),
    "control": render(ET.Note(U, content="B"), "y\"\t"),
    "no_content": render(ET.Note(U, title="t")),
    "content_not_text": render(ET.Note(U, content=1)),
    "set": render(ET.Note(U, content="B", s={1})),
    "set_in_array": render(ET.Note(U, content="B", s=[1, {2}])),
    "too_big": render(ET.Note(U, content="B", s=qel.UInt64_(2**63))),
    "too_small": render(ET.Note(U, content="B", s=qel.Int128_(-2**63 - 1))),
    "inner_key": render(ET.Note(U, content="B", d={1: 2})),
    "outer_key": render(qel.bytes_to_qel_value_(bytes([45]) + b(ET.Note(U))[1:16] + b(qel.Dict1_({"content": "B", "a": {3}, 5: 1})))),
}
print(json.dumps(cases))
"""

U = "🍃-0102030405060708090a"


def rendered():
    env = {k: v for k, v in os.environ.items() if not k.startswith("QEL_")}
    env.update({"PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"})
    done = subprocess.run([sys.executable, "-c", CHILD], capture_output=True, text=True, env=env, timeout=120)
    assert done.returncode == 0, done.stderr[-3000:]
    return json.loads(done.stdout.splitlines()[-1])


def parse_error(what):
    return {"error": "Error.ParseError", "what": "Cannot render Qel header: " + what}


def test_documents_with_yaml_headers():
    out = rendered()
    assert out["note"] == "---\nthis: ET.Note('" + U + "')\na: 1\n---\n\nBody"
    assert out["python"] == "# ---\n# this: ET.PythonFile('" + U + "')\n# f: 3\n# ---\n\nx"
    assert out["html_empty_body"] == "<!-- ---\nthis: ET.HTML('" + U + "')\n--- -->\n\n"
    assert out["rust"] == ("// ---\n// this: ET.RustFile('" + U + "')\n// tags:\n//   - a\n//   - b\n// ---\n\n"
                           "fn main() {}\n")
    assert out["typescript"] == "// ---\n// this: ET.TypeScriptFile('" + U + "')\n// n: null\n// ---\n\nx"
    assert out["nested"] == "\n".join([
        "---", "this: ET.Note('" + U + "')",
        "x:", "  - 1", "  - - 2", "    - 3", "  - k: v", "    e: []",
        "y:", "  t: true", '  s: "true"', '  m: "a\\nb"', "  f: 2.5", "  z: -0", "  e: {}", '  q: ""',
        "---", "", "B"])
    assert out["big"] == ("---\nthis: ET.Note('" + U + "')\nm: 9223372036854775807\nn: -1\nf: 0.10000000149011612"
                          "\n---\n\nB")


def test_refusals_are_parse_error_values():
    out = rendered()
    assert out["caps"] == parse_error("format must be 'toml' or 'yaml', got \"TOML\"")
    assert out["space"] == parse_error("format must be 'toml' or 'yaml', got \"yaml \"")
    assert out["control"] == parse_error("format must be 'toml' or 'yaml', got \"y\\\"\\t\"")
    assert out["no_content"] == out["content_not_text"] == parse_error("entity requires a string `content` field")
    # The first value that does not convert is reported, also from inside an array.
    assert out["set"] == parse_error("{1} cannot be serialized as YAML metadata")
    assert out["set_in_array"] == parse_error("{2} cannot be serialized as YAML metadata")
    assert out["too_big"] == out["too_small"] == parse_error("integer cannot be represented in YAML")
    assert out["inner_key"] == parse_error("YAML metadata keys must be strings")
    # A key that is no string is refused even after a field the YAML form could not convert.
    assert out["outer_key"] == parse_error("entity metadata keys must be strings")
