"""The content store effects: second-generation function definitions, method implementations
and coupled-methods modules stored under keys computed from their content, fetched by key and
listed by kind."""
import pytest

import qel

U = lambda f: qel.QelOpEmptyUID_("🧊-" + f + "-547665765756754367657671")
run = U("b7ccd6b3423b30293645")
merkle_hash = U("a26fc8b4147b07622e10")
b = qel.as_bytes_for_real_no_shenanigans
FX = qel.FXSymbolType_()
FUNCTION = qel.EntityType(name="FunctionDefinition")
PYTHON_METHOD = qel.EntityType(name="MethodDefinitionPython")
METHOD = qel.EntityType(name="MethodDefinition")


def error(name, description, **more):
    return qel.ErrorWithoutUID_(qel.ErrorType_.new(name), description=description, **more)


def method_record(body):
    return PYTHON_METHOD(args_=[{"name": "x", "type": "Int"}], body=body, language="Python", return_type={"type": "Int"})


def reference(token, digest=bytes(32)):
    return qel.bytes_to_qel_value_(bytes([87, 1]) + token + digest)


def test_function_definitions_by_hash_qelop():
    method_ref = run(FX.InsertIntoMethodImplementationStore(value=method_record("return x + 1")))
    record = FUNCTION(method_=[method_ref], name="plus_one")
    key = run(FX.InsertIntoFunctionSpecStore(value=record))
    assert b(key)[0] == 85 and len(b(key)) == 33
    assert b(key)[1:] == b(merkle_hash(record))[7:]  # the hash part of the record's Merkle hash
    before = run(FX.FunctionSpecStoreSnapshotV2())
    assert run(FX.InsertIntoFunctionSpecStore(value=record)) == key  # the same content, the same key, one entry
    snapshot = run(FX.FunctionSpecStoreSnapshotV2())
    assert len(snapshot) == len(before) and snapshot[key] == record and b(snapshot)[:2] == bytes([82, 3])
    assert run(FX.GetFromFunctionSpecStore(key=key)) == record
    assert repr(run(FX.GetFromFunctionSpecStore(key=qel.QelOpEmptyHash_("🗿-" + "0" * 64)))) == "nil"
    # Every reference of the stored function names a stored method implementation.
    assert run(FX.GetFromMethodImplementationStore(key=run(FX.GetFromFunctionSpecStore(key=key)).method_[0])) == \
        method_record("return x + 1")


def test_method_implementations_by_merkle_reference():
    functions = len(run(FX.FunctionSpecStoreSnapshotV2()))
    record = method_record("return x * 2")
    ref = run(FX.InsertIntoMethodImplementationStore(value=record))
    assert b(ref) == b(merkle_hash(record)) and b(ref)[:2] == bytes([87, 1]) and len(b(ref)) == 39
    assert run(FX.InsertIntoMethodImplementationStore(value=record)) == ref
    assert run(FX.GetFromMethodImplementationStore(key=ref)) == record
    other = METHOD(hash="x", language="Rust")
    other_ref = run(FX.InsertIntoMethodImplementationStore(value=other))
    methods = run(FX.MethodImplementationStoreSnapshot())
    assert methods[ref] == record and methods[other_ref] == other
    assert len(run(FX.FunctionSpecStoreSnapshotV2())) == functions  # method records are not listed as functions
    # A reference of the right form naming nothing stored is no error.
    assert repr(run(FX.GetFromMethodImplementationStore(key=reference(b(ref)[2:7])))) == "nil"


GET_FN = "GetFromFunctionSpecStore"
GET_METHOD = "GetFromMethodImplementationStore"
GET_MODULE = "GetFromCoupledMethodsModuleStore"
INS_FN = "InsertIntoFunctionSpecStore"
INS_METHOD = "InsertIntoMethodImplementationStore"
INS_MODULE = "InsertIntoCoupledMethodsModuleStore"
METHOD_KEY = ("'key' must be an ET.MethodDefinitionPython, ET.MethodDefinitionRust, or ET.MethodDefinition "
              "typed Merkle reference")
MODULE_KEY = "'key' must be an ET.CoupledMethodsModule typed Merkle reference"
PYTHON_REF = lambda: reference(b(merkle_hash(method_record("r")))[2:7])
FUNCTION_REF = lambda: reference(b(merkle_hash(FUNCTION(a=1)))[2:7])
MODULE_REF = lambda: reference(bytes([9, 8, 7, 6, 5]))  # a module reference's form; its token is no method type


