// The named unions called (`qel.Int("42")`, `qel.String(indented=...)`, `qel.Set()`, hash
// references by keyword) and subscripted (Array[T], Set[T], Dict[K, V], Dict['name': T, ...],
// Graph[...]). Which named union is meant is found from the whole encoding before any argument
// is looked at.
#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/hashed_kind.hpp"
#include "layout_types/uids.hpp"
#include "python/arguments.hpp"
#include "python/classes/field_slices.hpp"
#include "python/classes/type_protocol.hpp"
#include "python/classes/union_type_call.hpp"
#include "python/conversion.hpp"
#include "qel_functions/conversions/to_array.hpp"
#include "qel_functions/conversions/to_dict.hpp"
#include "qel_functions/conversions/to_set.hpp"
#include "qel_functions/evaluation/to_qelop.hpp"
#include "qel_functions/numbers/number_conversion.hpp"
#include "union_types/union_construct.hpp"
#include "various/indented_string.hpp"
#include "various/memory/builders.hpp"

namespace qel::python::union_type_call {

using namespace layout_types;
using union_types::NamedType;
namespace conv = qel_functions::conversions;
namespace mem = various::memory;

namespace {

[[noreturn]] void fail(const std::string& message) { raise_value_error(message); }

Any0_ convert(PyObject* obj) {
    auto v = py_to_qel_enum(obj);
    if (!v) fail(v.error());
    return *v;
}

std::optional<std::string_view> text_of(const Any0_& v) {
    if (auto s = v.narrow<String_>()) return s->as_str();
    return std::nullopt;
}

// A value-hash text, else a Merkle-hash text, as the hash value naming a value of that kind.
std::optional<Any0_> hash_reference(std::string_view text, HashedKind::Broad kind) {
    if (auto h = parse_value_hash_string(text)) return Any0_::from(QelValueHash_::new_(HashedKind::broad(kind), *h));
    if (auto h = parse_merkle_hash_string(text)) return Any0_::from(MerkleHash_::new_(HashedKind::broad(kind), *h));
    return std::nullopt;
}

constexpr const char* kNotAHash = "invalid hash string - must start with 🗿- or 🪨-";

struct Call {
    PyObject* args;
    PyObject* kwargs;
    Py_ssize_t positional() const { return PyTuple_Size(args); }
    Py_ssize_t keywords() const { return kwargs ? PyDict_Size(kwargs) : 0; }
    PyObject* arg(Py_ssize_t i) const { return PyTuple_GetItem(args, i); }
    PyObject* keyword(const char* name) const { return kwargs ? PyDict_GetItemString(kwargs, name) : nullptr; }
    bool keyword_hash() const { return keywords() == 1 && keyword("hash") != nullptr; }
};

// hash=... : a String that is a hash text.
PyRef hash_keyword(const Call& c, std::string_view name, HashedKind::Broad kind) {
    const Any0_ v = convert(c.keyword("hash"));
    const auto text = text_of(v);
    if (!text) fail(fmt::format("{} constructor with hash argument requires a String hash", name));
    auto h = hash_reference(*text, kind);
    if (!h) fail(kNotAHash);
    return into_py(*h);
}

// Int and Float: one value (a hash text gives the hash value), or hash=... alone.
template <class Convert>
PyRef number_call(const Call& c, std::string_view name, HashedKind::Broad kind, Convert to_number) {
    if (c.positional() == 1 && c.keywords() == 0) {
        const Any0_ v = convert(c.arg(0));
        if (auto text = text_of(v))
            if (auto h = hash_reference(*text, kind)) return into_py(*h);
        return into_py(to_number(v));
    }
    if (c.positional() == 0 && c.keyword_hash()) return hash_keyword(c, name, kind);
    fail(fmt::format("{} constructor expects either one positional argument or hash=... keyword argument", name));
}

PyRef string_call(const Call& c) {
    const Py_ssize_t n = c.positional();
    if (n >= 2) fail(fmt::format("String constructor accepts at most one argument, got {}", n));
    if (n == 1) {
        if (c.keywords() != 0) fail("String constructor with positional argument cannot have keyword arguments");
        const Any0_ v = convert(c.arg(0));
        if (!v.narrow<String_>()) fail("String constructor with one argument requires a String argument");
        return into_py(v);
    }
    if (c.keywords() == 0)
        fail("String constructor requires either one positional argument, 'hash' keyword argument, or 'indented' "
             "keyword argument");
    if (c.keyword_hash()) return hash_keyword(c, "String", HashedKind::Broad::String);
    PyObject* indented = c.keyword("indented");
    if (!indented) fail("String constructor with keyword arguments requires either 'hash' or 'indented' argument");
    // The values are tested before the keyword names.
    if (!PyUnicode_Check(indented)) fail("'indented' argument must be a string");
    std::optional<std::string_view> linebreak;
    if (PyObject* lb = c.keyword("linebreak")) {
        if (lb != Py_None && !PyUnicode_Check(lb)) fail("'linebreak' argument must be a string or None");
        if (lb != Py_None) linebreak = argument_str(lb, "linebreak");
    }
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    Py_ssize_t pos = 0;
    while (PyDict_Next(c.kwargs, &pos, &key, &value)) {
        const std::string_view k = argument_str(key, "key");
        if (k != "indented" && k != "linebreak")
            fail(fmt::format("Invalid keyword argument '{}' for String constructor with 'indented'. Valid keys: "
                             "'indented', 'linebreak'",
                             k));
    }
    auto text = various::parse_indented_string(argument_str(indented, "indented"), linebreak);
    if (!text) fail("Failed to parse indented string: " + text.error());
    return into_py(to_any0(mem::StringMut(mem::Shelf::Default).push(*text).freeze()));
}

PyRef qelop_call(const Call& c) {
    if (c.keywords() != 0) fail("QelOp constructor does not accept keyword arguments");
    if (c.positional() != 1) fail(fmt::format("QelOp constructor requires exactly one argument, got {}", c.positional()));
    const auto text = text_of(convert(c.arg(0)));
    if (!text) fail("QelOp constructor requires a String argument");
    return into_py(to_any0(qel_functions::evaluation::to_qelop(*text)));
}

// Set and Array: one value converted, hash=... alone, or (Set only) nothing for the empty set.
template <class Convert>
PyRef collection_call(const Call& c, std::string_view name, HashedKind::Broad kind, Convert to_collection,
                      bool empty_allowed) {
    const Py_ssize_t n = c.positional();
    if (n >= 2) fail(fmt::format("{} constructor accepts at most one argument, got {}", name, n));
    if (n == 1) {
        if (c.keywords() != 0) fail(fmt::format("{} constructor with positional argument cannot have keyword arguments", name));
        return into_py(to_any0(to_collection(convert(c.arg(0)))));
    }
    if (c.keywords() == 0) {
        if (!empty_allowed)
            fail(fmt::format("{} constructor requires either one positional argument or hash keyword argument", name));
        return into_py(to_any0(mem::SetMut(mem::Shelf::Default).freeze()));
    }
    if (c.keyword_hash()) return hash_keyword(c, name, kind);
    fail(fmt::format("{} constructor with keyword arguments requires exactly one 'hash' argument", name));
}

// Dict and Graph: exactly one value; a String must be a hash text.
template <class Convert>
PyRef one_value_call(const Call& c, std::string_view name, HashedKind::Broad kind, Convert to_value) {
    if (c.keywords() != 0) fail(fmt::format("{} constructor does not accept keyword arguments", name));
    if (c.positional() != 1) fail(fmt::format("{} constructor requires exactly one argument, got {}", name, c.positional()));
    const Any0_ v = convert(c.arg(0));
    if (auto text = text_of(v)) {
        if (auto h = hash_reference(*text, kind)) return into_py(*h);
        fail(fmt::format("{} constructor with String argument requires a valid hash string (🗿- or 🪨-)", name));
    }
    return into_py(to_value(v));
}

PyRef stream_call(const Call& c) {
    if (c.keywords() != 0) fail("Stream constructor does not accept keyword arguments");
    if (c.positional() != 1)
        fail(fmt::format("Stream constructor requires exactly one UID argument, got {}", c.positional()));
    auto stream = StreamNamed_::new_(argument_str(c.arg(0), "uid"));
    if (!stream) fail(stream.error());
    return into_py(Any0_::from(*stream));
}

PyRef signal_call(const Call& c) {
    if (c.keywords() != 0) fail("Signal constructor does not accept keyword arguments");
    if (c.positional() != 1) fail(fmt::format("Signal constructor requires exactly one argument, got {}", c.positional()));
    const Any0_ v = convert(c.arg(0));
    const auto text = text_of(v);
    if (!text) fail("Signal constructor requires a String argument with valid UID format (🍃-)");
    // The reified signal's own constructor reads the text and raises its "InvalidUID: " error.
    PyRef s = PyRef::checked(PyUnicode_FromStringAndSize(text->data(), static_cast<Py_ssize_t>(text->size())));
    PyRef t = PyRef::checked(PyTuple_Pack(1, s.get()));
    return PyRef::checked(PyObject_Call(reinterpret_cast<PyObject*>(value_class(Any0Variant::SignalReified)), t.get(), nullptr));
}

// ---- subscripts ------------------------------------------------------------------------------

constexpr const char* kDictForm =
    "arguments to Dict[ARGS] must be of the form Dict['field1': Int, 'field2': Float, ...]. The last element can be "
    "'...' to indicate an open-ended type.";

// The items between the brackets: the tuple's elements, or the one object.
std::vector<PyObject*> items_of(PyObject* key) {
    std::vector<PyObject*> items;
    if (PyTuple_Check(key)) {
        for (Py_ssize_t i = 0; i < PyTuple_Size(key); ++i) items.push_back(PyTuple_GetItem(key, i));
    } else {
        items.push_back(key);
    }
    return items;
}

Type_ subscript_type(PyObject* key) {
    auto t = convert(key).to_Type();
    if (!t) qel::panic("called `Option::unwrap()` on a `None` value");
    return *t;
}

// Dict['name': T, ..., ...]: fields in order, an ellipsis only at the end (open).
PyRef dict_fields(PyObject* key) {
    bool open = false;
    std::vector<std::pair<std::string, Any0_>> fields;
    for (PyObject* item : items_of(key)) {
        if (open) fail(kDictForm);
        if (item == Py_Ellipsis) {
            open = true;
        } else if (PySlice_Check(item) && is_pair_slice_dict(item)) {
            fields.push_back(slice_to_pair_dict(item));
        } else {
            fail(kDictForm);
        }
    }
    mem::DictMut_ builder = mem::DictMut(mem::Shelf::Default);
    for (const auto& [name, type] : fields) builder = std::move(builder).insert(std::string_view(name), type);
    const Dict_ dict = std::move(builder).freeze();
    auto refined = RefinedDictB_::new_(open ? 1 : 0, dict);
    if (!refined) fail(refined.error());
    return into_py(Any0_::from(*refined));
}

bool takes_field_form(PyObject* key) {
    if (key == Py_Ellipsis || PySlice_Check(key)) return true;
    if (!PyTuple_Check(key)) return false;
    for (PyObject* item : items_of(key))
        if (item == Py_Ellipsis || PySlice_Check(item)) return true;
    return false;
}

PyRef dict_getitem(PyObject* key) {
    if (takes_field_form(key)) return dict_fields(key);
    auto v = py_to_qel_enum(key);
    if (v) {
        if (auto array = v->narrow<Array_>()) {
            std::vector<Any0_> elements;
            for (auto it = array->into_iter(); auto e = it.next();) elements.push_back(*e);
            if (elements.size() != 2) qel::panic("Dict[..] called with an Array: it must have exactly two elements");
            const auto k = elements[0].to_Type(), val = elements[1].to_Type();
            if (!k || !val) qel::panic("Dict[T1, T2] called: both T1 and T2 mus be Types");
            return into_py(Any0_::from(RefinedDictA_::new_(*k, *val)));
        }
    }
    // The conversion's failure is dropped: the field form names what is wrong with the item.
    return dict_fields(key);
}

PyRef graph_getitem(PyObject* key) {
    bool open = false;
    std::vector<Any0_> schemas;
    for (PyObject* item : items_of(key)) {
        if (open) fail("The ellipsis in Graph[...] must be the final argument");
        if (item == Py_Ellipsis) {
            open = true;
            continue;
        }
        auto v = py_to_qel_enum(item);
        if (!v || !v->to_Type()) {
            PyErr_Clear();
            PyRef r = PyRef::checked(PyObject_Repr(item));
            fail(fmt::format("Graph[...] expects EntityType or RefinedEntityType schemas, found {}",
                             argument_str(r.get(), "schema")));
        }
        schemas.push_back(*v);
    }
    auto refined = RefinedGraphType_::new_(open ? 1 : 0, schemas);
    if (!refined) fail(refined.error());
    return into_py(Any0_::from(*refined));
}

}  // namespace

PyRef union_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    const Any0_ u = type_protocol::value_of(self);
    const auto named =
        union_types::named_union_of(u, {NamedType::Float, NamedType::Int, NamedType::QelString, NamedType::QelOp,
                                        NamedType::Set, NamedType::Dict, NamedType::Array, NamedType::Graph,
                                        NamedType::Stream, NamedType::Signal});
    if (!named) fail("UnionType " + u.repr() + " can't be used as a constructor");
    const Call c{args, kwargs};
    using B = HashedKind::Broad;
    switch (*named) {
        case NamedType::Float:
            return number_call(c, "Float", B::Float, [](const Any0_& v) {
                return to_any0(qel_functions::numbers::to_float64(v));
            });
        case NamedType::Int:
            return number_call(c, "Int", B::Int, [](const Any0_& v) { return to_any0(qel_functions::numbers::to_int(v)); });
        case NamedType::QelString: return string_call(c);
        case NamedType::QelOp: return qelop_call(c);
        case NamedType::Set:
            return collection_call(c, "Set", B::Set, [](const Any0_& v) { return conv::to_set(v); }, true);
        case NamedType::Array:
            return collection_call(c, "Array", B::Array, [](const Any0_& v) { return conv::to_array(v); }, false);
        case NamedType::Dict:
            return one_value_call(c, "Dict", B::Dict, [](const Any0_& v) { return to_any0(conv::to_dict(v)); });
        case NamedType::Graph:
            return one_value_call(c, "Graph", B::Graph, [](const Any0_&) -> Any0_ {
                qel::panic("not yet implemented: converting a value to a graph");
            });
        case NamedType::Stream: return stream_call(c);
        case NamedType::Signal: return signal_call(c);
        default: fail("UnionType " + u.repr() + " can't be used as a constructor");
    }
}

PyRef union_getitem(PyObject* self, PyObject* key) {
    const Any0_ u = type_protocol::value_of(self);
    const auto named = union_types::named_union_of(u, {NamedType::Array, NamedType::Set, NamedType::Dict, NamedType::Graph});
    if (!named) fail("Only Array, Set, Dict, Graph are supported for UnionType.__getitem__");
    switch (*named) {
        case NamedType::Array: return into_py(Any0_::from(RefinedArray_::new_(subscript_type(key))));
        case NamedType::Set: return into_py(Any0_::from(RefinedSet_::new_(subscript_type(key))));
        case NamedType::Dict: return dict_getitem(key);
        default: return graph_getitem(key);
    }
}

}  // namespace qel::python::union_type_call
