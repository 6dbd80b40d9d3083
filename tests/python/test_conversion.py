import os
import resource
import subprocess
import sys

import pytest

import qel

ENC = qel.as_bytes_for_real_no_shenanigans


def child_env(**overrides):
    """This process's environment (sanitizer preloads included) with the package importable."""
    return {**os.environ, "PYTHONPATH": ":".join(sys.path), **overrides}


def test_value_wrapper_bytes():
    assert qel.Value_("abc").to_bytes() == bytes([6, 13, 5, 0, 0, 0, 0, 0, 0x11, 3, 0x61, 0x62, 0x63])
    w = qel.Value_("abc")
    assert w.size() == 13
    nested = qel.Value_(w)
    assert nested.to_bytes()[:8] == bytes([6, 13, 13, 0, 0, 0, 0, 0])
    assert type(nested.content) is qel.Value_ and nested.content == w
    again = qel.Value_.from_bytes(w.to_bytes())
    assert again == w and hash(again) == hash(w)
    assert (w == 1) is False
    with pytest.raises(TypeError):
        w < w
    with pytest.raises(TypeError, match="argument 'x'"):
        qel.Value_.from_bytes("no")
    with pytest.raises(ValueError):
        qel.Value_.from_bytes(bytes([6, 13, 99, 0, 0, 0, 0, 0, 7, 0]))


@pytest.mark.parametrize(
    "obj, head",
    [
        (None, b"\x07\x00"),
        (True, b"\x08\x01"),
        (False, b"\x08\x00"),
        (1, b"\x0a\x01\x00\x00\x00"),
        (-(2**31), b"\x0a\x00\x00\x00\x80"),
        (2**31, b"\x0b\x00\x00\x00\x80\x00\x00\x00\x00"),
        (2**63, b"\x0c" + (2**63).to_bytes(16, "little", signed=True)),
        (-(2**127), b"\x0c" + (-(2**127)).to_bytes(16, "little", signed=True)),
        (1.0, b"\x10" + bytes.fromhex("000000000000f03f")),
        (1 + 2j, b"\x63" + bytes.fromhex("000000000000f03f") + bytes.fromhex("0000000000000040")),
        ("", b"\x11\x00"),
        ("é", b"\x11\x02\xc3\xa9"),
        (b"ab", b"\x14\x02ab"),
        ([], b"\x28\x00"),
        ((), b"\x28\x00"),
        ({}, b"\x24\x00"),
        (set(), b"\x60\x00"),
        (..., b"\x2f\x02"),
        (slice(1, None, 2), b"\x2f\x03\x28\x0c\x0a\x01\x00\x00\x00\x07\x00\x0a\x02\x00\x00\x00"),
        (frozenset([1]), b"\x28\x05\x0a\x01\x00\x00\x00"),
        (range(2), b"\x28\x0a\x0a\x00\x00\x00\x00\x0a\x01\x00\x00\x00"),
        (bytearray(b"ab"), b"\x28\x0a\x0a\x61\x00\x00\x00\x0a\x62\x00\x00\x00"),
        ({"a": 1}, b"\x24\x08\x11\x01a\x0a\x01\x00\x00\x00"),
    ],
)
def test_python_objects_take_their_layouts(obj, head):
    assert ENC(obj) == head


@pytest.mark.parametrize("n, code", [(255, 0x11), (256, 0x12), (65535, 0x12), (65536, 0x13)])
def test_text_and_bytes_lengths(n, code):
    assert ENC("x" * n)[0] == code
    assert ENC(b"x" * n)[0] == code + 3


def test_value_objects_pass_through_and_come_back_as_their_classes():
    v = qel.to_qel_value(5)
    assert type(v).__name__ == "Int32_"
    assert type(qel.to_qel_value(True)).__name__ == "Bool_"
    assert type(qel.to_qel_value(None)).__name__ == "Nil_"
    assert ENC(v) == ENC(5)
    w = qel.Value_(1)
    assert ENC([w]) == b"\x28\x0d" + w.to_bytes()  # a Value_ is not unwrapped

    class MyInt(int):
        pass

    assert ENC(MyInt(3)) == ENC(3)


def test_failures_are_texts_that_chain():
    with pytest.raises(ValueError) as info:
        qel.to_qel_value(2**127)
    assert str(info.value) == "TypeError: 'int' object is not iterable"
    with pytest.raises(ValueError) as info:
        qel.to_qel_value([[object()]])
    text = str(info.value)
    assert text.startswith("ValueError: Error in `_py_iterable_to_array`: Item [<object object at")
    assert "Reason: ValueError: Error in `_py_iterable_to_array`: Item <object object at" in text
    assert text.endswith("Reason: TypeError: 'object' object is not iterable")


