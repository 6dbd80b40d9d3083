// ErrorType_, ErrorWithoutUID_ and ErrorWithUID_: error types are called to make errors; errors
// read their fields as attributes, compare and hash by their bytes and are always false.
#include <fmt/format.h>

#include <cstring>

#include "layout_types/container_walkers.hpp"
#include "layout_types/errors.hpp"
#include "layout_types/hashed_kind.hpp"
#include "layout_types/uids.hpp"
#include "python/class_kit.hpp"
#include "python/classes/dict_iterator_objects.hpp"
#include "python/classes/field_slices.hpp"
#include "python/classes/type_protocol.hpp"
#include "python/conversion.hpp"
#include "python/error_values.hpp"
#include "python/key_attribute_error.hpp"
#include "python/py_value_to_dict.hpp"
#include "python/scalar_protocol.hpp"
#include "union_types/type_definitions.hpp"
#include "various/constructor_fields.hpp"
#include "various/memory/builders.hpp"

namespace qel::python {

using namespace layout_types;
namespace sp = scalar_protocol;
namespace mem = various::memory;

void raise_error_value(const Error_& error) {
    PyRef object = into_py(to_any0(error));
    PyErr_SetObject(PyExc_ValueError, object.get());
    throw PythonErrorSet{};
}

namespace {

ErrorType_ error_type_of(PyObject* self) { return *sp::value_of(self).as<ErrorType_>(); }
Error_ error_of(PyObject* self) { return *sp::value_of(self).narrow<Error_>(); }

Dict_ empty_dict() { return mem::DictMut(mem::Shelf::Default).freeze(); }

// Keyword arguments as a fields dict, stored as they come; none give the empty dict.
Dict_ fields_from_keywords(PyObject* kwargs) {
    if (!kwargs || PyDict_Size(kwargs) == 0) return empty_dict();
    return py_value_to_dict(kwargs);
}

// ---- ErrorType_ ------------------------------------------------------------------------------

PyRef error_type_new(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"error_type_name"};
    CallArguments a = bind_arguments("new", kParams, args, kwargs);
    auto t = ErrorType_::new_(a.str(0));
    if (!t) raise_value_error(t.error());
    return into_py(Any0_::from(*t));
}

// The first six bytes of x, which must begin with the error type's header.
PyRef error_type_from_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    CallArguments a = bind_arguments("from_bytes", kParams, args, kwargs);
    std::string_view x = a.bytes(0);
    if (x.size() < 6 || static_cast<std::uint8_t>(x[0]) != static_cast<std::uint8_t>(HeaderCode::ErrorType))
        raise_value_error("the bytes do not begin with the 6 bytes of an ErrorType_");
    return into_py(Any0_::from(ErrorType_::from_token(reinterpret_cast<const std::uint8_t*>(x.data()) + 1)));
}

// The call builds its temporaries on the shelf and leaves them there: the result object takes
// its own copy, and the outermost call from Python gives the shelf back when it returns, so the
// result is never moved down over them (Python code run by the keyword conversion may make value
// objects meanwhile; they own their bytes and nothing here writes over shelf bytes in use).
PyRef error_type_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    const ErrorType_ t = error_type_of(self);
    const Py_ssize_t n = PyTuple_Size(args);
    if (n > 1)
        raise_value_error("ErrorType can only be called with a UID as a single positional argument. It was called "
                          "with multiple positional arguments.");
    std::optional<std::string_view> uid;
    if (n == 1) {
        std::string_view text = argument_str(PyTuple_GetItem(args, 0), "uid");
        if (auto hash = parse_value_hash_string(text)) {
            std::array<std::uint8_t, 5> token;
            std::memcpy(token.data(), t.token(), 5);
            return into_py(Any0_::from(QelValueHash_::new_(HashedKind::typed(3, token), *hash)));
        }
        if (auto ok = is_platonic_uid(text); !ok) raise_value_error(ok.error());
        uid = text;
    }
    auto fields = various::normalize_constructor_fields(fields_from_keywords(kwargs), false);
    if (!fields) raise_value_error(fields.error());
    if (!uid) return into_py(Any0_::from(ErrorWithoutUID_::new_(t, *fields)));
    auto error = ErrorWithUID_::new_(t, *uid, *fields);
    if (!error) raise_value_error(error.error());
    return into_py(Any0_::from(*error));
}

Py_hash_t error_type_hash(PyObject* self) { return sp::hash(self); }

constexpr const char* kLongForm =
    "arguments to Error.Foo[ARGS] must be of the form Error.Foo[UID, 'field1': Int, 'field2': Float, ...]. The "
    "last element can be '...' to indicate an open-ended type.";
constexpr const char* kShortForm =
    "arguments to Error.Foo[ARGS] must be of the form Error.Foo['field1': Int, 'field2': Float, ...]. The last "
    "element can be '...' to indicate an open-ended type.";

