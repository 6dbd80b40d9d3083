"""Code stored as entities evaluated through evaluate_with_replacement, and the pipe, item access
and type-call operations. "EvaluationError" is no built-in type name, so each group runs in a
child process whose type store generates names."""
import ast
import os
import subprocess
import sys

import qel

PRELUDE = '''
import qel
U = lambda f: qel.QelOpEmptyUID_("\\U0001F9CA-" + f + "-547665765756754367657671")
ET = qel.EntityType
PO = U("09274c7dfd5c6bdefd54")
EW = U("e8b299f06ca1f143c969")
x = ET.Variable(name="x")
V = lambda n: ET.Variable(name=n)
def shown(r):
    if type(r).__name__.startswith("ErrorWith"):
        try:
            return str(r.error_type()) + ": " + str(r.fields()["what"])
        except KeyError:
            return str(r.error_type())
    return str(r)
def ev(expr, value=None):
    try:
        return shown(EW(x, value, expr))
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


def test_format_fields():
    cases = [
        (255, "x", "ff"), (255, "X", "FF"), (-1, "x", "f" * 16), (5, ">6b", "   101"), (8, "o", "10"),
        (42, "08", "      42"), (42, "+5d", "   42"), (-7, "4", "  -7"), ("ab", ">5", "   ab"), ("ab", "5", "   ab"),
        ("ab", "<5", "ab   "), ("ab", "^5", " ab  "), ("abcdef", "3", "abcdef"), ("\u00e9", ">3", "  \u00e9"),
        (None, "<5", "None "), (3, None, "3"), ("t", None, "t"), (None, None, "None"),
    ]
    out = run(f"""
for v, s, _ in {cases!r}:
    out.append(ev(ET.FormatValue(value=x, conversion=None, format_spec=s), v))
""")
    assert out == [want for _, _, want in cases]


def test_format_conversions_and_refusals():
    out = run("""
F = lambda v, c, s: ev(ET.FormatValue(value=x, conversion=c, format_spec=s), v)
out.append(F("a\u00e9\u20ac\U0001F600", "a", None))
out.append(F("ab", "r", ">6"))
out.append(F(5, "s", "<3"))
out.append(F(1.5, None, ".2f"))
out.append(F(42, None, ","))
for s in ("abc", "+", "-3"):
    out.append(F("ab", None, s))
out.append(F(1, "x", None))
out.append(F(1, 5, None))
out.append(ev(ET.FormatString(parts=[ET.Value(value="n="), ET.FormatValue(value=x, conversion=None, format_spec=None)]), 7))
out.append(ev(ET.FormatString(parts=[ET.Value(value=1)])))
out.append(ev(ET.FormatString(parts=[x])))
""")
    assert out[0] == r"'a\xe9\u20ac\U0001f600'"
    assert out[1] == "  'ab'"
    assert out[2] == "5  "
    assert "f-string format specifier \".2f\" is not supported for value Float64(1.5)" in out[3]
    assert 'unsupported integer f-string format specifier ","' in out[4]
    for text in out[5:8]:
        assert "supported specifications are width/alignment for strings and integers" in text
    assert "conversion must be nil, 's', 'r', or 'a', got" in out[8]
    assert "ET.FormatValue.conversion must be nil or a String" in out[9]
    assert out[10] == "n=7"
    assert "ET.FormatString parts must evaluate to Strings" in out[11]
    assert "entries must be ET.Value or ET.FormatValue" in out[12]


def test_truthiness_and_short_circuits():
    values = ["0", "0.0", "''", "[]", "{}", "qel.to_qel_value(set())", "None", "qel.UInt64_(0)", "qel.Int128_(0)",
              "-1", "0.5", "'a'", "[0]", "qel.Int128_(2**100)", "qel.Float32_(0.0)"]
    out = run(f"""
for v in [{", ".join(values)}]:
    out.append(ev(ET.IfElse(test=x, if_case="yes", or_else_case="no"), v))
y = V("y")
out.append(ev(ET.Or(operands_=[x, y]), 3))
out.append(ev(ET.And(operands_=[x, y]), 0))
out.append(ev(ET.And(operands_=[x, 2]), 1))
out.append(ev(ET.And(operands_=[x]), 0))
out.append(ev(ET.Or(operands_=[]), 0))
out.append(ev(ET.UnaryNot(operand=x), qel.Float32_(1.0)))
out.append(ev(ET.UnaryNot(operand=x), 0))
out.append(ev(ET.IfElse(test=False, if_case=y, or_else_case=5)))
""")
    assert out[:9] == ["no"] * 9
    assert out[9:14] == ["yes"] * 5
    assert "Boolean truthiness is not supported for value: Float32(0.0)" in out[14]
    assert out[15:19] == ["3", "0", "2", "0"]
    assert "ET.Or requires at least one operand" in out[19]
    assert "Boolean truthiness is not supported" in out[20]
    assert out[21:] == ["True", "5"]


def test_operators_membership_and_literals():
    out = run("""
B = lambda k, l, r, v=None: ev(getattr(ET, k)(lhs=l, rhs=r), v)
for k, l, r in [("Add", 2, 3), ("Subtract", 2, 3), ("Multiply", 2, 3), ("Divide", 3, 2), ("FloorDivide", 7, 2),
                ("Modulo", 7, 3), ("Power", 2, 10), ("Equal", 1, 1.0), ("NotEqual", 1, 2), ("LessThan", 1, 2),
                ("GreaterThanOrEqual", 1, 2), ("In", 2, [1, 2]), ("NotIn", 2, [1, 2]), ("In", "b", "abc"),
                ("In", "k", {"k": 1}), ("In", 3, {3}), ("Ampersand", True, False)]:
    out.append(B(k, ET.Value(value=l), ET.Value(value=r)))
out.append(B("In", ET.Value(value=1), ET.Value(value="abc")))
out.append(B("In", ET.Value(value=1), ET.Value(value=5)))
out.append(B("Add", V("nope"), V("never")))
out.append(ev(ET.Equal(rhs=1)))
out.append(ev(ET.Pipe(lhs=1, rhs=2)))
out.append(ev(ET.List(elements=[x, 2, ET.Add(lhs=x, rhs=x)]), 4))
out.append(ev(ET.Tuple(elements=[]), 4))
out.append(ev(ET.Set(elements=[1, 1]), 0))
out.append(ev(ET.Dict(key_vals=[["a", x], ["a", 2]]), 1))
out.append(ev(ET.Dict(key_vals=[["a", ET.NamedExpression(name=V("z"), value=9)], [1, 2, 3]]), 1))
out.append(ev(ET.Dict(key_vals=[5])))
out.append(ev(ET.List(elements=5)))
out.append(ev(ET.Tuple(elements=[ET.NamedExpression(name=V("z"), value=ET.Add(lhs=x, rhs=ET.Value(value=1))), V("z")]), 1))
out.append(ev(ET.NamedExpression(name=ET.Value(value=1), value=1)))
out.append(ev(ET.UnaryTilde(operand=x), True))
out.append(ev(ET.Dot(lhs=ET.Value(value=qel.FType_()), rhs=ET.Value(value="name"))))
out.append(ev(ET.Dot(lhs=ET.Value(value=qel.FType_()), rhs=ET.Value(value=1))))
out.append(ev(ET.Value(value=ET.Variable(name="q"))))
""")
    assert out[:17] == ["5", "-1", "6", "1.5", "3", "1", "1024", "True", "True", "True", "False", "True", "False",
                        "True", "True", "True", "False"]
    assert "String membership requires a String item" in out[17]
    assert "Membership is not supported for container value: Int32(5)" in out[18]
    assert "Expression variable 'nope' has no binding" in out[19]
    assert "ET.Equal expression node has no 'lhs' field" in out[20]
    assert "ET.Pipe.lhs is not an expression entity" in out[21]
    assert out[22] == "[4, 2, 8]"
    assert out[23] == "[]"
    assert out[24] == "{1, 1}"
    assert out[25].count("'a'") == 2
    assert "entries must contain exactly a key and value" in out[26]
    assert "ET.Dict.key_vals entries must be Arrays" in out[27]
    assert "ET.List.elements is not an Array" in out[28]
    assert out[29] == "[2, 2]"
    assert "ET.NamedExpression.name must be an ET.Variable" in out[30]
    assert out[31] == "False"
    # The field operation is asked by its UID; until it is registered its failure is reported.
    assert "Could not prepare F field operator: \"Function specification with uid" in out[32]
    assert "F field name is not a String" in out[33]
    assert out[34] == str(qel.EntityType.Variable(name="q"))


def test_indexing_slicing_and_get_item():
    out = run("""
SB = lambda c, i: ev(ET.SquareBracket(lhs=ET.Value(value=c), rhs=i))
out.append(SB([10, 20, 30], ET.Value(value=-1)))
out.append(SB("h\u00e9llo", ET.Value(value=1)))
out.append(SB({"a": 1}, ET.Value(value="a")))
out.append(SB({"a": 1}, ET.Value(value="b")))
out.append(SB([1, 2, 3, 4, 5], ET.RangeSlice(start=1, stop=None, step=2)))
out.append(SB("abcdef", ET.RangeSlice(start=None, stop=3, step=None)))
out.append(SB(5, ET.Value(value=1)))
GI = U("4522aff6b17f8ad3d2d9")
for c, k in [([1, 2], 1), ("ab", -1), (b"ab", 0), ({"k": 2}, "k"), ("ab", 1.5), ({1}, 0), (5, 1)]:
    out.append(str(GI(c, k)))
out.append(str(GI({"k": 2}, "z")))
""")
    assert out[:3] == ["30", "\u00e9", "1"]
    assert "KeyNotFound" in out[3]
    assert out[4] == "[2, 4]" and out[5] == "abc"
    assert "get_item is not implemented for the given types: Int32(5), Int32(1)" in out[6]
    assert out[7:11] == ["2", "b", str(qel.to_qel_value(b"a")), "2"]
    for text in out[11:14]:
        assert "get_item is not implemented for the given types: " in text
    assert "KeyNotFound" in out[14]


def test_comprehensions():
    out = run("""
C = lambda target, it, filters=[]: ET.ComprehensionFor(target=target, iterable=it, filters=filters)
p, y = V("p"), V("y")
out.append(ev(ET.ListComprehension(element=p, generators=[C(p, [1, 2]), C(y, ET.List(elements=[p, p]))])))
out.append(ev(ET.ListComprehension(element=7, generators=[])))
out.append(ev(ET.SetComprehension(element=p, generators=[C(p, [1, 2, 1])])))
out.append(ev(ET.DictionaryComprehension(key=ET.Modulo(lhs=p, rhs=ET.Value(value=2)), value=p,
                                          generators=[C(p, [1, 2, 3])])))
out.append(ev(ET.ListComprehension(element=V("q"), generators=[C(V("q"), [1, 2], [ET.GreaterThan(lhs=V("q"), rhs=ET.Value(value=5))])])))
a, b = V("a"), V("b")
out.append(ev(ET.ListComprehension(element=ET.Add(lhs=a, rhs=b), generators=[C(ET.Tuple(elements=[a, b]), [[1, 2], [3, 4]])])))
out.append(ev(ET.ListComprehension(element=a, generators=[C(ET.Tuple(elements=[a, b]), [[1, 2], [3]])])))
out.append(ev(ET.ListComprehension(element=a, generators=[C(a, {1})])))
out.append(ev(ET.ListComprehension(element=a, generators=[5])))
out.append(ev(ET.ListComprehension(element=a, generators=[ET.Value(value=1)])))
out.append(ev(ET.ListComprehension(element=a, generators=[C(ET.Value(value=1), [1])])))
out.append(ev(ET.Tuple(elements=[ET.ListComprehension(element=V("w"), generators=[C(V("w"), [1])]), V("w")])))
out.append(ev(ET.Tuple(elements=[ET.ListComprehension(element=V("w"), generators=[C(V("w"), [1], [ET.NamedExpression(name=V("m"), value=True)])]), V("m")])))
""")
    assert out[0] == "[1, 1, 2, 2]"
    assert out[1] == "[7]"
    assert out[2] == "{1, 2}"
    assert out[3].replace(" ", "") in ("{1:3,0:2}",)
    assert out[4] == "[]"
    assert out[5] == "[3, 7]"
    assert "Cannot unpack comprehension value with 1 item(s) into 2 target(s)" in out[6]
    assert "Comprehensions currently require Array iterables" in out[7]
    assert "Comprehension generator is not an ET entity" in out[8]
    assert "ET comprehension generators must be ET.ComprehensionFor values" in out[9]
    assert "Unsupported comprehension target: ET.Value" in out[10]
    assert "Expression variable 'w' has no binding" in out[11]
    assert out[12] == "[[1], True]"


def test_pipe_operator_methods():
    out = run("""
length = U("f796fd5efcb8efe7fd1c")
collect = qel.CollectingOp_([[], None])
lazy = PO([1, 2], length)
out.append(type(lazy).__name__)
out.append(str(PO(lazy, collect)))
out.append(str(PO(5, collect)))
out.append(str(PO(True, False)) + str(PO(False, True)) + str(PO(False, False)))
out.append(type(PO(length, length)).__name__)
out.append(type(PO(lazy, length)).__name__)
out.append(type(PO(length, collect)).__name__)
out.append(PO(qel.Int32, qel.Int32).to_bytes().hex())
out.append(str(PO(qel.LazyValue_([[5], qel.QelOpChain_([])]), PO(length, collect))))
broken = qel.LazyValue_([1, qel.QelOpChain_([U("00000000000000000000")])])
out.append(shown(PO(broken, collect)))
# A pipe node: a value into a variable bound to an op runs at once; an op into an op composes.
out.append(ev(ET.Pipe(lhs=ET.Value(value=[1, 2, 3]), rhs=x), length))
out.append(type(EW(x, length, ET.Pipe(lhs=x, rhs=x))).__name__)
out.append(ev(ET.Pipe(lhs=ET.Value(value=[1, 2, 3]), rhs=x), collect))
out.append(ev(ET.Pipe(lhs=ET.Value(value=5), rhs=ET.Add(lhs=ET.Value(value=1), rhs=ET.Value(value=1)))))
""")
    assert out[0] == "LazyValue_"
    assert out[1:3] == ["2", "5"]
    assert out[3] == "TrueTrueFalse"
    assert out[4:7] == ["QelOpChain_", "LazyValue_", "CollectingOp_"]
    # Two equal members are both kept.
    assert out[7] == "3028062f000a2f000a"
    assert out[8] == "1"
    # The lazy value is shown as it was passed in, before the collecting terms were appended.
    assert out[9].startswith("Error.EvaluationError: failed to evaluate LazyValue in 'pipe_operator': invalid ")
    assert out[9].endswith(". LazyValue: LazyValue([28, 37, 0, 0, 0, 0, 0, 0, 0, 10, 1, 0, 0, 0, 25, 23, 0, 0, 0, 0, 0, "
                           "0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 84, 118, 101, 118, 87, 86, 117, 67, 103, 101, 118, 113])")
    assert out[10] == "3"
    assert out[11] == "QelOpChain_"
    assert out[12] == "[1, 2, 3]"
    assert out[13] == "PanicException: pipe_operator is not implemented for the given types: Int32(5), Int64(2)"


def test_construct_from_type():
    out = run("""
CT = U("48f2caace7feebf11c56")
out.append(str(CT(ET.Note, [], {"text": "hi"})))
out.append(str(CT(ET.Note, [1], {})))
out.append(str(CT("s", [], {})))
out.append(str(CT(qel.Int32, [5], {})))
""")
    assert out[0].startswith("ET.Note(") and "hi" in out[0]
    assert out[1].startswith("Error.EvaluationError")
    assert "Lambda call target is not callable: " in out[2]
    # The constructor's refusal reaches the caller unchanged.
    assert out[3].startswith("Error.EvaluationError") and "does not yet support constructor Int32" in out[3]


def test_deep_nesting_stops_with_a_message():
    out = run("""
e = x
for _ in range(1100):
    e = ET.UnaryNot(operand=e)
out.append(ev(e, True))
""")
    assert "maximum nesting depth of 1000 exceeded while evaluating an expression" in out[0]