def test_set_bytes_do_not_depend_on_hash_seed():
    code = "import qel; print(qel.as_bytes_for_real_no_shenanigans({'a', 'b', 'c', 1, 2.5}).hex())"
    outs = {
        subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True,
                       env=child_env(PYTHONHASHSEED=seed)).stdout
        for seed in ("1", "2")
    }
    assert len(outs) == 1


def test_qel_hash_matches_siphash13_of_cpython_under_hash_seed_zero():
    code = (
        "import qel\n"
        "for v in [5, 'abc', b'x'*300, [1, 2], {'k': None}]:\n"
        "    enc = qel.as_bytes_for_real_no_shenanigans(v)\n"
        "    w = qel.Value_.from_bytes(bytes([6, 13]) + len(enc).to_bytes(6, 'little') + enc)\n"
        "    inner = len(w.to_bytes()).to_bytes(8, 'little') + w.to_bytes()\n"
        "    h = hash(inner)\n"
        "    assert hash(w) == h, (v, hash(w), h)\n"
        "print('ok')\n"
    )
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                         env=child_env(PYTHONHASHSEED="0"))
    assert out.stdout.strip() == "ok", out.stderr


def test_module_functions():
    assert qel.qel_value_to_py(True) is True
    assert qel.qel_value_to_py(qel.to_qel_value(False)) is False
    v = qel.bytes_to_qel_value_(bytes([10, 7, 0, 0, 0]))
    assert type(v).__name__ == "Int32_" and ENC(v) == bytes([10, 7, 0, 0, 0])
    with pytest.raises(TypeError, match="^argument 'b': "):
        qel.bytes_to_qel_value_(bytearray(b"\x07\x00"))
    with pytest.raises(ValueError, match="^Qel value is empty$"):
        qel.bytes_to_qel_value_(b"")
    with pytest.raises(ValueError, match="^StringLong claims 1099511627785 bytes, received 9$"):
        qel.bytes_to_qel_value_(bytes([19]) + (2**40).to_bytes(8, "little"))
    assert type(qel._py_iterable_to_array([])).__name__ == "Array1_"
    assert type(qel._py_iterable_to_array(range(200))).__name__ == "Array2_"
    with pytest.raises(ValueError) as info:
        qel._py_iterable_to_array(5)
    assert str(info.value).endswith("Value: 5")

    class Long:
        def __repr__(self):
            return "r" * 200

    with pytest.raises(ValueError) as info:
        qel._py_iterable_to_array(Long())
    assert str(info.value).endswith("Value: " + "r" * 150 + "...")


def test_callables_go_to_the_lambda_parser():
    # "ParsingPyLambda" is no built-in type: without a parent process, only the "generate"
    # policy gives it a token.
    with pytest.raises(qel.PanicException, match="^ErrorType: Could not get or generate encoding in constructor$"):
        qel.to_qel_value(lambda x: x)
    code = (
        "import qel\n"
        "try:\n"
        "    qel.to_qel_value(lambda x: x)\n"
        "except ValueError as e:\n"
        "    print(str(e))\n"
    )
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                         env=child_env(QEL_UNKNOWN_ENTITY_TYPE="generate"))
    assert out.stdout.startswith("Failed to convert Python lambda: "), out.stderr


