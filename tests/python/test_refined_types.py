"""Refined type values: containers, tuples, options, results, one-of, refined entity, error and
effect types and field-typed dicts, as Python builds, prints, compares and restores them."""
import pytest

import qel

PERSON = bytes.fromhex("7f7e33d836")  # the built-in entity type "Person"


def short(header, payload):
    return bytes([header, len(payload)]) + payload


def descriptor(arity, name, type_bytes):
    return short(40, bytes([9, arity]) + short(17, name.encode()) + type_bytes)


def descriptors(*items):
    return short(40, b"".join(descriptor(*i) for i in items))


PERSON_FIELDS = descriptors((1, "name", qel.String.to_bytes()), (2, "age", qel.Int.to_bytes()))


def refined_entity(uid_specification, fields=PERSON_FIELDS, open_flag=0, token=PERSON):
    return qel.RefinedEntityType_.from_bytes(bytes([66, 1]) + token + bytes([open_flag, uid_specification]) + fields)


def every_kind():
    """One value of each class, built through its constructor or subscript."""
    return [
        qel.RefinedArray_(qel.Int), qel.RefinedSet_(qel.String), qel.RefinedDictA_(qel.String, qel.Float),
        qel.RefinedTuple_([qel.Int, qel.String]), qel.TupleType_(), qel.OptionType_(), qel.ResultType_(),
        qel.RefinedOption_(qel.Int), qel.RefinedResult_(qel.Int), qel.OneOf_({1, 2}),
        qel.RefinedDictB_(True, {"a": qel.Int, "b_": [qel.String]}), refined_entity(2),
    ]


@pytest.mark.parametrize("make, text, payload", [
    (lambda: qel.RefinedArray_(qel.Int), "Array[Int]", bytes([66, 2]) + qel.Int.to_bytes()),
    (lambda: qel.RefinedSet_(inner_type=qel.String), "Set[String]", bytes([66, 5]) + qel.String.to_bytes()),
    (lambda: qel.RefinedDictA_(qel.Int64, qel.Float64), "Dict[Int64, Float64]",
     bytes([66, 6, 40, 6, 47, 0, 11, 47, 0, 16])),
    (lambda: qel.RefinedTuple_([qel.Int64]), "Tuple[Int64]", bytes([66, 8, 40, 3, 47, 0, 11])),
    (lambda: qel.TupleType_()[()], "Tuple[]", bytes([66, 8, 40, 0])),
    (lambda: qel.TupleType_()[qel.Int64], "Tuple[Int64]", bytes([66, 8, 40, 3, 47, 0, 11])),
    (lambda: qel.TupleType_()[qel.Int, qel.String], "Tuple[Int, String]", None),
    (lambda: qel.OptionType_()[qel.OptionType_()[qel.Int]], "Option[Option[Int]]",
     bytes([66, 4, 66, 4]) + qel.Int.to_bytes()),
    (lambda: qel.RefinedOption_(qel.Int), "Option[Int]", bytes([66, 4]) + qel.Int.to_bytes()),
    (lambda: qel.ResultType_()[qel.Int], "Result[Int]", bytes([66, 3]) + qel.Int.to_bytes()),
    (lambda: qel.TupleType_(), "Tuple", bytes([70, 3])),
    (lambda: qel.OptionType_(), "Option", bytes([70, 2])),
    (lambda: qel.ResultType_(), "Result", bytes([70, 1])),
    (lambda: qel.OneOf_(set()), "OneOf[set()]", bytes([70, 5, 96, 0])),
    (lambda: ~qel.TupleType_(), "~Tuple", bytes([70, 4, 70, 3])),
    (lambda: ~qel.RefinedArray_(qel.Int64), "~Array[Int64]", bytes([70, 4, 66, 2, 47, 0, 11])),
])
def test_constructors_subscripts_bytes_and_texts(make, text, payload):
    t = make()
    assert repr(t) == text
    if payload is not None:
        assert t.to_bytes() == payload
    assert t.size() == len(t.to_bytes())


def test_every_class_round_trips_hashes_and_compares_by_its_bytes():
    for t in every_kind():
        copy = type(t).from_bytes(t.to_bytes())
        assert copy == t and hash(copy) == hash(t) and repr(copy) == repr(t)
        assert not (copy != t)
        assert (t == 5) is False and (t != 5) is True
        with pytest.raises(TypeError):
            t < copy
    # The same members in another class or order are other values.
    assert qel.RefinedArray_(qel.Int) != qel.RefinedSet_(qel.Int)
    assert qel.RefinedDictA_(qel.Int, qel.Float) != qel.RefinedDictA_(qel.Float, qel.Int)
    assert qel.RefinedOption_(qel.Int) == qel.OptionType_()[qel.Int]


