"""Simple methods written as code entities: their statements (return, assignment, if, for,
while, match, break, continue), match patterns, argument and return type checks. The error type
names are no built-in names, so each group runs in a child process whose type store generates
names."""
import ast
import os
import subprocess
import sys

PRELUDE = '''
import qel
ET = qel.EntityType
V = lambda n: ET.Variable(name=n)
Val = lambda v: ET.Value(value=v)
Ret = lambda e: ET.ReturnExpression(value=e)
Set = lambda n, e: ET.VariableAssignment(target=V(n), value=e)
If = lambda c, a, b=(): ET.IfStatementBlock(condition=c, then_body=list(a), else_body=list(b))
For = lambda n, it, body, other=(): ET.ForStatementBlock(target=V(n), iterable=it, body=list(body), else_body=list(other))
While = lambda c, body, other=(): ET.WhileStatementBlock(condition=c, body=list(body), else_body=list(other))
Case = lambda p, body, guard=None: ET.MatchCaseBlock(pattern=p, guard=guard, body=list(body))
Cap = lambda n: ET.MatchCapturePattern(target=V(n))
Is = lambda v: ET.MatchValuePattern(value=Val(v))
Seq = lambda *ps: ET.SequencePattern(patterns=list(ps))
M = lambda body, **kw: qel.SimpleQelMethod_(ET.SimpleQelMethod(args=[V("x")], body=list(body), **kw))
def t(f):
    try:
        r = f()
        return r if isinstance(r, str) else repr(r)
    except BaseException as e:
        # One line whatever the printer's width: the long forms break after "(" and before ")".
        return (type(e).__name__ + ": " + " ".join(str(e).split())).replace("( ", "(").replace(" )", ")")
out = []
'''


def run(body):
    code = PRELUDE + body + "\nprint(repr(out))\n"
    env = {**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"}
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env)
    assert done.returncode == 0, done.stderr
    return ast.literal_eval(done.stdout.splitlines()[-1])


E = "ValueError: Error.EvaluationError(what="


def test_statements_and_how_blocks_end():
    out = run('''
i_is = lambda n: ET.Equal(lhs=V("i"), rhs=Val(n))
cases = [
    ([Ret(V("x"))], 5),
    ([], 5),
    ([ET.LoopBreak()], 5),
    ([ET.LoopContinue()], 5),
    ([Ret(Val(1)), Ret(Val(2))], 5),
    ([For("i", Val([1, 2, 3]), [If(i_is(2), [ET.LoopBreak()])]), Ret(V("i"))], 5),
    ([For("i", Val([1, 2, 3]), [], [Set("e", V("i"))]), Ret(ET.List(elements=[V("i"), V("e")]))], 5),
    ([Set("i", Val(0)), For("i", Val([]), [], [Ret(V("i"))])], 5),
    ([For("i", Val([1, 2]), [If(i_is(2), [For("j", Val([7]), [Ret(V("j"))])])]), Ret(Val(0))], 5),
    ([ET.ForStatementBlock(target=V("i"), iterable=V("x"), body=[ET.LoopBreak()], else_body=3), Ret(Val(0))], [1]),
    ([For("i", V("x"), []), Ret(Val(0))], "abc"),
    ([Set("n", Val(0)), Set("s", Val(0)),
      While(ET.LessThan(lhs=V("n"), rhs=Val(5)),
            [Set("n", ET.Add(lhs=V("n"), rhs=Val(1))), If(ET.Equal(lhs=V("n"), rhs=Val(2)), [ET.LoopContinue()]),
             Set("s", ET.Add(lhs=V("s"), rhs=V("n")))],
            [Ret(V("s"))])], 5),
    ([While(Val(False), [], [Ret(Val("else"))])], 5),
    ([While(Val(True), [ET.LoopBreak()], [Ret(Val("else"))]), Ret(Val("broke"))], 5),
    ([ET.IfStatementBlock(condition=Val(0), then_body=[Ret(Val(1))], else_body=7)], 5),
    ([Val(3)], 5),
    ([ET.MatchCaseBlock(pattern=ET.MatchWildcardPattern(), guard=None, body=[])], 5),
    ([ET.VariableAssignment(target=Val("n"), value=Val(1))], 5),
    ([3], 5),
]
for body, arg in cases:
    out.append(t(lambda: M(body)(arg)))
''')
    assert out == [
        "5",
        E + "'SimpleQelMethod reached the end without a return')",
        E + "'break outside a loop in SimpleQelMethod')",
        E + "'continue outside a loop in SimpleQelMethod')",
        "1",
        "2",
        "[3, 3]",
        "0",
        "7",
        E + "'ET.ForStatementBlock.else_body must be an Array')",
        E + "\"ET.ForStatementBlock.iterable must evaluate to Array, got StringShort('abc')\")",
        "13",
        "'else'",
        "'broke'",
        E + "'ET.IfStatementBlock.else_body must be an Array')",
        E + "'Unsupported SimpleQelMethod statement: ET.Value')",
        E + "'Unsupported SimpleQelMethod statement: ET.MatchCaseBlock')",
        E + "'ET.VariableAssignment.target must be ET.Variable')",
        E + "'ET.SimpleQelMethod.body entries must be statement entities')",
    ]


