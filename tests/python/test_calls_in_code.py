"""Lambdas and calls inside code stored as entities: parameter binding and its messages, calls
to every kind of callable, pipes as callees and arguments, and lambda nodes capturing their free
names. "EvaluationError" and "FunctionArgumentError" are no built-in type names, so each group
runs in a child process whose type store generates names."""
import ast
import os
import subprocess
import sys

PRELUDE = '''
import qel
ET = qel.EntityType
V = lambda n: ET.Variable(name=n)
Val = lambda v: ET.Value(value=v)
U = lambda f: qel.QelOpEmptyUID_("\\U0001F9CA-" + f + "-547665765756754367657671")
GI = U("4522aff6b17f8ad3d2d9")
Lam = lambda args, body, **kw: qel.Lambda_(ET.LambdaFunction(args=[V(a) for a in args], body=body, **kw))
Call = lambda f, *a, **k: ET.FunctionCall(function=f, args=list(a), kwargs=k)
inc = Lam(["a"], ET.Add(lhs=V("a"), rhs=Val(1)))
def t(f):
    try:
        r = f()
        return r if isinstance(r, str) else repr(r)
    except BaseException as e:
        return type(e).__name__ + ": " + " ".join(str(e).split())
out = []
'''


def run(body):
    code = PRELUDE + body + "\nprint(repr(out))\n"
    env = {**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"}
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env)
    assert done.returncode == 0, done.stderr
    return ast.literal_eval(done.stdout.splitlines()[-1])


def test_lambda_parameter_binding():
    out = run('''
L = qel.Lambda_(ET.LambdaFunction(args=[V("a"), V("b")], body=V("a")))
out.append(t(lambda: L(1, 2)))
out.append(t(lambda: L(b=2, a=7)))
out.append(t(lambda: L(1, 2, 3)))
out.append(t(lambda: L(1, a=2)))
out.append(t(lambda: L(1, 2, c=3)))
out.append(t(lambda: L(1)))
out.append(t(lambda: Lam([], Val(0))(c=3)))
out.append(t(lambda: qel.Lambda_(ET.LambdaFunction(args=[], body=V("y"), unbound_vars=["y"]))()))
out.append(t(lambda: qel.Lambda_(ET.LambdaFunction(args=[], body=Val(4), unbound_vars=[1, 2]))()))
# A default is bound as stored: an expression entity stays an entity.
D = qel.Lambda_(ET.LambdaFunction(args=[ET.Variable(name="a", default=ET.Add(lhs=Val(1), rhs=Val(2)))], body=V("a")))
out.append(t(lambda: D()))
out.append(t(lambda: D(5)))
# A parameter shadows a captured name.
out.append(t(lambda: qel.Lambda_(ET.LambdaFunction(args=[V("y")], body=V("y"), ns={"y": 1, "z": 2}))(9)))
out.append(t(lambda: qel.Lambda_(ET.LambdaFunction(args=[V("y")], body=V("z"), ns={"y": 1, "z": 2}))(9)))
# Malformed callables.
out.append(t(lambda: qel.Lambda_(ET.LambdaFunction(args=1, body=Val(0)))()))
out.append(t(lambda: qel.Lambda_(ET.LambdaFunction(args=[Val(1)], body=Val(0)))()))
out.append(t(lambda: qel.Lambda_(ET.LambdaFunction(args=[V("a"), V("a")], body=Val(0)))()))
out.append(t(lambda: qel.Lambda_(ET.LambdaFunction(args=[ET.Variable(name=3)], body=Val(0)))()))
out.append(t(lambda: qel.Lambda_(ET.LambdaFunction(args=[], body=Val(0), ns=[1]))()))
out.append(t(lambda: qel.Lambda_(ET.LambdaFunction(args=[], body=Val(0), unbound_vars=3))()))
''')
    E = "ValueError: Error.EvaluationError(what="
    A = "ValueError: Error.FunctionArgumentError( what="
    assert out[0:2] == ["1", "7"]
    assert out[2] == "ValueError: Error.FunctionArgumentError(what='Lambda accepts at most 2 argument(s), got 3')"
    assert out[3] == A + '''"Lambda argument 'a' was supplied more than once" )'''
    assert out[4] == A + '''"Lambda got an unexpected keyword argument 'c'" )'''
    assert out[5] == "ValueError: Error.FunctionArgumentError(what=\"Lambda requires argument 'b'\")"
    assert out[6] == A + '''"Lambda got an unexpected keyword argument 'c'" )'''
    assert out[7] == E + "'Lambda has unresolved variable binding(s): [\"y\"]')"
    assert out[8:12] == ["4", "ET.Add(lhs=ET.Value(value=1), rhs=ET.Value(value=2))", "5", "9"]
    assert out[12] == "2"
    assert out[13:] == [
        E + "'ET.LambdaFunction.args must be an Array')",
        E + "'Lambda parameters must be ET.Variable entities')",
        E + "\"Lambda has duplicate parameter 'a'\")",
        E + "'Lambda parameter has no String name')",
        E + "'ET.LambdaFunction.ns must be a Dict')",
        E + "'ET.LambdaFunction.unbound_vars must be an Array')",
    ]


