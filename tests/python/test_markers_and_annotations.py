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


@pytest.mark.parametrize("cls, text, uid", [
    (qel.FType_, "F", "🧊-3a551f2bea454c287346-547665765756754367657671"),
    (qel.FsType_, "Fs", "🧊-9540b94455dcc0745a42-547665765756754367657671"),
])
def test_field_markers_turn_every_attribute_into_a_field_stage(cls, text, uid):
    marker = cls()
    assert repr(marker) == text and cls.size(marker) == 2 and cls.to_bytes(marker)[0] == 6
    assert marker == cls() and hash(marker) == hash(cls())
    for name in ["name", "size", "a_much_longer_field_name_" * 12]:
        chain = getattr(marker, name)
        assert type(chain).__name__ == "QelOpChain_"
        term = chain[0]
        assert type(term[0]).__name__ == "Nil_"
        assert term[1] == qel.QelOpEmptyUID_(uid)
        assert len(term[2]) == 1 and term[2][0] == name and len(term[3]) == 0
        with pytest.raises(IndexError):
            chain[1]
    assert repr(marker.name) == f"QelOp('{uid}')('name')"


def test_field_markers_compare_by_class_and_only_f_has_a_complement():
    F, Fs = qel.FType_(), qel.FsType_()
    assert F != Fs and Fs != F
    assert repr(~F) == "~F" and type(~F).__name__ == "ComplementType_"
    with pytest.raises(TypeError):
        ~Fs
    assert qel.FType_.from_bytes(bytes([6, 10, 99])) == F
    with pytest.raises(ValueError):
        qel.FType_.from_bytes(bytes([6, 11]))
