import pytest

import qel

UID = "🧊-3a551f2bea454c287346-547665765756754367657671"


@pytest.fixture
def u():
    return qel.QelOpEmptyUID_(UID)


@pytest.fixture
def c(u):
    return qel.QelOpChain_([[None, u, [1, 2], {"key": 3}]])


def test_op_by_uid_reads_back(u):
    assert u.size() == 23
    assert u.to_bytes()[0] == 24
    assert repr(u) == f"QelOp('{UID}')"
    assert u._uid() == UID
    assert u == qel.QelOpEmptyUID_(UID) and hash(u) == hash(qel.QelOpEmptyUID_(UID))
    assert qel.QelOpEmptyUID_.from_bytes(u.to_bytes() + b"extra") == u
    with pytest.raises(TypeError, match=r"Square bracket syntax is not supported for QelOp 'QelOp\('🧊-3a55"):
        u[1]


def test_bracket_ops_answer_with_a_dict():
    op = qel.QelOpEmptyUID_("🧊-75521156acd55cae9d9d-547665765756754367657671")
    d = op[7]
    assert d["a"] == 42 and d["args"] == 7


def test_one_deferred_call_prints_as_the_call(u, c):
    assert repr(c) == repr(u) + "(1, 2, key=3)"
    assert repr(c | c) == repr(c) + " | " + repr(c)
    assert c[0] == qel.QelOpChain_([[None, u, [1, 2], {"key": 3}]])[0]


@pytest.mark.parametrize(
    "key, shown",
    [
        ("class", "**{'class': 3}"),
        ("x-y", "**{'x-y': 3}"),
        ("é", "**{'é': 3}"),
        ("_x1", "_x1=3"),
        ("", "**{'': 3}"),
    ],
)
def test_keyword_forms(u, key, shown):
    assert repr(qel.QelOpChain_([[None, u, [], {key: 3}]])) == repr(u) + "(" + shown + ")"


def test_empty_chain(c):
    e = qel.QelOpChain_([])
    assert e.to_bytes() == bytes([25] + [0] * 8) and e.size() == 9
    assert repr(e) == "QelOpChain_([])"
    with pytest.raises(IndexError, match=r"Index out of bounds for Array2.get\(n\)"):
        e[0]
    it = c._iter_for_patching_()
    assert type(it).__name__ == "IteratorArray1"
    assert it._next_for_patching_() == c[0]
    with pytest.raises(StopIteration):
        it._next_for_patching_()


def test_storage_form_wraps_after_80_bytes():
    # Bare integers are not terms: the chain prints its storage form.
    assert repr(qel.QelOpChain_([1, 2])) == "QelOpChain_([1, 2])"
    assert repr(qel.QelOpChain_(["a" * 63])) == "QelOpChain_(['" + "a" * 63 + "'])"  # 80 bytes: one line
    assert repr(qel.QelOpChain_(["a" * 64])) == "QelOpChain_([\n  '" + "a" * 64 + "'\n])"  # 81: several
    long = qel.QelOpChain_(["a" * 40, "b" * 40])
    assert repr(long) == "QelOpChain_([\n  '" + "a" * 40 + "',\n  '" + "b" * 40 + "'\n])"


@pytest.mark.parametrize(
    "term, message",
    [
        (7, "invalid QelOpChain stage 0: expected a represented callable or deferred QelOp call, got Int32(7)"),
        ([None, 1, 2], "invalid QelOpChain stage 0: deferred QelOp call must contain exactly four fields, got 3 in"),
        ([1, 2, [], {}], "invalid QelOpChain stage 0: deferred QelOp call field zero must be Nil, got Int32(1)"),
        # the arguments are tested before the op
        ([None, 9, 5, {}], "invalid QelOpChain stage 0: deferred QelOp call arguments must be an Array, got Int32(5)"),
        ([None, 9, [], 5], "keyword arguments must be a Dict, got Int32(5)"),
        ([None, 9, [], {}], "field one must be a UID, hash, or SimpleQelMethod QelOp, got Int32(9)"),
    ],
)
def test_value_into_chain_checks_every_term(term, message):
    with pytest.raises(ValueError) as e:
        5 | qel.QelOpChain_([term])
    assert message in str(e.value) and str(e.value).startswith("invalid QelOpChain stage 0: ")