def test_accessors_return_the_stored_types():
    assert qel.RefinedArray_(qel.Int).inner_value() == qel.Int
    assert qel.RefinedSet_(qel.String).inner_value() == qel.String
    d = qel.RefinedDictA_(qel.String, qel.Float)
    assert (d.key_type(), d.value_type()) == (qel.String, qel.Float)
    assert qel.RefinedResult_(qel.Int).inner_value() == qel.Int
    assert qel.OptionType_()[qel.OptionType_()[qel.Int]].inner_value() == qel.OptionType_()[qel.Int]
    assert qel.as_bytes_for_real_no_shenanigans(qel.RefinedTuple_([qel.Int64]).element_types()) == \
        bytes([40, 3, 47, 0, 11])
    assert qel.as_bytes_for_real_no_shenanigans(qel.OneOf_(set()).inner_value()) == bytes([96, 0])
    assert (~qel.OptionType_()).inner_type() == qel.OptionType_()


@pytest.mark.parametrize("make, argument", [
    (lambda: qel.RefinedArray_(5), "inner_type"),
    (lambda: qel.RefinedSet_(5), "inner_type"),
    (lambda: qel.RefinedOption_("x"), "inner_type"),
    (lambda: qel.RefinedResult_(5), "inner_type"),
    (lambda: qel.RefinedDictA_(5, qel.Int), "key_type"),
    (lambda: qel.RefinedDictA_(qel.Int, 5), "value_type"),
    (lambda: qel.RefinedDictA_(5, 6), "key_type"),
    (lambda: qel.OptionType_()[5], "inner_type"),
    (lambda: qel.ResultType_()[qel.Int, qel.String], "inner_type"),
])
def test_a_value_that_is_no_type_is_a_type_error_naming_the_argument(make, argument):
    with pytest.raises(TypeError) as e:
        make()
    message = str(e.value)
    assert message.startswith(f"argument '{argument}': Cannot convert ")
    assert message.endswith(" to Type_. Expected a Qel type value.")


def test_refusals_of_the_tuple_one_of_and_bare_constructors():
    with pytest.raises(ValueError, match="^Invalid type$"):
        qel.TupleType_()[5]
    with pytest.raises(ValueError, match="^Constructing a RefinedTuple may only contain types as Array elements. Found: "):
        qel.TupleType_()[qel.Int, 5]
    with pytest.raises(ValueError, match=r"^The input value is not an Array\.$"):
        qel.RefinedTuple_(qel.Int)
    with pytest.raises(ValueError, match="^Conversion of input argument to OneOf_ ctor to Set_ failed$"):
        qel.OneOf_([1, 2, 3])
    with pytest.raises(ValueError):  # a Python object without a value form
        qel.RefinedArray_(object())
    with pytest.raises(TypeError):
        qel.TupleType_(qel.Int)
    with pytest.raises(TypeError):
        ~qel.OneOf_({1})


def test_one_of_keeps_its_set():
    t = qel.OneOf_({1, 2, 3})
    assert t.size() == 2 + len(qel.as_bytes_for_real_no_shenanigans(t.inner_value()))
    assert repr(t).startswith("OneOf[{") and repr(t).endswith("}]")
    assert qel.OneOf_(set()).size() == 4


def test_bare_types_keep_the_first_two_bytes_and_refuse_fewer():
    assert qel.TupleType_.from_bytes(bytes([70, 3, 9])) == qel.TupleType_()
    assert qel.OptionType_.from_bytes(bytes([70, 2])) == qel.OptionType_()
    for cls in (qel.TupleType_, qel.OptionType_, qel.ResultType_):
        with pytest.raises(ValueError):
            cls.from_bytes(bytes([70]))


def test_bytes_of_another_class_or_cut_short_are_refused():
    good = qel.RefinedArray_(qel.Int).to_bytes()
    with pytest.raises(ValueError):
        qel.RefinedSet_.from_bytes(good)
    with pytest.raises(ValueError):
        qel.RefinedArray_.from_bytes(good[:-1])


