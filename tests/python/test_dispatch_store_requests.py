"""The effects that query and change the dispatch store by hand, and install a Python method
definition: every field is checked and refused with an error value; a request that passes
stops at the step that is not built yet, having changed nothing."""
import pytest

import qel

U = lambda f: qel.QelOpEmptyUID_("🧊-" + f + "-547665765756754367657671")
run = U("b7ccd6b3423b30293645")
FX = qel.FXSymbolType_()
METHOD = qel.EntityType(name="MethodDefinitionPython")


def error(name, description, **more):
    return qel.ErrorWithoutUID_(qel.ErrorType_.new(name), description=description, **more)


def required(effect, field):
    return error(effect, f"'{field}' is required in 'FX.{effect}({field}=...)'")


def wrong(effect, field, kind, value, got_type):
    article = "an" if kind[0] in "AEIOU" else "a"
    return error(effect, f"'{field}' must be {article} {kind} in 'FX.{effect}({field}=...)'",
                 expected_type=kind, got_type=got_type, got_value=value)


def unexpected(effect, name, expected):
    return error(effect, f"Unexpected field '{name}' in 'FX.{effect}'. Expected fields: {expected}")


INSTALL_REFUSAL = error("InstallMethod",
                        "'method' is required in 'FX.InstallMethod(method=...)' and must be an EntityUnidentifiedFields")
SNAPSHOT = qel.EntitySnapshot_(qel.EntityType(name="MethodDefinition"), "🧊-" + "34" * 10 + "-547665765756754367657671")


@pytest.mark.parametrize("effect, fields, expected", [
    ("ListInDispatchStore", {}, required("ListInDispatchStore", "qel_function_hash")),
    ("ListInDispatchStore", {"qel_function_hash": 7}, wrong("ListInDispatchStore", "qel_function_hash", "String", 7, qel.Int)),
    ("ListInDispatchStore", {"qel_function_hash": "h", "x": 1}, unexpected("ListInDispatchStore", "x", '{"qel_function_hash"}')),
    ("GetFromDispatchStore", {}, required("GetFromDispatchStore", "qel_function_hash")),
    ("GetFromDispatchStore", {"qel_function_hash": "h"}, required("GetFromDispatchStore", "args")),
    ("GetFromDispatchStore", {"qel_function_hash": "h", "args": "a"},
     wrong("GetFromDispatchStore", "args", "Array", "a", qel.String)),
    ("GetFromDispatchStore", {"qel_function_hash": "h", "args": [], "x": 1},
     unexpected("GetFromDispatchStore", "x", '{"qel_function_hash", "args"}')),
    ("InsertIntoDispatchStore", {"method_details": {}}, required("InsertIntoDispatchStore", "qel_function_hash")),
    ("InsertIntoDispatchStore", {"qel_function_hash": "h"}, required("InsertIntoDispatchStore", "method_details")),
    ("InsertIntoDispatchStore", {"qel_function_hash": "h", "method_details": [1]},
     wrong("InsertIntoDispatchStore", "method_details", "Dict", [1], qel.Array)),
    ("InsertIntoDispatchStore", {"qel_function_hash": "h", "method_details": {"method_hash": "m"}, "x": 1},
     unexpected("InsertIntoDispatchStore", "x", '{"qel_function_hash", "method_details"}')),
    ("InsertIntoDispatchStore", {"qel_function_hash": "h", "method_details": {"args_types": []}},
     error("InsertIntoDispatchStore", "'method_hash' is required in method_details")),
    ("InsertIntoDispatchStore", {"qel_function_hash": "h", "method_details": {"method_hash": 5}},
     error("InsertIntoDispatchStore", "'method_hash' is required in method_details")),
    ("InstallMethod", {}, INSTALL_REFUSAL),
    ("InstallMethod", {"method": SNAPSHOT}, INSTALL_REFUSAL),
    ("InstallMethod", {"method": METHOD(body="b"), "x": 1}, unexpected("InstallMethod", "x", '{"method"}')),
])
def test_refused_requests(effect, fields, expected, capfd):
    assert repr(run(getattr(FX, effect)(**fields))) == repr(expected)
    assert capfd.readouterr().out == ""


@pytest.mark.parametrize("effect, fields, message", [
    ("ListInDispatchStore", {"qel_function_hash": "h"},
     "not yet implemented: list_in_dispatch_store: implement listing all methods for a function"),
    ("GetFromDispatchStore", {"qel_function_hash": "h", "args": [1, 2]},
     "not yet implemented: get_from_dispatch_store: implement the lookup logic with type matching"),
    ("InsertIntoDispatchStore", {"qel_function_hash": "h", "method_details": {"method_hash": "m", "args_types": 5}},
     "not yet implemented: insert_into_dispatch_store: implement the actual insertion logic"),
])
def test_requests_that_pass_stop_at_the_missing_step(effect, fields, message):
    with pytest.raises(BaseException) as e:
        run(getattr(FX, effect)(**fields))
    assert message in str(e.value)


def test_install_method_announces_the_definition_and_stops(capfd):
    with pytest.raises(BaseException) as e:
        run(FX.InstallMethod(method=METHOD(body="return 1")))
    assert "not yet implemented: Complete the Python code template generation" in str(e.value)
    out = capfd.readouterr().out.splitlines()
    assert out[0].startswith("🔥🔥🔥a method_impl: EntityUnidentifiedFields(") and "return 1" in out[0]
    assert out[1] == "⚠️ todo: implement 'to_normalized_value'"