def test_calls_reach_each_kind_of_callable():
    out = run('''
ident = Lam(["p"], V("p"))
out.append(t(lambda: Lam(["f"], Call(V("f"), Val([10, 20]), Val(1)))(GI)))
out.append(t(lambda: Lam(["f", "g"], Call(ET.Pipe(lhs=V("f"), rhs=V("g")), Val(3)))(inc, inc)))
out.append(t(lambda: Lam(["f"], ET.Pipe(lhs=Val([10, 20]), rhs=Call(V("f"), Val(1))))(GI)))
# A pipe among the positional arguments arrives as a chain; as a keyword value it runs.
out.append(t(lambda: type(Lam(["f"], Call(Val(ident), ET.Pipe(lhs=V("f"), rhs=V("f"))))(inc)).__name__))
out.append(t(lambda: Lam(["f"], Call(Val(ident), p=ET.Pipe(lhs=Val(3), rhs=V("f"))))(inc)))
out.append(t(lambda: Lam(["f"], Call(Val(ident), V("f")))(inc)(4)))
out.append(t(lambda: Lam([], Call(Val(Lam([], Val(8)))))()))
out.append(t(lambda: Lam(["f"], Call(ET.Pipe(lhs=V("f"), rhs=V("f")), *[Val(i) for i in range(7)]))(inc)))
out.append(t(lambda: Lam(["f"], Call(ET.Pipe(lhs=V("f"), rhs=V("f"))))(inc)))
out.append(t(lambda: Lam(["f"], Call(ET.Pipe(lhs=V("f"), rhs=V("f")), Val(1), k=Val(2)))(inc)))
out.append(t(lambda: Lam([], Call(Val(inc), Val(1), b=Val(2)))()))
out.append(t(lambda: Lam([], Call(Val("s")))()))
out.append(t(lambda: Lam([], ET.FunctionCall(function=Val(GI), args=[ET.Divide(lhs=Val(1), rhs=V("nope"))], kwargs={1: 2}))()))
out.append(t(lambda: Lam([], ET.FunctionCall(function=Val(GI), args=[Val(1)], kwargs={1: 2}))()))
out.append(t(lambda: Lam([], ET.FunctionCall(function=Val(GI), args=1, kwargs=1))()))
out.append(t(lambda: Lam([], ET.FunctionCall(function=Val(GI), args=[], kwargs=1))()))
out.append(t(lambda: Lam([], ET.FunctionCall(function=Val(GI), args=[], kwargs={}))()))
''')
    E = "ValueError: Error.EvaluationError( what="
    assert out[0:3] == ["20", "5", "20"]
    assert out[3:6] == ["QelOpChain_", "4", "5"]
    assert out[6] == "8"
    assert out[7] == "ValueError: Error.EvaluationError( what='Calling a QelOp with 7 arguments from a lambda is not supported yet' )"
    assert out[8] == "ValueError: Error.EvaluationError( what='Calling a zero-argument QelOp from a lambda is not supported yet' )"
    assert "Direct lambda calls with keyword arguments are not supported for QelOp variant" in out[9]
    assert "Error calling Lambda from a lambda: Error.FunctionArgumentError(" in out[10]
    assert "got an unexpected keyword argument 'b'" in out[10]
    assert out[11] == "ValueError: Error.EvaluationError( what=\"Lambda call target is not callable: StringShort('s')\" )"
    assert "Expression variable 'nope' has no binding" in out[12]
    assert "FunctionCall keyword names must be Strings" in out[13]
    assert "FunctionCall.args is not an Array" in out[14]
    assert "FunctionCall.kwargs is not a Dict" in out[15]
    assert isinstance(out[16], str) and "zero-argument" not in out[16]


