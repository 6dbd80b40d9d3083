"""Effects over the compiled methods: signature codes, entry points, registration of a compiled
method under a method UID, and the snapshots of the method dispatch store and the legacy
function specification store."""
import pytest

import qel

U = lambda f: qel.QelOpEmptyUID_("🧊-" + f + "-547665765756754367657671")
run = U("b7ccd6b3423b30293645")
FX = qel.FXSymbolType_()
METHOD = qel.EntityType(name="MethodDefinition")
SUCCESS = qel.EntityType(name="Success")
CROSS_PRODUCT = qel.EntitySnapshot_(METHOD, "🧊-1bedfcade951df96e6d2-547665765756754367657671")
ARRAYS_TO_ARRAY = [[qel.Array, qel.Array], qel.Array]  # cross_product's signature, code 0


def error(name, description, **more):
    return qel.ErrorWithoutUID_(qel.ErrorType_.new(name), description=description, **more)


def raised(fx):
    with pytest.raises(ValueError) as e:
        qel.qelop_empty_uid_call_method(run, [fx], {})
    return str(e.value)


def cross_product_pointer():
    return run(FX.GetRustMethodPointer(method=CROSS_PRODUCT))


def test_entry_point_and_signature_code():
    found = cross_product_pointer()
    assert len(found.to_bytes()) == 51 and found.to_bytes()[-5:] == bytes([13, 0, 0, 0, 0])
    code = qel.qelop_empty_uid_call_method(run, [FX.GetOrCreateFnSignatureEncoding(signature=ARRAYS_TO_ARRAY)], {})
    assert code.to_bytes() == bytes([13, 0, 0, 0, 0])
    # Not compiled, or not a snapshot: nil, not an error.
    assert repr(run(FX.GetRustMethodPointer(method=qel.EntitySnapshot_(METHOD, "🧊-" + "ab" * 10 + "-547665765756754367657671")))) == "nil"
    assert repr(run(FX.GetRustMethodPointer(method=METHOD(hash="x")))) == "nil"


@pytest.mark.parametrize("fx, expected", [
    (FX.GetRustMethodPointer(), error("GetRustMethodPointer", "'method' is required in 'FX.GetRustMethodPointer(method=...)'")),
    (FX.GetRustMethodPointer(method="m"), error(
        "GetRustMethodPointer", "'method' must be an Entity in 'FX.GetRustMethodPointer(method=...)'",
        expected_type="Entity", got_type=qel.String, got_value="m")),
    (FX.GetRustMethodPointer(method=CROSS_PRODUCT, x=1), error(
        "GetRustMethodPointer", "Unexpected field 'x' in 'FX.GetRustMethodPointer'. Expected fields: {\"method\"}")),
    (FX.GetOrCreateFnSignatureEncoding(), error(
        "GetOrCreateFnSignatureEncoding", "'signature' is required in 'FX.GetOrCreateFnSignatureEncoding(signature=...)'")),
    (FX.GetOrCreateFnSignatureEncoding(signature="s"), error(
        "GetOrCreateFnSignatureEncoding", "'signature' must be an Array in 'FX.GetOrCreateFnSignatureEncoding(signature=...)'",
        expected_type="Array", got_type=qel.String, got_value="s")),
    (FX.GetOrCreateFnSignatureEncoding(signature=ARRAYS_TO_ARRAY, extra=1), error(
        "GetOrCreateFnSignatureEncoding",
        "Unexpected field 'extra' in 'FX.GetOrCreateFnSignatureEncoding'. Expected fields: {\"signature\"}")),
    (FX.MethodStoreSnapshot(a=1), error("MethodStoreSnapshot", "Unexpected field 'a' in 'FX.MethodStoreSnapshot'. Expected fields: {}")),
    (FX.FunctionSpecStoreSnapshot(a=1), error(
        "FunctionSpecStoreSnapshot", "Unexpected field 'a' in 'FX.FunctionSpecStoreSnapshot'. Expected fields: {}")),
])
def test_refused_requests(fx, expected):
    assert repr(run(fx)) == repr(expected)


def test_error_values_reach_python_as_value_errors():
    assert "'method' must be an Entity in 'FX.GetRustMethodPointer(method=...)'" in raised(FX.GetRustMethodPointer(method="m"))
    text = raised(FX.GetOrCreateFnSignatureEncoding(signature=[[qel.Array], qel.Array, qel.Array]))
    assert "not found in encoding database" in text


def test_unknown_signature_is_not_given_a_code():
    r = run(FX.GetOrCreateFnSignatureEncoding(signature=[]))
    assert repr(r).startswith("Error.KeyNotFound(")
    assert str(r.what).startswith("Signature ") and str(r.what).endswith(" not found in encoding database")


ADD = "AddCompiledMethodImplementationToStore"


def add_error(description):
    return error(ADD, description)


MISSING_METHOD = add_error("'method' is required in 'FX.AddCompiledMethodImplementationToStore(method=...)' and must be EntitySnapshot")
BAD_FN_PTR = add_error("'fn_ptr' is required in 'FX.AddCompiledMethodImplementationToStore(fn_ptr=...)' and must be an integer")
BAD_SIGNATURE = add_error("'signature' is required in 'FX.AddCompiledMethodImplementationToStore(signature=...)' and must be an array")
UNKNOWN_ENTRY = add_error("'fn_ptr' must be a known compiled entry point for this signature")