def test_field_typed_dicts():
    d = qel.RefinedDictB_(False, {})
    assert d.to_bytes() == bytes([66, 7, 0, 40, 0]) and repr(d) == "Dict[]" and d.is_open_ended() is False
    opened = qel.RefinedDictB_(True, {})
    assert repr(opened) == "Dict[...]" and opened.is_open_ended() is True and opened != d
    assert repr(qel.RefinedDictB_(True, {"a?": qel.Int})) == "Dict['a?': Int, ...]"
    assert repr(qel.RefinedDictB_(is_open_ended=False, fields={"a?": qel.Int64})) == "Dict['a?': Int64]"
    t = qel.RefinedDictB_(False, {"tags_": [qel.String], "ids_": {qel.Int64}, "_": [qel.Int64], "b_?": qel.Int64,
                                  "a?_": [qel.Int64]})
    assert repr(t) == "Dict['tags_': [String], 'ids_': {Int64}, '_': [Int64], 'b_?': Int64, 'a?_': [Int64]]"
    stored = qel.as_bytes_for_real_no_shenanigans(qel.RefinedDictB_(False, {"a?": qel.Int64}).fields())
    assert stored == short(40, descriptor(2, "a", bytes([47, 0, 11])))
    assert (~d).inner_type() == d


@pytest.mark.parametrize("fields, message", [
    ({"x_": [qel.Int, qel.String]}, "invalid field type for multiary field 'x_': Array must contain exactly one type"),
    ({"x_": []}, "invalid field type for multiary field 'x_': Array must contain exactly one type"),
    ({"x_": set()}, "invalid field type for multiary field 'x_': Set must contain exactly one type"),
    ({"x_": {qel.Int64, qel.String}}, "invalid field type for multiary field 'x_': Set must contain exactly one type"),
    ({"x_": [5]}, "invalid type for multiary field 'x_'. The array must contain exactly one TYPE, but found "),
    ({"x_": {5}}, "invalid type for multiary field 'x_'. The set must contain exactly one TYPE, but found "),
    ({"x_": qel.Int}, "invalid field type for multiary field 'x_': expected an Array or a Set"),
    ({"ok": qel.Int, "x": 5}, "invalid type for field 'x': expected a type, found "),
    ({"x?": "text"}, "invalid type for field 'x?': expected a type, found "),
    ({5: qel.Int}, "field names must be Strings, found "),
])
def test_refused_fields_name_their_key(fields, message):
    with pytest.raises(ValueError) as e:
        qel.RefinedDictB_(False, fields)
    assert str(e.value).startswith(message)


def test_field_typed_dict_argument_checks():
    with pytest.raises(ValueError, match=r"^The input value is not a Dict\.$"):
        qel.RefinedDictB_(False, [1, 2])
    with pytest.raises(TypeError, match="^argument 'is_open_ended': "):
        qel.RefinedDictB_(1, {})


def test_field_lists_break_lines_past_80_bytes():
    # Each part "'fNN': Int64" is 12 bytes; joined by ", " six parts take 82 bytes, five 68.
    def names(n, width=3):
        return {f"f{i:0{width}}": qel.Int64 for i in range(n)}
    one_line = repr(qel.RefinedDictB_(False, names(5)))
    assert "\n" not in one_line
    lines = repr(qel.RefinedDictB_(False, names(6, width=2))).split("\n")
    assert lines[0] == "Dict[" and lines[-1] == "]" and len(lines) == 8
    assert lines[1] == "  'f00': Int64," and lines[6] == "  'f05': Int64"
    # Exactly 80 bytes of parts stay on one line: four parts of 9 + name bytes, three separators.
    exact = {"a" * 10: qel.Int64, "b" * 10: qel.Int64, "c" * 9: qel.Int64, "d" * 9: qel.Int64}
    parts = [f"'{k}': Int64" for k in exact]
    assert len(", ".join(parts)) == 80
    assert repr(qel.RefinedDictB_(False, exact)) == "Dict[" + ", ".join(parts) + "]"
    exact["e" * 10] = exact.pop("d" * 9)
    assert repr(qel.RefinedDictB_(False, exact)).startswith("Dict[\n  'aaaaaaaaaa': Int64,\n")


