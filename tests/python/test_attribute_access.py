"""The dot: `get_attr` called as an operation and through evaluated code. "AttributeNotFound" is no
built-in type name, so the cases run in a child process whose type store generates names."""
import ast
import os
import subprocess
import sys

PRELUDE = '''
import qel
U = lambda f: qel.QelOpEmptyUID_("\\U0001F9CA-" + f + "-547665765756754367657671")
b = qel.as_bytes_for_real_no_shenanigans
ET = qel.EntityType
GA = U("bb57266a39db9fcb3285")
EW = U("e8b299f06ca1f143c969")
def shown(r):
    if type(r).__name__.startswith("ErrorWith"):
        try:
            return str(r.error_type()) + ": " + str(r.fields()["what"])
        except KeyError:
            return str(r.error_type())
    return repr(r)
def ga(lhs, rhs):
    try:
        return shown(GA(lhs, rhs))
    except BaseException as e:
        return type(e).__name__ + ": " + str(e)
out = []
'''


def run(body):
    code = PRELUDE + body + "\nprint(repr(out))\n"
    env = {**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"}
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env)
    assert done.returncode == 0, done.stderr
    return ast.literal_eval(done.stdout.splitlines()[-1])


def test_array_positions():
    hint = "'. Use ._N for index access (e.g., ._0, ._2)"
    cases = [
        ("_0", "10"), ("_2", "30"), ("_-1", "30"), ("_+1", "20"), ("_007"[:3], "10"), ("_-3", "10"),
        ("_", "Error.AttributeNotFound: Array has no attribute '_" + hint),
        ("_-", "Error.AttributeNotFound: Array has no attribute '_-" + hint),
        ("_x", "Error.AttributeNotFound: Array has no attribute '_x" + hint),
        ("first", "Error.AttributeNotFound: Array has no attribute 'first" + hint),
        ("_1a", "Error.AttributeNotFound: Array has no attribute '_1a" + hint),
        ("_9223372036854775808", "Error.AttributeNotFound: Array has no attribute '_9223372036854775808" + hint),
        ("_3", "PanicException: index out of bounds"),
        ("_-4", "PanicException: index out of bounds"),
    ]
    out = run(f"""
for name, _ in {cases!r}:
    out.append(ga([10, 20, 30], name))
out.append(ga([1], "_-9223372036854775808"))
""")
    assert out[:-1] == [want for _, want in cases]
    assert out[-1] == "PanicException: index out of bounds"


def test_entities_and_dicts():
    out = run("""
p = ET.Person(name="Ann", tags=["a", "b"], _=["u"])
for name in ["name", "tags_", "name_", "missing_", "_"]:
    out.append(ga(p, name))
out.append(ga(p, "missing"))
out.append(ga({"a": 1, "b": [2]}, "b"))
out.append(ga({"a": 1}, "zz"))
""")
    assert out[0] == "'Ann'"
    assert out[1] == "['a', 'b']"          # the field's own array
    assert out[2] == "{'Ann'}"             # any other value as a one-element set
    assert out[3] == "set()"
    assert out[4] == "['u']"                 # "_" alone is a plain field name
    assert out[5].startswith("Error.FieldNotFound: Field 'missing' not found in ET.Person(")
    assert out[6] == "[2]"
    assert out[7] == "Error.KeyNotFound"


def test_type_names_and_refusals():
    out = run("""
out.append(b(GA(ET, "Person")) == b(ET.Person))
out.append(b(GA(qel.Error, "Timeout")) == bytes([60]) + b(ET.Timeout)[1:])
out.append(ga(U("3dba5fe8e50c2e1b0988")(qel.Int, qel.String), "x").split(":")[0])
out.append(ga(qel.Int, "x").split(":")[0])
out.append(ga(5, "x"))
out.append(ga("abc", "x").split(":")[0])
out.append(ga([1], 3))
""")
    assert out[:2] == [True, True]
    assert out[2:4] == ["Error.MethodNotImplementedForType"] * 2
    assert out[4] == "Error.MethodNotImplementedForType: get_attr is not implemented for the given types: Int32(5), StringShort('x')"
    assert out[5] == "Error.MethodNotImplementedForType"
    assert out[6].startswith("Error.MethodNotImplementedForType: get_attr is not implemented for the given types: Array1(")
    assert out[6].endswith(", Int32(3)")


def test_dot_in_evaluated_code():
    out = run("""
V = lambda v: ET.Value(value=v)
dot = lambda l, r: shown(EW(ET.Variable(name="x"), None, ET.Dot(lhs=l, rhs=V(r))))
out.append(dot(V([10, 20, 30]), "_1"))
out.append(dot(V(ET.Point(x=3)), "x"))
out.append(dot(V({"k": "v"}), "k"))
""")
    assert out == ["20", "3", "'v'"]