@pytest.mark.parametrize("effect, fields, description, more", [
    (GET_FN, {}, "'key' is required in 'FX.GetFromFunctionSpecStore(key=...)'", {}),
    (GET_FN, {"key": "k"}, "'key' must be a hash QelOp", {}),
    # A missing key before an extra field; an extra field before a key of the wrong kind.
    (GET_FN, {"x": 1}, "'key' is required in 'FX.GetFromFunctionSpecStore(key=...)'", {}),
    (GET_FN, {"key": "k", "x": 1}, "Unexpected field 'x' in 'FX.GetFromFunctionSpecStore'. Expected fields: {\"key\"}", {}),
    (GET_METHOD, {"key": "k"}, METHOD_KEY, {}),
    (GET_METHOD, {"key": FUNCTION_REF}, METHOD_KEY, {}),
    (GET_METHOD, {"key": MODULE_REF}, METHOD_KEY, {}),
    (GET_MODULE, {"key": PYTHON_REF}, MODULE_KEY, {}),
    (GET_MODULE, {"key": qel.QelOpEmptyHash_("🗿-" + "0" * 64)}, MODULE_KEY, {}),
    (INS_FN, {}, "'value' is required in 'FX.InsertIntoFunctionSpecStore(value=...)'", {}),
    (INS_FN, {"value": 5, "x": 1}, "'value' must be an Entity in 'FX.InsertIntoFunctionSpecStore(value=...)'",
     {"expected_type": "Entity", "got_type": qel.Int, "got_value": 5}),
    (INS_FN, {"value": FUNCTION(a=1), "x": 1},
     "Unexpected field 'x' in 'FX.InsertIntoFunctionSpecStore'. Expected fields: {\"value\"}", {}),
    (INS_FN, {"value": qel.EntitySnapshot_(FUNCTION, "🧊-" + "12" * 10 + "-547665765756754367657671")},
     "'value' must be a field-bearing ET.FunctionDefinition", {}),
    (INS_FN, {"value": method_record("r")}, "'value' must be a field-bearing ET.FunctionDefinition", {}),
    (INS_METHOD, {"value": FUNCTION(a=1)},
     "'value' must be a field-bearing ET.MethodDefinitionPython, ET.MethodDefinitionRust, or ET.MethodDefinition", {}),
    (INS_MODULE, {"value": method_record("r")}, "'value' must be a field-bearing ET.CoupledMethodsModule", {}),
    ("FunctionSpecStoreSnapshotV2", {"a": 1}, "Unexpected field 'a' in 'FX.FunctionSpecStoreSnapshotV2'. Expected fields: {}", {}),
    ("MethodImplementationStoreSnapshot", {"a": 1},
     "Unexpected field 'a' in 'FX.MethodImplementationStoreSnapshot'. Expected fields: {}", {}),
    ("CoupledMethodsModuleStoreSnapshot", {"a": 1},
     "Unexpected field 'a' in 'FX.CoupledMethodsModuleStoreSnapshot'. Expected fields: {}", {}),
])
def test_refused_requests(effect, fields, description, more):
    fields = {k: v() if isinstance(v, type(PYTHON_REF)) else v for k, v in fields.items()}
    before = [b(run(getattr(FX, s)())) for s in ("FunctionSpecStoreSnapshotV2", "MethodImplementationStoreSnapshot")]
    assert repr(run(getattr(FX, effect)(**fields))) == repr(error(effect, description, **more))
    assert [b(run(getattr(FX, s)())) for s in ("FunctionSpecStoreSnapshotV2", "MethodImplementationStoreSnapshot")] == before


def test_refusals_reach_python_as_value_errors():
    with pytest.raises(ValueError, match="'key' must be a hash QelOp"):
        qel.qelop_empty_uid_call_method(run, [FX.GetFromFunctionSpecStore(key="k")], {})
    with pytest.raises(ValueError, match="typed Merkle reference"):
        qel.qelop_empty_uid_call_method(run, [FX.GetFromMethodImplementationStore(key=MODULE_REF())], {})


def test_no_coupled_methods_modules_are_stored():
    assert len(run(FX.CoupledMethodsModuleStoreSnapshot())) == 0