def test_chain_call_arity(c):
    with pytest.raises(TypeError, match="only supported for one positional argument"):
        c(1, 2)
    with pytest.raises(TypeError, match="only supported for one positional argument"):
        c(1, k=2)
    assert qel.QelOpChain_([])(5) == 5


@pytest.mark.parametrize(
    "text, message",
    [
        ("🗿-", "Hash must be 32 bytes long, got 0"),
        ("🗿-abc", "Error converting hash to bytes: Odd number of digits"),
        ("🗿-azc", "Error converting hash to bytes: Odd number of digits"),
        ("🗿-zz" + "ab" * 31, "Error converting hash to bytes: Invalid character 'z' at position 0"),
        ("🗿-" + "ab" * 33, "Hash must be 32 bytes long, got 33"),
        ("ab" * 32, "Hash must start with '🗿-'. Input was: " + "ab" * 32),
    ],
)
def test_op_by_hash_refusals(text, message):
    with pytest.raises(ValueError) as e:
        qel.QelOpEmptyHash_(text)
    assert str(e.value) == message


def test_op_by_hash_reads_back():
    h = qel.QelOpEmptyHash_("🗿-" + "AB" * 32)
    assert h.content_hash() == "ab" * 32 and h.size() == 33
    assert repr(h) == "QelOp('🗿-" + "ab" * 32 + "')"
    assert h == qel.QelOpEmptyHash_("🗿-" + "ab" * 32)
    assert qel.QelOpEmptyHash_.from_bytes(h.to_bytes()) == h
    with pytest.raises(ValueError):
        qel.QelOpEmptyHash_.from_bytes(h.to_bytes() + b"\x00")
    with pytest.raises(ValueError):
        qel.QelOpEmptyHash_.from_bytes(h.to_bytes()[:20])


def test_lazy_values(c, capfd):
    lazy = 5 | c
    assert isinstance(lazy, qel.LazyValue_)
    assert repr(lazy) == "5 | " + repr(c)
    assert lazy == qel.LazyValue_([5, c])
    assert lazy[0] == 5 and lazy[1] == c
    longer = lazy | c
    assert repr(longer) == "5 | " + repr(c) + " | " + repr(c)
    assert repr(lazy) == "5 | " + repr(c)  # unchanged
    assert repr(qel.LazyValue_([])) == "LazyValue_([])"
    assert qel.LazyValue_([]).to_bytes() == bytes([28] + [0] * 8)
    assert repr(qel.LazyValue_([1, 2, 3])) == "LazyValue_([1, 2, 3])"
    assert qel.LazyValue_([7, qel.QelOpChain_([])])() == 7
    capfd.readouterr()
    qel.LazyValue_([]).__init__()
    out = capfd.readouterr().out.splitlines()
    assert out[0].startswith("🌱 #new called: Created LazyValue at 0x")
    assert out[1] == "Python __init__ called"
    assert out[2].startswith("✅ __init__ called: Created LazyValue at 0x")


def test_forcing_refuses_a_malformed_lazy_value():
    with pytest.raises(ValueError):
        qel.LazyValue_([1, 2, 3])()
    with pytest.raises(ValueError, match="LazyValue did not evaluate to a Bool when __bool__ was called"):
        bool(qel.LazyValue_([1]))
    assert bool(qel.LazyValue_([True, qel.QelOpChain_([])])) is True


