import pytest

import qel

U = qel.bytes_to_qel_value_(bytes([24]) + qel.parse_snapshot_uid("🧊-662d3ae0bd1435edd3bb-547665765756754367657671"))
SIMPLE_METHOD = qel.EntityType_.from_bytes(bytes([30]) + bytes.fromhex("55ce61c145"))
LAMBDA_FUNCTION = qel.EntityType_.from_bytes(bytes([30]) + bytes.fromhex("985493e680"))
VARIABLE = qel.EntityType_.from_bytes(bytes([30]) + bytes.fromhex("9cae2b4609"))
Z_PLUS_1 = qel.SymbolicExpression_._new_variable("z") + 1


def symbolic_op(expression=Z_PLUS_1):
    return qel.QelOpSymbolic_.from_bytes(bytes([71, 4]) + qel.SymbolicExpression_.to_bytes(expression))


def lambda_of(*names):
    args = [qel.EntityUnidentifiedFields_(VARIABLE, {"name": n}) for n in names]
    return qel.Lambda_(qel.EntityUnidentifiedFields_(LAMBDA_FUNCTION, {"args": args, "body": Z_PLUS_1}))


@pytest.mark.parametrize("build, message", [
    (lambda: qel.Function_(5), "Function values must be constructed as Function[signature: implementation, ...]"),
    (lambda: qel.Function_[()], "Function[...] requires at least one method clause"),
    (lambda: qel.Function_[5], "Function[...] requires `signature: implementation` method clauses"),
    (lambda: qel.Function_[qel.Int: U, 5], "Function[...] requires `signature: implementation` method clauses"),
    (lambda: qel.Function_[qel.Int: 5], "Function method implementations must be represented lambdas or QelOps"),
    (lambda: qel.Function_[qel.Int: U: 1], "Function method clauses must be `signature: implementation` without a slice step"),
    (lambda: qel.Function_[:U], "Function method clauses must be `signature: implementation` without a slice step"),
    (lambda: qel.Function_[(): U], "Function method signatures must contain at least one argument pattern"),
    (lambda: qel.Function_[(qel.Int, qel.Int): lambda_of("a")],
     "Function method signature has 2 argument pattern(s), but its lambda declares 1 parameter(s)"),
])
def test_function_literals_refuse_malformed_clauses(build, message):
    with pytest.raises(ValueError) as info:
        build()
    assert str(info.value) == message


def test_function_literals_build_method_tables_in_clause_order():
    f = qel.Function_[qel.Int: U]
    assert repr(f) == "Function[(Int): " + repr(U) + "]"
    assert f.to_bytes()[:2] == bytes([71, 7]) and f.size() == len(f.to_bytes())
    assert qel.Function_[(qel.Int,): U] == f  # one pattern or a one-element tuple: the same signature
    assert f.content() == {"methods": [{"signature": [qel.Int], "implementation": U}]}
    two = qel.Function_[qel.Int: U, qel.String: U]
    assert repr(two) == "Function[\n  (Int): " + repr(U) + ",\n  (String): " + repr(U) + "\n]"
    copy = qel.Function_.from_bytes(two.to_bytes())
    assert copy == two and hash(copy) == hash(two) and copy != f
    with pytest.raises(TypeError):
        f < two


def test_calls_bind_partially_or_fail_with_the_function_error():
    f = qel.Function_[qel.Int: U]
    partial = f()
    assert type(partial) is qel.Function_ and repr(partial).startswith("Function[{")
    assert partial.content()["bound_args"] == [] and partial.content()["bound_kwargs"] == {}
    for call in (lambda: f(1, 2), lambda: f(x=1), lambda: f("s")):
        with pytest.raises(ValueError) as info:
            call()
        assert "FunctionEvaluationError" in str(info.value)
        assert "no Function method matches arguments" in str(info.value)


def test_functions_join_pipelines():
    f = qel.Function_[qel.Int: U]
    assert type(f | f) is qel.QelOpChain_ and repr(f | f) == repr(f) + " | " + repr(f)
    lazy = 5 | f
    assert type(lazy) is qel.LazyValue_ and repr(lazy).startswith("5 | ")
    with pytest.raises(TypeError):
        f | 5


