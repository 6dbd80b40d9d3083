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


PIPE = "0c66fa64c4"


def test_a_pipe_annotation_and_the_annotated_type_it_makes():
    a = qel.Annotation_(qel.EntityType(PIPE), 5)
    assert repr(a) == "Pipe(5)" and a.size() == 11
    assert a.to_bytes()[:6] == bytes([72]) + bytes.fromhex(PIPE)
    assert a.annotation_type() == qel.EntityType(PIPE) and a.inner_value() == 5
    same = qel.Annotation_(annotation_type=qel.EntityType(PIPE), inner_value=5)
    assert same == a and hash(same) == hash(a) and a != qel.Annotation_(qel.EntityType(PIPE), 6)
    assert qel.Annotation_.from_bytes(a.to_bytes()) == a

    t = qel.String @ a
    assert type(t).__name__ == "AnnotatedType_"
    assert repr(t) == "String        @Pipe(5)"
    b = t.to_bytes()
    assert b[:2] == bytes([70, 12]) and int.from_bytes(b[2:10], "little") == t.size() == len(b)
    assert t.inner_type() == qel.String and t.annotation() == a
    assert qel.AnnotatedType_.from_bytes(b) == t and hash(qel.AnnotatedType_.from_bytes(b)) == hash(t)
    # Inside other values it prints the same way.
    assert repr(qel.Array1_([t])) == "[String        @Pipe(5)]"


@pytest.mark.parametrize("kind, value, text", [
    ("f061c5eb52", [1, "x"], "Annotation_(ET.HTTPRequest, [1, 'x'])"),
    ("00000000ff", 1.5, "Annotation_(ET('00000000ff'), 1.5)"),
])
def test_annotations_of_other_kinds_print_their_kind(kind, value, text):
    a = qel.Annotation_(qel.EntityType(kind), value)
    assert repr(a) == text
    assert a.size() == 6 + a.inner_value().size()


@pytest.mark.parametrize("left", [5, "text", qel.Annotation_(qel.EntityType(PIPE), 1)])
def test_only_a_type_may_stand_left_of_an_annotation(left):
    a = qel.Annotation_(qel.EntityType(PIPE), 5)
    with pytest.raises(ValueError, match=r"^💥 Expected an operator to be used on the lhs with @Annotation_\(\.\.\.\)$"):
        left @ a


def test_annotation_refusals():
    a = qel.Annotation_(qel.EntityType(PIPE), 5)
    with pytest.raises(TypeError, match="annotation_type"):
        qel.Annotation_("Pipe", 5)
    with pytest.raises(ValueError):
        qel.Annotation_(qel.EntityType(PIPE), object())
    with pytest.raises(TypeError):
        a @ 5
    with pytest.raises(TypeError):
        ~a
    with pytest.raises(TypeError):
        ~(qel.String @ a)
    with pytest.raises(TypeError):
        qel.AnnotatedType_()


def test_the_implicit_type_is_held_but_never_sized():
    t = qel.ImplicitType_.from_bytes(bytes([73]))
    assert (t == t) is True and (t != t) is False
    for operation in [t.size, t.to_bytes, lambda: repr(t), lambda: hash(t), lambda: t == qel.ImplicitType_.from_bytes(bytes([73, 1]))]:
        with pytest.raises(qel.PanicException, match="not yet implemented"):
            operation()
    with pytest.raises(TypeError):
        qel.ImplicitType_()
    with pytest.raises(ValueError):
        qel.ImplicitType_.from_bytes(bytes([72]))
    with pytest.raises(TypeError):
        ~t


def _annotated(inner, annotation_bytes):
    return bytes([70, 12]) + (10 + len(inner) + len(annotation_bytes)).to_bytes(8, "little") + inner + annotation_bytes


@pytest.mark.parametrize("make, reason", [
    (lambda s, a: _annotated(s, bytes([7, 0])), "annotation slot holds no Annotation"),
    (lambda s, a: _annotated(bytes([7, 0]), a), "inner value is not a type"),
    (lambda s, a: _annotated(s, a)[:2] + (10 + len(s) + len(a) + 3).to_bytes(8, "little") + s + a + bytes(3), "size does not match"),
    (lambda s, a: _annotated(s, a[:6] + bytes([0x11, 2, 0x61, 0xFF])), "not valid UTF-8"),
])
def test_annotated_types_from_outside_must_hold_a_type_and_an_annotation(make, reason):
    s = qel.String.to_bytes()
    a = qel.Annotation_(qel.EntityType(PIPE), 5).to_bytes()
    with pytest.raises(ValueError, match=reason):
        qel.AnnotatedType_.from_bytes(make(s, a))