def test_collecting_ops(c):
    collect = qel.CollectingOp_([[], None])
    assert repr(collect) == "collect"
    joined = c | collect
    assert isinstance(joined, qel.CollectingOp_)
    assert repr(joined) == repr(c) + " | collect"
    assert 5 | collect == 5
    assert qel.LazyValue_([6, qel.QelOpChain_([])]) | collect == 6
    with pytest.raises(IndexError, match=r"Index out of bounds for Array2.get\(n\)"):
        collect[2]
    with pytest.raises(ValueError, match="CollectingOp is missing its QelOpChain term"):
        repr(qel.CollectingOp_([1, None]))
    with pytest.raises(ValueError, match="CollectingOp is missing its nil terminal marker"):
        repr(qel.CollectingOp_([[], 1]))
    with pytest.raises(TypeError, match="it could not be converted to a QelValue: <object"):
        object() | collect


def test_streams(c, u):
    s = qel.StreamNamed_("ab" * 10)
    assert qel.StreamNamed_("🍃-" + "AB" * 10) == s and s.size() == 12
    assert repr(s) == "Stream('🍃-" + "ab" * 10 + "')"
    d = s | c
    assert isinstance(d, qel.StreamDerived_)
    assert repr(d) == repr(s) + " | " + repr(c)
    assert d.size() == 10 + 12 + len(c[0].to_bytes())
    assert d.root == s and d.op_chain == c
    dd = d | c
    assert dd.op_chain == c | c and dd.root == s
    assert d.op_chain == c
    assert qel.StreamDerived_(s, c) == d
    with pytest.raises(ValueError, match="StreamDerived requires at least one QelOp term"):
        qel.StreamDerived_(s, qel.QelOpChain_([]))
    for bad in (5, "x"):
        with pytest.raises(ValueError, match="Stream can only be piped into a QelOp"):
            s | bad
        with pytest.raises(ValueError, match="Stream can only be piped into a QelOp"):
            d | bad
    for text in ("ab" * 9 + "a", "ab" * 10 + "a", "zz" + "ab" * 9):
        with pytest.raises(ValueError, match="^InvalidUID: Error.InvalidUID"):
            qel.StreamNamed_(text)


@pytest.mark.parametrize(
    "cls, data",
    [
        (qel.QelOpChain_, bytes([25, 5, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5])),  # payload is no values
        (qel.QelOpChain_, bytes([25, 9, 0, 0, 0, 0, 0, 0, 0])),  # length past the end
        (qel.QelOpChain_, bytes([25] + [0] * 8 + [0])),  # a byte after the value
        (qel.LazyValue_, bytes([28, 3, 0, 0, 0, 0, 0, 0, 0, 99, 0, 0])),
        (qel.CollectingOp_, bytes([27, 1, 0, 0, 0, 0, 0, 0, 0, 200])),
        (qel.StreamDerived_, bytes([64, 2, 12, 0, 0, 0, 0, 0, 0, 0, 64, 1] + [0] * 10)),  # no stage
        (qel.QelOpEmptyUID_, bytes([24] + [0] * 5)),
    ],
)
def test_from_bytes_takes_only_one_whole_value(cls, data):
    with pytest.raises(ValueError):
        cls.from_bytes(data)


def test_from_bytes_round_trips(c):
    for v in (c, 5 | c, c | qel.CollectingOp_([[], None]), qel.StreamNamed_("ab" * 10) | c):
        assert type(v).from_bytes(v.to_bytes()) == v


CROSS = "🧊-662d3ae0bd1435edd3bb-547665765756754367657671"


@pytest.mark.parametrize("args, kwargs", [
    ([[1, 0, 0], [0, 1, 0]], {}),      # positional: the fast path
    ([[1, 0, 0]], {"y": [0, 1, 0]}),   # a keyword: the full call
])
def test_calling_an_op_by_uid(args, kwargs):
    out = qel.QelOpEmptyUID_(CROSS)(*args, **kwargs)
    z = b"".join(bytes([11]) + v.to_bytes(8, "little", signed=True) for v in (0, 0, 1))
    assert out.to_bytes() == bytes([40, 27]) + z


def test_calling_an_op_by_uid_refuses_unconvertible_arguments():
    with pytest.raises(ValueError):
        qel.QelOpEmptyUID_(CROSS)(object())