bool same_type(const Type_& a, const Type_& b) {
    const auto x = a.to_bytes(), y = b.to_bytes();
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size()) == 0;
}

// 1 without a UID element, 2 for UID, 3 for ~UID; any other type is refused.
std::uint8_t uid_flag(const std::optional<Type_>& element) {
    if (!element) return 1;
    const Type_& uid = union_types::UID();
    if (same_type(*element, uid)) return 2;
    if (element->layout() == Any0Variant::ComplementType) {
        const Any0_ inner = qel_value_from_pointer_no_copy(element->to_bytes().data() + 2);
        if (auto t = inner.to_Type(); t && same_type(*t, uid)) return 3;
        raise_value_error("Invalid UID specification: ~" + debug_form(inner) + ". For Error types, only ~UID is supported");
    }
    raise_value_error("Invalid UID specification: " + debug_form(to_any0(*element)) +
                      ". For Error types, only UID is supported");
}

// Error.Foo[...]: an optional UID element first, then 'name': Type slices, optionally ending in
// `...` (open). The fields are written in the order met.
PyRef error_type_getitem(PyObject* self, PyObject* key) {
    const ErrorType_ t = error_type_of(self);
    std::optional<Type_> uid_element;
    bool open = false;
    std::vector<std::pair<std::string, Any0_>> fields;
    if (key == Py_Ellipsis) {
        open = true;
    } else if (PyTuple_Check(key)) {
        const Py_ssize_t n = PyTuple_Size(key);
        Py_ssize_t i = 0;
        if (n > 0) {
            uid_element = subscript_type(PyTuple_GetItem(key, 0));
            if (uid_element) i = 1;
        }
        bool after_ellipsis = false;
        for (; i < n; ++i) {
            PyObject* element = PyTuple_GetItem(key, i);
            if (element == Py_Ellipsis) {
                after_ellipsis = true;
            } else if (PySlice_Check(element) && !after_ellipsis && is_pair_slice_dict(element)) {
                fields.push_back(slice_to_pair_dict(element));
            } else {
                raise_value_error(kLongForm);
            }
        }
        open = n > 0 && PyTuple_GetItem(key, n - 1) == Py_Ellipsis;
    } else if (PySlice_Check(key)) {
        if (!is_pair_slice_dict(key)) raise_value_error(kShortForm);
        fields.push_back(slice_to_pair_dict(key));
    } else {
        uid_element = subscript_type(key);
        if (!uid_element) raise_value_error(kLongForm);
    }
    mem::DictMut_ builder = mem::DictMut(mem::Shelf::Default);
    for (const auto& [name, type] : fields) builder = std::move(builder).insert(std::string_view(name), type);
    const Dict_ dict = std::move(builder).freeze();
    const std::uint8_t flag = uid_flag(uid_element);
    auto refined = RefinedErrorType_::new_(t.token(), open ? 1 : 0, flag, dict);
    if (!refined) raise_value_error(refined.error());
    return into_py(Any0_::from(*refined));
}

// ---- the error classes -----------------------------------------------------------------------

// (err_type[, uid], **fields): the named parameters by position or keyword, every other keyword
// a field.
template <bool WithUid>
PyRef error_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kWithout[] = {"err_type"};
    static constexpr const char* kWith[] = {"err_type", "uid"};
    const std::span<const char* const> params = WithUid ? std::span<const char* const>(kWith)
                                                        : std::span<const char* const>(kWithout);
    PyRef fields = PyRef::checked(kwargs ? PyDict_Copy(kwargs) : PyDict_New());
    PyRef named = PyRef::checked(PyDict_New());
    for (const char* p : params) {
        if (PyObject* v = PyDict_GetItemString(fields.get(), p)) {
            if (PyDict_SetItemString(named.get(), p, v) < 0 || PyDict_DelItemString(fields.get(), p) < 0)
                throw PythonErrorSet{};
        }
    }
    CallArguments a = bind_arguments(WithUid ? "ErrorWithUID_" : "ErrorWithoutUID_", params, args, named.get());
    const ErrorType_ t = *sp::value_of(a.instance(0, value_class(Any0Variant::ErrorType))).as<ErrorType_>();
    if constexpr (WithUid) {
        std::string_view uid = a.str(1);
        auto error = ErrorWithUID_::new_(t, uid, fields_from_keywords(fields.get()));
        if (!error) raise_value_error(error.error());
        return sp::new_object(type, Any0_::from(*error));
    } else {
        return sp::new_object(type, Any0_::from(ErrorWithoutUID_::new_(t, fields_from_keywords(fields.get()))));
    }
}

