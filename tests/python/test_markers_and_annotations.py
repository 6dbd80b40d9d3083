import copy

import pytest

import qel


def test_fx_names_effect_types_and_keeps_its_own_attributes():
    FX = qel.FXSymbolType_()
    assert FX.size() == 2 and FX.to_bytes() == bytes([6, 12]) and repr(FX) == "FX"
    assert FX == qel.FXSymbolType_() and hash(FX) == hash(qel.FXSymbolType_())
    request = FX.HTTPRequest
    assert type(request).__name__ == "FXType_"
    assert repr(request) == "FX.HTTPRequest" and request == qel.FXType_.new("HTTPRequest")
    assert qel.FXSymbolType_.from_bytes(bytes([6, 12])) == FX
    with pytest.raises(TypeError):
        ~FX


@pytest.mark.parametrize("name", ["__deepcopy__", "_repr_html_", "lowercase", "Has_Underscore", "_ipython_canary_method_should_not_exist_"])
def test_fx_names_that_are_no_type_names_are_missing_attributes(name):
    FX = qel.FXSymbolType_()
    with pytest.raises(AttributeError):
        getattr(FX, name)
    assert not hasattr(FX, name)


def test_copying_fx_fails_as_an_ordinary_error_rather_than_stopping():
    # Copying probes "__deepcopy__" and "__reduce_ex__"; the class has no copy protocol, so the
    # answer is the interpreter's own TypeError.
    with pytest.raises(TypeError):
        copy.deepcopy(qel.FXSymbolType_())


def test_fx_of_a_valid_name_the_store_cannot_answer_stops_with_its_reason():
    with pytest.raises(qel.PanicException, match="^FXType: Could not get or generate encoding in constructor: .*NoSuchEffectAnywhere"):
        qel.FXSymbolType_().NoSuchEffectAnywhere