def test_lambdas_wrap_lambda_function_entities_only():
    with pytest.raises(ValueError, match=r"^Lambda\(\.\.\.\) expects an ET.LambdaFunction or a source-available Python lambda$"):
        qel.Lambda_(5)
    with pytest.raises(ValueError, match="expects an ET.LambdaFunction"):
        qel.Lambda_(qel.EntityUnidentifiedFields_(VARIABLE, {"name": "x"}))
    l = lambda_of("a")
    assert qel.Lambda_(l) == l and l.to_bytes()[:3] == bytes([71, 5, 44])
    assert l.inner_value().to_bytes() == l.to_bytes()[2:]
    assert repr(l) == "Lambda(" + repr(l.inner_value()) + ")"
    # A lambda's parameter names let a function's keyword arguments reach it.
    assert qel.Function_[(qel.Int,): l]  # its one parameter matches the one pattern


def test_simple_methods_wrap_their_entity():
    m = qel.EntityUnidentifiedFields_(SIMPLE_METHOD, {"args": [], "body": []})
    s = qel.SimpleQelMethod_(m)
    assert repr(s) == "SimpleQelMethod(ET.SimpleQelMethod(args=[], body=[]))"
    assert qel.SimpleQelMethod_(s) == s and hash(qel.SimpleQelMethod_(s)) == hash(s)
    assert s.inner_value() == m and s.to_bytes() == bytes([71, 6]) + m.to_bytes()
    assert qel.SimpleQelMethod_.from_bytes(s.to_bytes()) == s
    # Anything else goes to the authoring function, which cannot read Python code yet.
    with pytest.raises(NotImplementedError):
        qel.SimpleQelMethod_(object())
    with pytest.raises(TypeError):
        s | 5


def test_symbolic_ops():
    op = symbolic_op()
    assert op.to_bytes() == bytes([71, 4]) + qel.SymbolicExpression_.to_bytes(Z_PLUS_1)
    assert repr(op) == "func(" + repr(Z_PLUS_1) + ")" == "func((V.z + 1))"
    assert repr(op.inner_value()) == repr(Z_PLUS_1)
    with pytest.raises(ValueError, match="^QelOpSymbolic::__call__ does not accept keyword arguments$"):
        op(1, a=2)
    chain = op | op
    assert type(chain) is qel.QelOpChain_ and repr(chain) == "func((V.z + 1)) | func((V.z + 1))"
    assert type(5 | op) is qel.LazyValue_
    with pytest.raises(TypeError):
        qel.QelOpSymbolic_(Z_PLUS_1)


@pytest.mark.parametrize("cls, data", [
    (qel.Function_, bytes([71, 7, 40, 0])),                   # content is no dict
    (qel.Function_, bytes([71, 7, 36, 0, 7])),                # a byte after the value
    (qel.Lambda_, bytes([71, 5, 7, 0])),                      # no entity with fields
    (qel.SimpleQelMethod_, bytes([71, 6, 36, 0])),
    (qel.QelOpSymbolic_, bytes([71, 4, 7, 0])),               # no symbolic expression
    (qel.QelOpSymbolic_, bytes([71, 7, 36, 0])),              # another layout's header
    (qel.Lambda_, bytes([71, 5])),
])
def test_from_bytes_refuses_what_is_not_one_whole_value(cls, data):
    with pytest.raises(ValueError):
        cls.from_bytes(data)


def test_the_layout_type_objects_reach_the_classes():
    assert qel.Function[qel.Int: U] == qel.Function_[qel.Int: U]
    with pytest.raises(ValueError, match="requires at least one method clause"):
        qel.Function[()]
    l = lambda_of("a")
    assert qel.Lambda(l) == l
    m = qel.SimpleQelMethod_(qel.EntityUnidentifiedFields_(SIMPLE_METHOD, {"args": [], "body": []}))
    assert qel.SimpleQelMethod(m) == m


def test_each_callable_pipes_with_callables_and_plain_values():
    method = qel.SimpleQelMethod_(qel.EntityUnidentifiedFields_(SIMPLE_METHOD, {"args": [], "body": []}))
    for c in (qel.Function_[qel.Int: U], lambda_of("a"), method):
        assert type(c | c) is qel.QelOpChain_ and repr(c | c) == repr(c) + " | " + repr(c)
        lazy = [1] | c
        assert type(lazy) is qel.LazyValue_ and repr(lazy).startswith("[1] | ")
    # A left operand that does not convert, by class.
    for c, error, text in [(qel.Function_[qel.Int: U], ValueError, None),
                           (lambda_of("a"), TypeError,
                            "Invalid argument type passed to `x | Lambda`: x must be convertible to a Qel value"),
                           (method, TypeError, "x | SimpleQelMethod requires x to be convertible to a Qel value")]:
        with pytest.raises(error) as info:
            object() | c
        assert text is None or str(info.value) == text
