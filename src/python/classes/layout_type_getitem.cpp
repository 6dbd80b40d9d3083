// Subscripting a two-byte layout type object builds a pattern or type value of that layout:
// Sequence['hello, ', 'name': String], Repeated[Int], Masked[S, 'mask': B], ...
#include <fmt/format.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/header_codes.hpp"
#include "python/classes/layout_type_calls.hpp"
#include "python/class_kit.hpp"
#include "python/conversion.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/builders.hpp"

namespace qel::python::layout_type_calls {

using namespace layout_types;
namespace mem = various::memory;

namespace {

[[noreturn]] void fail(const std::string& message) { raise_value_error(message); }

// An error value returned by a constructor, raised as the ValueError's argument.
[[noreturn]] void fail_with_value(const Any0_& error) {
    PyRef e = into_py(error);
    PyErr_SetObject(PyExc_ValueError, e.get());
    throw PythonErrorSet{};
}

// One item between the brackets: a plain value, or a slice with its three optional parts.
struct Item {
    bool is_slice = false;
    std::optional<Any0_> value;  // plain items
    std::optional<Any0_> start, stop, step;
};

Any0_ convert(PyObject* obj) {
    auto v = py_to_qel_enum(obj);
    if (!v) fail(v.error());
    return *v;
}

std::optional<Any0_> slice_part(PyObject* slice, const char* name) {
    PyRef part = PyRef::steal(PyObject_GetAttrString(slice, name));
    if (!part) fail(take_python_error_text());
    if (part.get() == Py_None) return std::nullopt;
    return convert(part.get());
}

Item read_item(PyObject* obj) {
    Item item;
    if (PySlice_Check(obj)) {
        item.is_slice = true;
        item.start = slice_part(obj, "start");
        item.stop = slice_part(obj, "stop");
        item.step = slice_part(obj, "step");
    } else {
        item.value = convert(obj);
    }
    return item;
}

// A list or tuple key gives one item per element; any other key is one item.
std::vector<Item> read_items(PyObject* key) {
    std::vector<Item> items;
    if (PyList_Check(key) || PyTuple_Check(key)) {
        PyRef seq = PyRef::checked(PySequence_Fast(key, "expected a sequence"));
        const Py_ssize_t n = PySequence_Size(seq.get());
        for (Py_ssize_t i = 0; i < n; ++i) {
            PyRef e = PyRef::checked(PySequence_GetItem(seq.get(), i));
            items.push_back(read_item(e.get()));
        }
    } else {
        items.push_back(read_item(key));
    }
    return items;
}

bool is_text(const Any0_& v) { return v.narrow<String_>().has_value(); }
bool is_type(const Any0_& v) { return v.to_Type().has_value(); }
bool is_symbolic(const Any0_& v) { return v.variant() == Any0Variant::SymbolicExpression; }

const Any0_& nil_value() {
    static const Any0_ nil = [] {
        Any0_ a{};
        a.variant_number = static_cast<std::uint8_t>(Any0Variant::Nil);
        a.handle[0] = 7;
        return a;
    }();
    return nil;
}

// The encoding of the variable V.thereafter: header 62 and the "Variable" entity whose only
// field is "name": "thereafter".
std::vector<std::uint8_t> thereafter_bytes() {
    auto token = fx::type_store_manager::get_or_generate_encoding("Variable");
    if (!token) qel::panic(token.error());
    std::vector<std::uint8_t> out = {62, 44};
    out.insert(out.end(), token->begin(), token->end());
    mem::BufferControl bc = mem::get_buffer_control(out);
    bc.current = bc.start + out.size();
    mem::apply(bc, mem::DictMut(mem::nested(bc)).insert(std::string_view("name"), std::string_view("thereafter")).finalize());
    out.resize(bc.current - bc.start);
    return out;
}

bool is_thereafter(const Any0_& v) {
    ValueBytes b = v.to_bytes();
    const std::vector<std::uint8_t> t = thereafter_bytes();
    return b.size() == t.size() && std::memcmp(b.data(), t.data(), t.size()) == 0;
}

Array_ small_array(std::initializer_list<Any0_> values) {
    mem::ArrayMut_ b = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& v : values) b = std::move(b).append(v);
    return std::move(b).freeze();
}

const std::string kSequenceSliceForm =
    "Sequence[...] slice must be of the form:\n"
    "- Sequence['name': Type] (named)\n"
    "- Sequence['name': Type : transform] (named with transform)\n"
    "- Sequence[Type : transform] (unnamed with transform)\n"
    "- Sequence['name': String, thereafter: '\\n'] (thereafter)";

PyRef sequence(PyObject* key) {
    std::vector<Item> items = read_items(key);
    std::vector<Any0_> elements;
    bool after_thereafter = false;
    for (const Item& item : items) {
        if (after_thereafter) fail("Sequence[...] may not contain any elements after a 'thereafter' slice.");
        if (!item.is_slice) {
            elements.push_back(to_any0(small_array({*item.value, nil_value(), nil_value()})));
            continue;
        }
        if (!item.start || !item.stop) fail(kSequenceSliceForm);
        const Any0_& start = *item.start;
        const Any0_& stop = *item.stop;
        if (is_symbolic(start)) {
            if (!is_text(stop) && !is_type(stop)) fail(kSequenceSliceForm);
            if (!is_thereafter(start))
                fail("The only key allowed as a last item in 'Sequence[...]' as a 'V.something' variable is 'thereafter'.");
            elements.push_back(to_any0(small_array({stop, start})));
            after_thereafter = true;
        } else if (is_text(start)) {
            elements.push_back(to_any0(small_array({stop, start, item.step ? *item.step : nil_value()})));
        } else {
            // Unnamed with transform: the stop is the transform; the step is not read.
            elements.push_back(to_any0(small_array({start, nil_value(), stop})));
        }
    }
    Array_ parts = mem::array_from_iter(elements);
    return into_py(Any0_::from(Sequence_::new_unchecked(parts)));
}

PyRef subsequence(PyObject* key) {
    std::vector<Item> items = read_items(key);
    std::vector<Any0_> elements;
    for (const Item& item : items) {
        if (!item.is_slice) {
            const Any0_& x = *item.value;
            if (!is_text(x) && !is_type(x))
                fail("Subsequence[...] may contain only strings or types. Got: " + debug_form(x));
            elements.push_back(to_any0(small_array({x, nil_value()})));
            continue;
        }
        if (item.start && is_symbolic(*item.start))
            fail("Subsequence[...] does not support 'thereafter' or other symbolic expressions.");
        if (!item.start || !is_text(*item.start) || item.step || !item.stop ||
            (!is_text(*item.stop) && !is_type(*item.stop)))
            fail("Subsequence[...] slice must be of the form Subsequence['hello, ', 'name': String].");
        elements.push_back(to_any0(small_array({*item.stop, *item.start})));
    }
    Array_ parts = mem::array_from_iter(elements);
    return into_py(Any0_::from(Subsequence_::new_unchecked(parts)));
}

PyRef repeated(PyObject* key) {
    std::vector<Item> items = read_items(key);
    if (items.size() != 1 && items.size() != 2) fail("Repeated[...] must have one or two elements.");
    std::optional<Type_> inner = items[0].is_slice ? std::nullopt : items[0].value->to_Type();
    if (!inner) fail("The first element of Repeated[...] must be a type.");
    std::optional<ValueBytes> constraint;
    if (items.size() == 2) {
        if (items[1].is_slice || items[1].value->variant() != Any0Variant::ZExpression)
            fail("The second element of Repeated[...] must be a ZExpression.");
        constraint = items[1].value->to_bytes();
    }
    auto r = Repeated_::new_(*inner, constraint);
    if (!r) fail_with_value(r.error());
    return into_py(Any0_::from(*r));
}

PyRef masked(PyObject* key) {
    std::vector<Item> items = read_items(key);
    if (items.size() != 2) fail("Masked[...] must have exactly two elements.");
    std::optional<Type_> inner = items[0].is_slice ? std::nullopt : items[0].value->to_Type();
    if (!inner) fail("The first element of Masked[...] must be a type without a key.");
    const Item& second = items[1];
    if (!second.is_slice || !second.start || !second.stop || second.step)
        fail("The second element of Masked[...] must be a key-value pair with 'mask' as the key.");
    auto key_text = second.start->narrow<String_>();
    if (!key_text || key_text->as_str() != "mask") fail("The key for the second element of Masked[...] must be 'mask'.");
    std::optional<Type_> masking = second.stop->to_Type();
    if (!masking) fail("The value for 'mask' in Masked[...] must be a type.");
    auto m = Masked_::new_(*inner, *masking);
    if (!m) fail_with_value(m.error());
    return into_py(Any0_::from(*m));
}

std::vector<Any0_> array_elements(const Array_& a) {
    std::vector<Any0_> out;
    ArrayIterator it = a.into_iter();
    while (auto e = it.next()) out.push_back(*e);
    return out;
}

PyRef bounded_by(PyObject* key) {
    Any0_ v = convert(key);
    static const std::string usage = "BoundedBy[...] must be a tuple of 2 Strings";
    auto a = v.narrow<Array_>();
    if (!a) fail(usage);
    std::vector<Any0_> e = array_elements(*a);
    if (e.size() != 2) fail(usage);
    auto lo = e[0].narrow<String_>(), hi = e[1].narrow<String_>();
    if (!lo || !hi) fail(usage);
    auto b = BoundedBy_::new_(lo->as_str(), hi->as_str());
    if (!b) fail_with_value(b.error());
    return into_py(Any0_::from(*b));
}

}  // namespace