def test_refined_entity_types_from_bytes():
    t = refined_entity(2)
    assert repr(t) == "ET.Person[UID, 'name': String, 'age?': Int]"
    any_uid = refined_entity(6)
    assert repr(any_uid) == repr(t) and any_uid != t and hash(any_uid) != hash(t)
    assert qel.as_bytes_for_real_no_shenanigans(-t) == bytes([84, 5]) + t.to_bytes()
    assert type(t.entity_type()) is qel.EntityType_
    assert qel.as_bytes_for_real_no_shenanigans(t.entity_type()) == bytes([30]) + PERSON
    assert t.is_open_ended() is False and refined_entity(2, open_flag=1).is_open_ended() is True
    assert qel.as_bytes_for_real_no_shenanigans(t.fields()) == PERSON_FIELDS
    assert (~t).inner_type() == t
    empty = refined_entity(1, fields=bytes([40, 0]))
    assert empty.size() == 11 and repr(empty) == "ET.Person[]"
    assert repr(refined_entity(1, fields=bytes([40, 0]), open_flag=1)) == "ET.Person[...]"


@pytest.mark.parametrize("uid, text", [(3, "~UID"), (4, "SnapshotUID"), (5, "~SnapshotUID"), (7, "~UID")])
def test_uid_requirements_print_their_texts(uid, text):
    assert repr(refined_entity(uid, fields=bytes([40, 0]))) == f"ET.Person[{text}]"


def test_broken_refined_entity_types_panic_when_printed():
    with pytest.raises(qel.PanicException, match="Invalid uid_specification flag value: 8"):
        repr(refined_entity(8))
    bad_flag = descriptors((5, "x", qel.Int.to_bytes()))
    with pytest.raises(qel.PanicException, match="invalid flag code in RefinedEntityType fields"):
        repr(refined_entity(1, fields=bad_flag))
    with pytest.raises(qel.PanicException, match="invalid field structure in RefinedDictB"):
        repr(qel.RefinedDictB_.from_bytes(bytes([66, 7, 0]) + short(40, short(40, bytes([7, 0])))))


def test_error_and_effect_types_print_by_their_token():
    event = bytes.fromhex("b4e859daed")  # the built-in type "Event"
    fields = descriptors((1, "what", qel.String.to_bytes()))
    error = qel.RefinedErrorType_.from_bytes(bytes([66, 10]) + event + bytes([1, 2]) + fields)
    assert repr(error) == "Error.Event[UID, 'what': String, ...]"
    effect = qel.RefinedFXType_.from_bytes(bytes([66, 11]) + event + bytes([0]) + fields)
    assert repr(effect) == "FX.Event['what': String]"
    unnamed = qel.RefinedFXType_.from_bytes(bytes([66, 11, 1, 2, 3, 4, 5, 0, 40, 0]))
    assert repr(unnamed) == "FX('0102030405')[]"
    with pytest.raises(qel.PanicException, match="Invalid uid_specification flag value: 4"):
        repr(qel.RefinedErrorType_.from_bytes(bytes([66, 10]) + event + bytes([0, 4, 40, 0])))
    for value in (error, effect):
        with pytest.raises(TypeError):
            ~value


@pytest.mark.parametrize("cls", ["RefinedEntityType_", "RefinedErrorType_", "RefinedFXType_"])
def test_classes_without_a_constructor(cls):
    with pytest.raises(TypeError, match=f"^No constructor defined for {cls}$"):
        getattr(qel, cls)()


@pytest.mark.parametrize("s, pair", [
    # The probe has its own classes, so plain Python values stand for the types here.
    (slice("a", 5), ("a", bytes([10, 5, 0, 0, 0]))),
    (slice("a", [5], None), ("a", bytes([40, 5, 10, 5, 0, 0, 0]))),
    (slice("a", 5, 2), None),          # a step that is not None, bounds that are no integers
    (slice(1, 2), "str"),                      # integer bounds, normalised step 1: a pair
    (slice(1, 2, 1), "str"),
    (slice(None, None, -1), None),
    (slice(1, 2, 0), None),                    # indices refuses a zero step; the step is not None
])
def test_field_slices(s, pair):
    import _qel_binding_probe as probe
    if pair == "str":
        with pytest.raises(TypeError, match="'int' object cannot be converted to 'PyString'"):
            probe.field_slice(s)
    else:
        assert probe.field_slice(s) == pair


def test_field_slice_values_must_convert():
    import _qel_binding_probe as probe
    with pytest.raises(ValueError):
        probe.field_slice(slice("a", object()))