def test_match_cases_and_patterns():
    out = run('''
Match = lambda cases: ET.MatchStatementBlock(subject=V("x"), cases=list(cases))
method = M([Set("a", Val("outer")), Match([
    Case(Seq(Cap("a"), Cap("a")), [Ret(V("a"))], ET.Equal(lhs=V("a"), rhs=Val(9))),
    Case(Seq(Is(1), Cap("b")), [Ret(ET.List(elements=[V("a"), V("b")]))]),
    Case(ET.OrPatternBlock(patterns=[Is(7), Cap("c")]), [Ret(Val("or"))]),
])])
for arg in ([1, 9], [1, 5], [2, 5], 7, {"k": 1}):
    out.append(t(lambda: method(arg)))
out.append(t(lambda: M([Match([Case(Is(2), [Ret(Val(0))])]), Ret(Val("none"))])(1)))
out.append(t(lambda: M([Match([Case(Cap("y"), [Ret(V("y"))], 3)])])(1)))
out.append(t(lambda: M([Match([Case(ET.OrPatternBlock(patterns=[Cap("y"), 3]), [Ret(V("y"))])])])(4)))
out.append(t(lambda: M([Match([Case(Seq(Is(1)), [Ret(Val(0))]), Case(ET.Add(lhs=Val(1), rhs=Val(1)), [])])])(4)))
out.append(t(lambda: M([Match([Case(ET.SequencePattern(patterns=1), [Ret(Val(0))])])])([4])))
out.append(t(lambda: M([Match([Case(ET.SequencePattern(patterns=1), [Ret(Val(0))]), Case(Cap("z"), [Ret(V("z"))])])])("s")))
out.append(t(lambda: M([Match([Case(Seq(Is(1), 3), [Ret(Val(0))])])])([1, 2])))
out.append(t(lambda: M([Match([ET.ReturnExpression(value=Val(1))])])(1)))
out.append(t(lambda: M([ET.MatchStatementBlock(subject=V("x"), cases=1)])(1)))
out.append(t(lambda: M([Match([Case(ET.MatchCapturePattern(target=Val(1)), [])])])(1)))
''')
    assert out == [
        "9",                       # two captures of one name: the later wins, the guard reads it
        "['outer', 5]",            # the false guard's capture of a stayed out of the scope
        "'or'",
        "'or'",
        "'or'",
        "'none'",
        E + "'ET.MatchCaseBlock.guard must be nil or a semantic expression')",
        "4",
        E + "'Unsupported SimpleQelMethod match pattern: ET.Add')",
        E + "'ET.SequencePattern.patterns must be an Array')",
        "'s'",
        E + "'ET.SequencePattern.patterns entries must be entities')",
        E + "'ET.MatchStatementBlock.cases entries must be ET.MatchCaseBlock')",
        E + "'ET.MatchStatementBlock.cases must be an Array')",
        E + "'ET.MatchCapturePattern.target must be ET.Variable')",
    ]


def test_argument_and_return_types():
    out = run('''
typed = lambda ann: qel.SimpleQelMethod_(ET.SimpleQelMethod(args=[ET.Variable(name="x", type=ann)], body=[Ret(V("x"))]))
out.append(t(lambda: typed(qel.Int)(3)))
out.append(t(lambda: typed(qel.Int)("s")))
out.append(t(lambda: typed(4)(3)))
out.append(t(lambda: M([Ret(V("x"))], return_type=qel.String)(1)))
out.append(t(lambda: M([Ret(V("x"))], return_type=qel.String)("ok")))
two = qel.SimpleQelMethod_(ET.SimpleQelMethod(args=[V("x"), V("y")], body=[Ret(ET.Subtract(lhs=V("x"), rhs=V("y")))]))
out.append(t(lambda: two(10, 4)))
out.append(t(lambda: type(two(4)).__name__))
out.append(t(lambda: two(1, 2, 3)))
''')
    assert out[0] == "3"
    assert out[1] == ("ValueError: Error.FunctionArgumentError(what=\"SimpleQelMethod argument 'x' expected Int, "
                      "received 's'\", argument='x', expected_type=Int, actual_value='s')")
    assert out[2] == E + "\"SimpleQelMethod argument 'x' annotation must resolve to a Qel Type, got 4\")"
    assert "Error.FunctionEvaluationError(" in out[3]
    assert "phase='return_type_validation'" in out[3] and "d String, received 1" in out[3]
    assert out[4:7] == ["'ok'", "6", "QelOpChain_"]
    assert "SimpleQelMethod accepts at most 2 argument(s), got 3" in out[7]