PyRef header2_getitem(PyObject* self, PyObject* key) {
    const auto& h = reinterpret_cast<ValueObject*>(self)->value.handle;
    const std::uint8_t family = h[2], sub = h[3];
    if (!to_header_code2(family, sub)) qel::panic("Invalid header code");
    const auto layout = static_cast<Any0Variant>(variant_of_header2(family, sub));
    switch (layout) {
    case Any0Variant::Sequence: return sequence(key);
    case Any0Variant::Subsequence: return subsequence(key);
    case Any0Variant::Repeated: return repeated(key);
    case Any0Variant::Masked: return masked(key);
    case Any0Variant::BoundedBy: return bounded_by(key);
    case Any0Variant::EmbeddedList: {
        Any0_ v = convert(key);
        auto t = v.to_Type();
        if (!t) fail("EmbeddedList[...] inner arg must be a type. Got: " + debug_form(v));
        return into_py(Any0_::from(EmbeddedList_::new_(*t)));
    }
    case Any0Variant::FindFirst: {
        Any0_ v = convert(key);
        auto t = v.to_Type();
        if (!t) fail("FindFirst[...] must be a single Type");
        return into_py(Any0_::from(FindFirst_::new_(*t)));
    }
    case Any0Variant::EachLineStartsWith: {
        Any0_ v = convert(key);
        auto s = v.narrow<String_>();
        if (!s) fail("EachLineStartsWith[...] must be a string. Got: " + debug_form(v));
        return into_py(Any0_::from(EachLineStartsWith_::new_(s->as_str())));
    }
    case Any0Variant::Function:
        return PyRef::checked(PyObject_GetItem(reinterpret_cast<PyObject*>(value_class(Any0Variant::Function)), key));
    default:
        // Query needs the table subsystem, not in this build yet.
        fail(fmt::format("__getitem__ not implemented for this type: {}", header_code2_to_type_name(family, sub)));
    }
}

}  // namespace qel::python::layout_type_calls