def test_benchmark_array_of_entities(capfd):
    empty = qel.construct_variable_length_array_for_benchmark(0)
    assert type(empty).__name__ == "Array1_"
    enc = qel.as_bytes_for_real_no_shenanigans(empty)
    assert enc == b"\x28" + bytes([len(enc) - 2]) + b"\x0a\x2a\x00\x00\x00" + b"\x11\x0ehello qel \xf0\x9f\x8c\xbf"
    printed = capfd.readouterr().out
    assert printed.startswith("ET.City(\n  name='Paris',\n  founded=534,\n  population=67000000.1,")
    assert printed.endswith("  international_ranking=29\n)\n")
    three = qel.as_bytes_for_real_no_shenanigans(qel.construct_variable_length_array_for_benchmark(3))
    assert three[0] == 41
    entity_start = three.index(b"\x2c")  # the first entity after 42 and the greeting
    entity = three[entity_start:entity_start + (len(three) - entity_start) // 3]
    assert three[entity_start:] == entity * 3


NESTING_SCRIPT = """
import qel

class L(list):
    pass

def nest(make, depth=200000):
    x = None
    for _ in range(depth):
        x = make(x)
    return x

cases = {
    "list": lambda x: [x],
    "tuple": lambda x: (x,),
    "dict": lambda x: {"k": x},
    "list subclass": lambda x: L([x]),
    "set of tuples": lambda x: (1, x),
}
for name, make in cases.items():
    try:
        qel.to_qel_value(nest(make))
    except (RecursionError, ValueError) as e:
        assert isinstance(e, RecursionError) or "RecursionError" in str(e), (name, str(e)[-300:])
        print(name, type(e).__name__)
    else:
        raise AssertionError(name + " converted")
# Nesting within the limit still converts.
assert qel.as_bytes_for_real_no_shenanigans(nest(lambda x: [x], 100)).startswith(bytes([40]))
print("alive")
"""


def test_deep_nesting_fails_cleanly_instead_of_exhausting_the_stack():
    done = subprocess.run([sys.executable, "-c", NESTING_SCRIPT], env=child_env(),
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr[-2000:]
    assert done.stdout.splitlines()[-1] == "alive"
    assert "list RecursionError" in done.stdout


DEEP_PRINT_SCRIPT = """
import qel

def wrapped_arrays(depth):
    c = bytes([7, 0])
    for _ in range(depth):
        c = bytes([41]) + len(c).to_bytes(8, "little") + c
    return qel.Value_.from_bytes(bytes([6, 13]) + len(c).to_bytes(6, "little") + c)

assert repr(wrapped_arrays(900)).count("[") == 900
try:
    repr(wrapped_arrays(100000))
except qel.PanicException as e:
    assert str(e) == "maximum nesting depth of 1000 exceeded while printing a value", str(e)
else:
    raise AssertionError("printed")
assert repr(wrapped_arrays(2)) == "Value([[nil]])"
print("alive")
"""


def roomy_stack():
    # The guard stops printing at a fixed depth; the frames below it are several times larger
    # in the sanitized debug build than in an optimised one, so the child gets a stack that
    # holds them in either.
    hard = resource.getrlimit(resource.RLIMIT_STACK)[1]
    want = 256 << 20 if hard == resource.RLIM_INFINITY else min(256 << 20, hard)
    resource.setrlimit(resource.RLIMIT_STACK, (want, hard))


def test_printing_a_deeply_nested_value_fails_cleanly():
    done = subprocess.run([sys.executable, "-c", DEEP_PRINT_SCRIPT], env=child_env(),
                          capture_output=True, text=True, timeout=300, preexec_fn=roomy_stack)
    assert done.returncode == 0, done.stderr[-2000:]
    assert done.stdout.splitlines()[-1] == "alive"


def test_nested_lengths_from_python_bytes_are_checked():
    lying_element = bytes([40, 9, 22]) + (2**44).to_bytes(8, "little")  # an Array1 around a BytesLong
    with pytest.raises(ValueError, match="^BytesLong claims 17592186044425 bytes, received 9$"):
        qel.bytes_to_qel_value_(lying_element)
    with pytest.raises(ValueError, match="content is not one complete value"):
        qel.Value_.from_bytes(bytes([6, 13, len(lying_element), 0, 0, 0, 0, 0]) + lying_element)
    good = ENC([b"x", {"k": [1, 2]}])
    assert ENC(qel.bytes_to_qel_value_(good)) == good
    assert qel.Value_.from_bytes(qel.Value_([b"x"]).to_bytes()) == qel.Value_([b"x"])


def test_lists_convert_through_their_iterator():
    def changing(change):
        items = []

        class Changer:  # converted as an iterable, running Python code mid-conversion
            def __iter__(self):
                change(items)
                return iter([0])

        items.extend([Changer(), 1, 2])
        return items

    grown = changing(lambda items: items.append(7))
    assert repr(qel.Value_(grown)) == "Value([[0], 1, 2, 7])"
    shrunk = changing(lambda items: items.clear())
    assert repr(qel.Value_(shrunk)) == "Value([[0]])"


def test_an_object_whose_text_form_raises_ends_the_conversion_with_a_panic():
    class Broken:
        def __repr__(self):
            raise RuntimeError("no text form")

    with pytest.raises(qel.PanicException, match="no text form"):
        qel.to_qel_value(Broken())


def test_value_objects_an_iterable_lets_go_of_are_kept_whole():
    # A generator's items are dropped as soon as the next one is asked for: the values read out of
    # them must not depend on the objects living on.
    texts = ["y" * 200 + str(i) for i in range(50)]
    converted = qel.to_qel_value(qel.to_qel_value(t) for t in texts)
    assert [str(converted[i]) for i in range(len(texts))] == texts