// One whole error value of the layout, its fields part a dict.
template <Any0Variant V>
PyRef error_from_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    CallArguments a = bind_arguments("from_bytes", kParams, args, kwargs);
    std::string_view x = a.bytes(0);
    const ValueBytes bytes(reinterpret_cast<const std::uint8_t*>(x.data()), x.size());
    const std::size_t at = V == Any0Variant::ErrorWithUID ? 17 : 7;
    const char* name = V == Any0Variant::ErrorWithUID ? "ErrorWithUID_" : "ErrorWithoutUID_";
    const bool dict_header = bytes.size() > at + 1 &&
                             (bytes[at] == 36 || bytes[at] == 37 || (bytes[at] == 82 && bytes[at + 1] == 3));
    auto copy = sp::checked_copy_of(V, bytes);
    if (!copy) raise_value_error(copy.error());
    if (!dict_header) raise_value_error(fmt::format("the fields of {} are not a dict", name));
    if (copy->to_bytes().size() != bytes.size())
        raise_value_error(fmt::format("{} claims {} bytes, received {}", name, copy->to_bytes().size(), bytes.size()));
    return into_py(*copy);
}

PyRef error_error_type(PyObject* self, PyObject*) { return into_py(Any0_::from(error_of(self).error_type())); }
PyRef error_uid(PyObject* self, PyObject*) { return sp::str_object(sp::value_of(self).as<ErrorWithUID_>()->uid()); }
PyRef error_fields(PyObject* self, PyObject*) { return into_py(to_any0(error_of(self).fields())); }
PyRef error_keys(PyObject* self, PyObject*) {
    return new_iterator_object(self, IteratorKeysDict1(dict_item_region(error_of(self).fields())));
}
PyRef error_values(PyObject* self, PyObject*) {
    return new_iterator_object(self, IteratorValuesDict1(dict_item_region(error_of(self).fields())));
}
PyRef error_items(PyObject* self, PyObject*) {
    return new_iterator_object(self, IteratorItemsDict1(dict_item_region(error_of(self).fields())));
}

// Attributes and methods first; any other name is a field. A missing field raises the exception
// that is both KeyError and AttributeError, so `hasattr` and `getattr` with a default answer.
PyRef error_getattro(PyObject* self, PyObject* name) {
    if (auto found = own_attribute(self, name)) return std::move(*found);
    PyErr_Clear();
    const std::string_view key = attribute_name_text(name);
    if (key == "_ipython_canary_method_should_not_exist_") raise_key_attribute_error(name);
    auto value = error_of(self).get(key);
    if (!value) raise_key_attribute_error(name);
    return into_py(*value);
}

int error_bool(PyObject*) { return 0; }

PyRef error_repr(PyObject* self) { return sp::str_object(sp::value_of(self).repr()); }

template <Any0Variant V>
void define_error_class(ClassKit& kit, const char* class_doc) {
    kit.doc(class_doc)
        .template new_<&error_new<V == Any0Variant::ErrorWithUID>>()
        .template hash<&sp::hash>()
        .template richcompare<&sp::encoding_equality_slot<V>>()
        .template repr<&error_repr>()
        .slot(Py_tp_getattro, entry_pointer<&error_getattro>())
        .slot(Py_nb_bool, entry_pointer<&error_bool>())
        .template method<&sp::size>("size", "size($self)\n--\n\n")
        .template method<&sp::to_bytes>("to_bytes", "to_bytes($self)\n--\n\n")
        .template static_method<&error_from_bytes<V>>("from_bytes", "from_bytes(x)\n--\n\n")
        .template method<&error_error_type>("error_type", "error_type($self)\n--\n\n")
        .template method<&error_fields>("fields", "fields($self)\n--\n\n")
        .template method<&error_keys>("keys", "keys($self)\n--\n\n")
        .template method<&error_values>("values", "values($self)\n--\n\n")
        .template method<&error_items>("items", "items($self)\n--\n\n");
}

}  // namespace

QEL_PY_CLASS(ErrorType_, kit) {
    kit.basic_size(sizeof(ValueObject))
        .no_constructor()
        .repr<&type_protocol::repr>()
        .hash<&error_type_hash>()
        .richcompare<&type_protocol::richcompare<Any0Variant::ErrorType>>()
        .call<&error_type_call>()
        .getitem<&error_type_getitem>()
        .slot(Py_nb_invert, entry_pointer<&type_protocol::invert>())
        .method<&sp::size>("size", "size($self)\n--\n\n")
        .method<&sp::to_bytes>("to_bytes", "to_bytes($self)\n--\n\n")
        .static_method<&error_type_new>("new", "new(error_type_name)\n--\n\n")
        .static_method<&error_type_from_bytes>("from_bytes", "from_bytes(x)\n--\n\n");
}

QEL_PY_CLASS(ErrorWithoutUID_, kit) {
    define_error_class<Any0Variant::ErrorWithoutUID>(kit, "ErrorWithoutUID_(err_type, **kwargs)\n--\n\n");
}

QEL_PY_CLASS(ErrorWithUID_, kit) {
    define_error_class<Any0Variant::ErrorWithUID>(kit, "ErrorWithUID_(err_type, uid, **kwargs)\n--\n\n");
    kit.method<&error_uid>("uid", "uid($self)\n--\n\n");
}

}  // namespace qel::python