@pytest.mark.parametrize("fields, expected", [
    ({}, MISSING_METHOD),
    ({"method": METHOD(hash="x"), "fn_ptr": -1}, MISSING_METHOD),  # method is checked first
    ({"method": CROSS_PRODUCT}, BAD_FN_PTR),
    ({"method": CROSS_PRODUCT, "fn_ptr": qel.Int64_(-1)}, BAD_FN_PTR),
    ({"method": CROSS_PRODUCT, "fn_ptr": 2 ** 64}, BAD_FN_PTR),
    ({"method": CROSS_PRODUCT, "fn_ptr": "1"}, BAD_FN_PTR),
    ({"method": CROSS_PRODUCT, "fn_ptr": 1}, BAD_SIGNATURE),
    ({"method": CROSS_PRODUCT, "fn_ptr": 1, "signature": "s"}, BAD_SIGNATURE),
    ({"method": CROSS_PRODUCT, "fn_ptr": 1, "signature": ARRAYS_TO_ARRAY, "x": 1}, add_error(
        "Unexpected field 'x' in 'FX.AddCompiledMethodImplementationToStore'. "
        "Expected fields: [\"method\", \"fn_ptr\", \"signature\"]")),
    # Addresses the process does not know under that code are refused rather than jumped to later.
    ({"method": CROSS_PRODUCT, "fn_ptr": 1, "signature": ARRAYS_TO_ARRAY}, UNKNOWN_ENTRY),
    ({"method": CROSS_PRODUCT, "fn_ptr": qel.UInt8_(1), "signature": ARRAYS_TO_ARRAY}, UNKNOWN_ENTRY),
])
def test_registration_refusals(fields, expected, capfd):
    before = run(FX.MethodStoreSnapshot())
    assert repr(run(getattr(FX, ADD)(**fields))) == repr(expected)
    assert capfd.readouterr().out == ""
    assert run(FX.MethodStoreSnapshot()) == before


def test_registration_with_an_entry_point_under_another_code_is_refused():
    fn_ptr = cross_product_pointer()["fn_ptr"]
    other = [[qel.Array], qel.Array]
    code = run(FX.GetOrCreateFnSignatureEncoding(signature=other))
    assert code.to_bytes() != bytes([13, 0, 0, 0, 0])  # a known signature of another code
    assert repr(run(getattr(FX, ADD)(method=CROSS_PRODUCT, fn_ptr=fn_ptr, signature=other))) == repr(UNKNOWN_ENTRY)
    r = run(getattr(FX, ADD)(method=CROSS_PRODUCT, fn_ptr=fn_ptr, signature=[[qel.Array, qel.Array, qel.Array], qel.String]))
    assert repr(r).startswith("Error.KeyNotFound(") or repr(r) == repr(UNKNOWN_ENTRY)


def test_registration_and_method_store_snapshot(capfd):
    pointer = cross_product_pointer()
    fn_ptr = pointer["fn_ptr"]
    before = run(FX.MethodStoreSnapshot())
    assert len(before) >= 1
    assert before[CROSS_PRODUCT] == {"type": "CompiledMethod", "fn_ptr": fn_ptr, "method_sig_encoding": qel.UInt32_(0)}

    # A fresh UID calls cross_product's entry point from now on; it is appended to the listing.
    fresh = qel.EntitySnapshot_(METHOD, "🧊-" + "5e" * 10 + "-547665765756754367657671")
    for _ in range(2):
        r = run(getattr(FX, ADD)(method=fresh, fn_ptr=fn_ptr, signature=ARRAYS_TO_ARRAY))
        assert repr(r) == repr(SUCCESS(status="✅ added compiled method"))
    out = capfd.readouterr().out.splitlines()
    assert len(out) == 2 and out[0] == out[1]
    assert out[0].startswith("🔥 add_compiled_method_to_method_dispatch_store inserting sig=")
    assert out[0].endswith(f"   method_sig_encoding=0   fn_ptr={int(fn_ptr)}")
    after = run(FX.MethodStoreSnapshot())
    assert len(after) == len(before) + 1  # registered twice, listed once
    assert after[fresh] == before[CROSS_PRODUCT]
    assert repr(run(FX.GetRustMethodPointer(method=fresh))) == "nil"  # the lookup knows only the compiled rows

    # Re-registering a compiled method keeps its place in the listing.
    assert repr(run(getattr(FX, ADD)(method=CROSS_PRODUCT, fn_ptr=fn_ptr, signature=ARRAYS_TO_ARRAY))) == \
        repr(SUCCESS(status="✅ added compiled method"))
    assert run(FX.MethodStoreSnapshot()) == after


def test_function_spec_store_snapshot():
    r = run(FX.FunctionSpecStoreSnapshot())
    assert repr(r).startswith("ET.Success(\n  content={")
    assert r.content == qel.function_specification_store.snapshot()