def test_lambda_nodes_capture_their_free_names():
    out = run('''
make = Lam(["y"], ET.LambdaFunction(args=[V("a")], body=ET.Add(lhs=V("a"), rhs=V("y")), unbound_vars=["y", "q"]))
out.append(t(lambda: make(5).inner_value()))
out.append(t(lambda: make(5)(1)))
apply = Lam(["y"], Call(ET.LambdaFunction(args=[V("a")], body=ET.Add(lhs=V("a"), rhs=V("y")), unbound_vars=["y"]), Val(1)))
out.append(t(lambda: (apply(5), apply(6))))
out.append(t(lambda: Lam([], ET.LambdaFunction(args=[], body=Val(1)))().inner_value()))
out.append(t(lambda: Lam([], ET.LambdaFunction(args=[], body=Val(1), unbound_vars=[1]))()))
out.append(t(lambda: Lam([], ET.LambdaFunction(args=[], body=Val(1), ns=2))()))
''')
    assert out[0] == ("ET.LambdaFunction(\n  args=[ET.Variable(name='a')],\n"
                      "  body=ET.Add(lhs=ET.Variable(name='a'), rhs=ET.Value(value=5)),\n"
                      "  ns={'y': 5},\n  unbound_vars=['q']\n)")
    assert out[1] == "ValueError: Error.EvaluationError(what='Lambda has unresolved variable binding(s): [\"q\"]')"
    assert out[2] == "(6, 7)"
    assert out[3] == "ET.LambdaFunction(args=[], body=ET.Value(value=1), ns={}, unbound_vars=[])"
    assert "ET.LambdaFunction.unbound_vars entries must be Strings" in out[4]
    assert "ET.LambdaFunction.ns must be a Dict" in out[5]


def test_lambda_bodies_are_specialised_when_made():
    out = run('''
body = lambda *a, **kw: t(lambda: Lam(*a, **kw).inner_value()["body"])
out.append(body([], ET.Add(lhs=V("y"), rhs=Val(1)), ns={"y": 2}))
out.append(body([], ET.Divide(lhs=Val(1), rhs=Val(0))))
out.append(body([], ET.FloorDivide(lhs=V("y"), rhs=Val(0)), ns={"y": 2}))
out.append(body(["x"], ET.Add(lhs=V("x"), rhs=V("y")), ns={"y": 2}))
out.append(body(["y"], ET.Add(lhs=V("y"), rhs=V("y")), ns={"y": 2}))
out.append(t(lambda: Lam(["y"], ET.Add(lhs=V("y"), rhs=V("y")), ns={"y": 2})(5)))
comp = ET.List(elements=[ET.ListComprehension(element=V("i"), generators=[]), V("y"), ET.Add(lhs=Val(1), rhs=Val(2))])
out.append(body([], comp, ns={"y": 2}))
out.append(body([], ET.Dot(lhs=V("s"), rhs=Val("upper")), ns={"s": "ab"}))
out.append(body([], ET.SquareBracket(lhs=V("d"), rhs=Val("k")), ns={"d": {"k": 4}}))
out.append(body([], ET.LambdaFunction(args=[], body=ET.Add(lhs=V("y"), rhs=Val(1))), ns={"y": 2}))
out.append(body([], ET.List(elements=[V("y"), ET.UnaryNot(operand=Val(0))]), ns={"y": 2}))
out.append(body([], ET.FunctionCall(function=Val(ET.Point), args=[], kwargs={"x": V("y")}), ns={"y": 2}))
out.append(body([], ET.FunctionCall(function=Val(ET.Point), args=[V("y")], kwargs={}), ns={"y": 2}))
# A malformed lambda is kept as given.
out.append(t(lambda: qel.Lambda_(ET.LambdaFunction(body=ET.Add(lhs=Val(1), rhs=Val(1)))).inner_value()["body"]))
out.append(t(lambda: Lam([], ET.Divide(lhs=Val(1), rhs=Val(0)))()))
''')
    assert out == [
        "ET.Value(value=3)",
        "ET.Divide(lhs=ET.Value(value=1), rhs=ET.Value(value=0))",
        "ET.FloorDivide(lhs=ET.Value(value=2), rhs=ET.Value(value=0))",
        "ET.Add(lhs=ET.Variable(name='x'), rhs=ET.Value(value=2))",
        "ET.Add(lhs=ET.Variable(name='y'), rhs=ET.Variable(name='y'))",
        "10",
        "ET.List(\n  elements=[\n    ET.ListComprehension(element=ET.Variable(name='i'), generators=[]),\n"
        "    ET.Variable(name='y'),\n    ET.Value(value=3)\n  ]\n)",
        "ET.Dot(lhs=ET.Value(value='ab'), rhs=ET.Value(value='upper'))",
        "ET.Value(value=4)",
        "ET.LambdaFunction(\n  args=[],\n  body=ET.Add(lhs=ET.Variable(name='y'), rhs=ET.Value(value=1))\n)",
        "ET.Value(value=[2, True])",
        "ET.Value(value=ET.Point(x=2))",
        "ET.FunctionCall(\n  function=ET.Value(value=ET.Point),\n  args=[ET.Value(value=2)],\n  kwargs={}\n)",
        "ET.Add(lhs=ET.Value(value=1), rhs=ET.Value(value=1))",
        "inf",
    ]
