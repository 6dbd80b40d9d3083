import os
import subprocess
import sys

import pytest

import qel

S = qel.SymbolicExpression_
ZE = qel.ZExpression_
x = S._new_variable("x")
y = S._new_variable("y")
Z = ZE(qel.bytes_to_qel_value_(bytes.fromhex("23b47b4e9345")))  # the field-less ET.Z entity


def child_env(**overrides):
    return {**os.environ, "PYTHONPATH": ":".join(sys.path), **overrides}


@pytest.mark.parametrize("build, text", [
    (lambda: x, "V.x"),
    (lambda: (x + 1) * y, "((V.x + 1) * V.y)"),
    (lambda: 1 + x, "(1 + V.x)"),
    (lambda: 1 - x, "(1 - V.x)"),
    (lambda: x / 2 // 3 % 4, "(((V.x / 2) // 3) % 4)"),
    (lambda: x @ y << 1 >> 2, "(((V.x @ V.y) << 1) >> 2)"),
    (lambda: (x & 1) | (x ^ 2), "((V.x & 1) | (V.x ^ 2))"),
    (lambda: x ** 2, "(V.x ** 2)"),
    (lambda: pow(x, 2, 5), "(V.x ** 2)"),
    (lambda: 1 < x, "(V.x > 1)"),
    (lambda: x == y, "(V.x == V.y)"),
    (lambda: (x != 1, x <= 1, x >= 1, x < 1), None),
    (lambda: -(x + 1), "-(V.x + 1)"),
    (lambda: -(-x), "--V.x"),
    (lambda: ~x, "~V.x"),
    (lambda: +x, "+V.x"),
    (lambda: x[0], "V.x[0]"),
    (lambda: x["k"], "V.x['k']"),
    (lambda: x.a.b, "V.x.a.b"),
    (lambda: (x + 1).a, "(V.x + 1).a"),
    (lambda: x + "s", "(V.x + 's')"),
    (lambda: x + [1, y], "(V.x + [1, V.y])"),
    (lambda: x + Z, "(V.x + Z)"),
    (lambda: S.__rgt__(x, 3), "(3 > V.x)"),
    (lambda: S.__req__(x, y), "(V.y == V.x)"),
])
def test_symbolic_operators_build_trees(build, text):
    e = build()
    if text is None:
        assert [repr(v) for v in e] == ["(V.x != 1)", "(V.x <= 1)", "(V.x >= 1)", "(V.x < 1)"]
        return
    assert type(e) is S
    assert repr(e) == text and str(e) == text


@pytest.mark.parametrize("build, text", [
    (lambda: Z, "Z"),
    (lambda: Z + 1, "(Z + 1)"),
    (lambda: 1 + Z, "(1 + Z)"),
    (lambda: (Z + 1) * 2, "((Z + 1) * 2)"),
    (lambda: -(Z + 1), "-(Z + 1)"),
    (lambda: ~Z, "~Z"),
    (lambda: +Z, "+Z"),
    (lambda: Z ** 2, "(Z ** 2)"),
    (lambda: pow(Z, 2, 5), "(Z ** 2)"),
    (lambda: Z > 3, "(Z > 3)"),
    (lambda: 3 < Z, "(Z > 3)"),
    (lambda: Z == Z, "(Z == Z)"),
    (lambda: ZE.__rgt__(Z, 3), "(3 > Z)"),
    (lambda: ZE.__rne__(Z, 3), "(3 != Z)"),
    (lambda: Z[0], "Z[0]"),
    (lambda: Z.name, "Z.name"),
    (lambda: Z.a.b, "Z.a.b"),
    (lambda: Z.size, "Z.size"),
    (lambda: Z | 5, "(Z | 5)"),
    (lambda: (Z & 1) ^ (Z << 2) >> 1, "((Z & 1) ^ ((Z << 2) >> 1))"),
    (lambda: Z @ 1 // 2 / 3 % 4 - 5, "(((((Z @ 1) // 2) / 3) % 4) - 5)"),
    (lambda: Z + x, "(Z + V.x)"),
])
def test_z_operators_build_trees(build, text):
    e = build()
    assert type(e) is ZE
    assert repr(e) == text and str(e) == text


def test_encodings_hashes_and_the_class_protocol():
    assert S.to_bytes(x) == bytes.fromhex("3e2c9cae2b4609240911046e616d65110178")
    assert ZE.to_bytes(Z) == bytes.fromhex("3d23b47b4e9345")
    assert S.size(x) == 18 and ZE.size(Z) == 7
    # Built twice from the same operands: the same bytes and hash, though == builds a node.
    a, b = Z > 3, Z > 3
    assert ZE.to_bytes(a) == ZE.to_bytes(b) and hash(a) == hash(b)
    assert hash(x + 1) == hash(x + 1) and hash(x + 1) != hash(x + 2)
    assert type(a == b) is ZE and bool(Z == 1)
    again = ZE.from_bytes(ZE.to_bytes(Z + 1))
    assert type(again) is ZE and repr(again) == "(Z + 1)"
    assert repr(S.from_bytes(S.to_bytes(x.a))) == "V.x.a"
    with pytest.raises(ValueError):
        ZE.from_bytes(S.to_bytes(x))
    with pytest.raises(ValueError):
        S.from_bytes(S.to_bytes(x)[:-1])
    assert type(S._ast(x)).__name__ == "EntityUnidentifiedFields_"
    assert repr(S._new_from_ast(S._ast(x + 1))) == "(V.x + 1)"
    assert repr(ZE(ZE._ast(Z))) == "Z"
    # A long operand keeps the long fields dict (header 37); shorter nodes take the short one.
    assert S.to_bytes(x + 1)[7] == 36 and S.to_bytes(x + "a" * 300)[7] == 37
    assert qel.to_qel_value(x) is not None


def test_attribute_access_builds_dot_nodes():
    assert x.__class__ is S and Z.__class__ is ZE
    assert x.__repr__ == "V.x"  # class attributes that can be called are called with the object
    assert type(x.size) is S and type(x._ast) is S and type(Z.to_bytes) is ZE
    for e in (x, Z):
        with pytest.raises(AttributeError) as info:
            e.__nope__
        assert info.value.args == ("__nope__",)
    assert isinstance(x, S) and isinstance(Z, ZE)


def test_a_z_expression_is_a_type():
    assert repr(qel.UnionType_([qel.Int, Z > 3])) == "(Int | (Z > 3))"
    assert repr(qel.ComplementType_(Z > 3)) == "~(Z > 3)"
    assert type(~Z) is ZE  # ~ builds a node, not a complement type


def test_failures():
    for build in (lambda: Z + object(), lambda: object() - Z, lambda: Z * object(), lambda: Z < object(),
                  lambda: Z[object()], lambda: ZE.__req__(Z, object())):
        with pytest.raises(ValueError) as info:
            build()
        assert str(info.value) == ("Expected an expression which can be converted to a valid QelValue to be "
                                   "passed as the RHS arg in ZExpression addition.")
    for build in (lambda: x * object(), lambda: object() + x, lambda: x == object(), lambda: x[object()],
                  lambda: S.__rle__(x, object())):
        with pytest.raises(ValueError) as info:
            build()
        assert str(info.value) == ("Expected an expression which can be converted to a valid QelValue to be "
                                   "passed as the RHS arg in SymbolicExpression addition.")
    for name in ["", "1x", "a-b", "x y"]:
        with pytest.raises(ValueError) as info:
            S._new_variable(name)
        assert str(info.value) == "Invalid variable name: " + name
    for name in ["x1_", "_", "größe"]:
        assert repr(S._new_variable(name)) == "V." + name
    with pytest.raises(TypeError, match="argument 'name'"):
        S._new_variable(5)
    with pytest.raises(TypeError) as info:
        S("x")
    assert str(info.value) == "No constructor defined for SymbolicExpression_"
    with pytest.raises(qel.PanicException, match="^Expected an Entity_ to be passed as an argument to ZExpression constructor\\."):
        ZE(object())
    with pytest.raises(qel.PanicException, match="^Expected an Entity_ to be passed as an argument to SymbolicExpression constructor\\."):
        S._new_from_ast(object())
    for build in (lambda: ZE(5), lambda: S._new_from_ast("x")):
        with pytest.raises(qel.PanicException, match="^called `Option::unwrap\\(\\)` on a `None` value$"):
            build()
    # Any entity is accepted (here a field-less ET.Variable); only its text form finds it is no node.
    other = ZE(qel.bytes_to_qel_value_(bytes.fromhex("239cae2b4609")))
    with pytest.raises(qel.PanicException, match="^Unexpected entity type in ZExpression AST\\.$"):
        repr(other)


def test_deep_trees_panic_when_printed():
    e = Z
    for _ in range(1100):
        e = e + 1
    with pytest.raises(qel.PanicException, match="maximum nesting depth of 1000 exceeded"):
        repr(e)


def test_calls():
    # "Call" is no built-in type name: without a parent process only the "generate" policy names it.
    code = (
        "import qel\n"
        "S = qel.SymbolicExpression_\n"
        "x, y = S._new_variable('x'), S._new_variable('y')\n"
        "for e in (x(1, y, k=2), x(), x(k=2), x.size(), x.f(x)[0]):\n"
        "    print(repr(e))\n"
        "try:\n"
        "    x(object())\n"
        "except ValueError as e:\n"
        "    print('ValueError', 'could not be converted' in str(e))\n"
    )
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                         env=child_env(QEL_UNKNOWN_ENTITY_TYPE="generate"))
    assert out.stdout.splitlines()[-6:] == [
        "V.x(1, V.y, k=2)", "V.x()", "V.x(k=2)", "V.x.size()", "V.x.f(V.x)[0]", "ValueError True"], out.stderr
