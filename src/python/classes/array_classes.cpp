// Array1_ to Array5_ and their iterator classes IteratorArray1, IteratorArray4, IteratorArray5.
// Subscription and attribute access hand out copies; the iterators yield elements read where
// they stand, so an iterator keeps its array object alive.
#include <fmt/format.h>

#include <charconv>
#include <vector>

#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/contiguous_array.hpp"
#include "layout_types/hashing.hpp"
#include "python/classes/array_iterator_objects.hpp"
#include "python/arithmetic_slots.hpp"
#include "python/scalar_protocol.hpp"
#include "qel_functions/collections/canonical_compact.hpp"
#include "various/memory/builders.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::Array_;
using layout_types::ArrayIterator;
namespace sp = scalar_protocol;
namespace lt = layout_types;

namespace {

struct ArrayIteratorObject {
    PyObject_HEAD
    PyObject* array;  // the container whose bytes the iterator reads
    ArrayIterator it;
};

}  // namespace

PyRef new_array_iterator_object(const char* class_name, PyObject* owner, ArrayIterator it) {
    PyTypeObject* type = class_type(class_name);
    auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
    PyObject* obj = alloc(type, 0);
    if (!obj) throw PythonErrorSet{};
    auto* o = reinterpret_cast<ArrayIteratorObject*>(obj);
    Py_INCREF(owner);
    o->array = owner;
    o->it = it;
    return PyRef::steal(obj);
}

namespace {

Array_ array_of(PyObject* self) { return *sp::value_of(self).narrow<Array_>(); }

template <Any0Variant V>
std::string class_name() {
    return std::string(lt::kLayouts[static_cast<std::size_t>(V)].name) + "_";
}

// ---- construction --------------------------------------------------------------------------

std::vector<Any0_> converted_items(PyObject* data, const std::string& name) {
    if (!PyList_Check(data) && !PyTuple_Check(data)) raise_value_error(name + " constructor expects a list or tuple");
    auto values = py_iterable_to_vec_of_enum(data);
    if (!values) raise_value_error(values.error());
    return std::move(*values);
}

Any0_ new_array1(std::span<const Any0_> values) {
    std::vector<std::uint8_t> out = {40, 0};
    for (const Any0_& v : values) {
        lt::ValueBytes b = v.to_bytes();
        out.insert(out.end(), b.begin(), b.end());
    }
    const std::size_t payload = out.size() - 2;
    if (payload > 255) raise_value_error(fmt::format("Array1 data size {} exceeds maximum 255 bytes", payload));
    out[1] = static_cast<std::uint8_t>(payload);
    return lt::qel_value_from_pointer_no_copy(lt::copy_to_shelf(out));
}

template <Any0Variant V>
Any0_ new_array(std::span<const Any0_> values) {
    if constexpr (V == Any0Variant::Array1) return new_array1(values);
    else if constexpr (V == Any0Variant::Array2) return Any0_::from(lt::Array2_::from_iterator(values));
    else if constexpr (V == Any0Variant::Array3) return Any0_::from(lt::Array3_::from_iterator(values));
    else if constexpr (V == Any0Variant::Array4) {
        auto a = lt::Array4_::from_iterator(values);
        if (!a) raise_value_error(a.error());
        return Any0_::from(*a);
    } else return Any0_::from(lt::Array5_::from_iterator(values));
}

template <Any0Variant V>
PyRef array_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"data"};
    const std::string name = class_name<V>();
    CallArguments a = bind_arguments(name.c_str(), kParams, args, kwargs);
    std::vector<Any0_> values = converted_items(a[0], name);
    return sp::new_object(type, new_array<V>(values));
}

// ---- elements ------------------------------------------------------------------------------

std::uint64_t count_of(PyObject* self) { return array_of(self).length(); }

// Element i (not negative) as a copy; none past the end.
template <Any0Variant V>
std::optional<Any0_> element_at(const Any0_& v, std::uint64_t i) {
    if constexpr (V == Any0Variant::Array1 || V == Any0Variant::Array2) {
        if (i > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        if constexpr (V == Any0Variant::Array1) return v.as<lt::Array1_>()->nth(static_cast<std::int64_t>(i));
        else return v.as<lt::Array2_>()->nth(static_cast<std::int64_t>(i));
    } else if constexpr (V == Any0Variant::Array3) return v.as<lt::Array3_>()->get(i);
    else if constexpr (V == Any0Variant::Array4) return v.as<lt::Array4_>()->get(i);
    else return v.as<lt::Array5_>()->get(i);
}

// The element at a signed index, a negative one counting from the end once; none outside.
template <Any0Variant V>
std::optional<Any0_> element_at_signed(const Any0_& v, std::int64_t k) {
    if constexpr (V == Any0Variant::Array1) return v.as<lt::Array1_>()->nth(k);
    else if constexpr (V == Any0Variant::Array2) return v.as<lt::Array2_>()->nth(k);
    else {
        if (k < 0) {
            const std::uint64_t n = v.narrow<Array_>()->length();
            const std::uint64_t back = std::uint64_t(0) - static_cast<std::uint64_t>(k);
            if (back > n) return std::nullopt;
            return element_at<V>(v, n - back);
        }
        return element_at<V>(v, static_cast<std::uint64_t>(k));
    }
}

Py_ssize_t array_length(PyObject* self) { return static_cast<Py_ssize_t>(count_of(self)); }

// The elements picked by a resolved slice, in slice order, as copies.
template <Any0Variant V>
std::vector<Any0_> sliced(const Any0_& v, Py_ssize_t start, Py_ssize_t stop, Py_ssize_t step, std::uint64_t n) {
    std::vector<Any0_> out;
    auto take = [&](Py_ssize_t j) {
        if (j < 0 || static_cast<std::uint64_t>(j) >= n) return;
        if (auto e = element_at<V>(v, static_cast<std::uint64_t>(j))) out.push_back(*e);
    };
    if (step > 0)
        for (Py_ssize_t j = start; j < stop; j += step) take(j);
    else
        for (Py_ssize_t j = start; j > stop; j += step) take(j);
    return out;
}

// The contiguous forms copy the selected elements' bytes into one new array, the smallest form.
std::vector<const std::uint8_t*> element_addresses(const Array_& a) {
    std::vector<const std::uint8_t*> out;
    auto it = *a.iter_ptr();
    while (auto p = it.next()) out.push_back(*p);
    return out;
}

template <Any0Variant V>
PyRef slice_of(PyObject* self, PyObject* key) {
    Py_ssize_t start = 0, stop = 0, step = 0;
    check_status(PySlice_Unpack(key, &start, &stop, &step));
    const Any0_& v = sp::value_of(self);
    if constexpr (V == Any0Variant::Array1 || V == Any0Variant::Array2) {
        const auto elements = element_addresses(array_of(self));
        const auto n = static_cast<Py_ssize_t>(elements.size());
        PySlice_AdjustIndices(n, &start, &stop, step);
        auto builder = various::memory::ArrayMut(various::memory::Shelf::Default);
        auto take = [&](Py_ssize_t j) {
            if (j >= 0 && j < n) builder = std::move(builder).append(lt::qel_value_from_pointer_no_copy(elements[j]));
        };
        if (step > 0)
            for (Py_ssize_t j = start; j < stop; j += step) take(j);
        else
            for (Py_ssize_t j = start; j > stop; j += step) take(j);
        return into_py(lt::to_any0(std::move(builder).freeze()));
    } else {
        const std::uint64_t n = count_of(self);
        PySlice_AdjustIndices(static_cast<Py_ssize_t>(n), &start, &stop, step);
        std::vector<Any0_> picked = sliced<V>(v, start, stop, step, n);
        return into_py(new_array<V>(picked));
    }
}

template <Any0Variant V>
PyRef array_getitem(PyObject* self, PyObject* key) {
    if (Py_IS_TYPE(key, &PySlice_Type)) return slice_of<V>(self, key);
    std::int64_t k = 0;
    {
        PyObject* index = PyNumber_Index(key);
        if (!index) {
            PyErr_Clear();
            raise_value_error("Array indices must be integers or slices");
        }
        int overflow = 0;
        k = PyLong_AsLongLongAndOverflow(index, &overflow);
        Py_DECREF(index);
        if (overflow != 0 || (k == -1 && PyErr_Occurred())) {
            PyErr_Clear();
            raise_value_error("Array indices must be integers or slices");
        }
    }
    auto e = element_at_signed<V>(sp::value_of(self), k);
    if (!e) raise(PyExc_IndexError, "Index out of bounds");
    return into_py(*e);
}

// "_" followed by a decimal integer with an optional sign; none for any other name.
std::optional<std::int64_t> signed_element_number(std::string_view name) {
    if (name.size() < 2 || name[0] != '_') return std::nullopt;
    std::string_view digits = name.substr(1);
    bool negative = false;
    if (digits[0] == '+' || digits[0] == '-') {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    std::string text = (negative ? "-" : "") + std::string(digits);
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

// "_" followed by digits with an optional plus sign; none for any other name (a minus included).
std::optional<std::uint64_t> unsigned_element_number(std::string_view name) {
    if (name.size() < 2 || name[0] != '_') return std::nullopt;
    std::string_view digits = name.substr(1);
    if (digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

[[noreturn]] void raise_text(PyObject* type, const std::string& text) { raise(type, text.c_str()); }

template <Any0Variant V>
PyRef array_getattro(PyObject* self, PyObject* name_object) {
    PyObject* found = PyObject_GenericGetAttr(self, name_object);
    if (found) return PyRef::steal(found);
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw PythonErrorSet{};
    PyErr_Clear();
    std::string_view name = argument_str(name_object, "name");
    const Any0_& v = sp::value_of(self);
    if constexpr (V == Any0Variant::Array5) {
        if (auto n = unsigned_element_number(name)) {
            if (auto e = element_at<V>(v, *n)) return into_py(*e);
            raise_text(PyExc_AttributeError, fmt::format("Array5 has no element at index {}", *n));
        }
        raise_text(PyExc_AttributeError, fmt::format("Array5_ has no attribute '{}'", name));
    } else {
        if constexpr (V == Any0Variant::Array3)
            if (name == "element_size") return PyRef::checked(PyLong_FromUnsignedLong(v.as<lt::Array3_>()->stride()));
        if (auto n = signed_element_number(name)) {
            if constexpr (V == Any0Variant::Array1 || V == Any0Variant::Array2) {
                if (auto e = element_at_signed<V>(v, *n)) return into_py(*e);
                raise_text(PyExc_IndexError, fmt::format("Index {} out of bounds", *n));
            } else {
                const std::uint64_t count = count_of(self);
                std::uint64_t i = static_cast<std::uint64_t>(*n);
                if (*n < 0) {
                    const std::uint64_t back = std::uint64_t(0) - static_cast<std::uint64_t>(*n);
                    if (back > count) raise_text(PyExc_IndexError, fmt::format("Index {} out of bounds", *n));
                    i = count - back;
                }
                if (auto e = element_at<V>(v, i)) return into_py(*e);
                if constexpr (V == Any0Variant::Array4)
                    raise_text(PyExc_IndexError, fmt::format("Index {} out of bounds (length {})", *n, count));
                raise_text(PyExc_IndexError, fmt::format("Index {} out of bounds", *n));
            }
        }
        raise_text(PyExc_AttributeError, fmt::format("'{}' object has no attribute '{}'", class_name<V>(), name));
    }
}

template <Any0Variant V>
PyRef array_repr(PyObject* self) {
    if constexpr (V == Any0Variant::Array5) return sp::str_object(sp::value_of(self).as<lt::Array5_>()->repr());
    else return sp::str_object(sp::value_of(self).pretty_print(0, false).first);
}

// The contiguous forms hash their canonical compaction, so that the same elements in either
// form (and in any integer width) hash alike.
Py_hash_t compacted_hash(PyObject* self) {
    Array_ canonical = qel_functions::collections::canonical_compact_array(array_of(self));
    auto h = static_cast<Py_hash_t>(lt::qel_hash(lt::to_any0(canonical)));
    return h == -1 ? -2 : h;
}

// ---- iterators -----------------------------------------------------------------------------


template <Any0Variant V>
PyRef array_iter_for_patching(PyObject* self, PyObject*) {
    const Array_ a = array_of(self);
    if constexpr (V == Any0Variant::Array4) return new_array_iterator_object("IteratorArray4", self, a.into_iter());
    else if constexpr (V == Any0Variant::Array5) return new_array_iterator_object("IteratorArray5", self, a.into_iter());
    else return new_array_iterator_object("IteratorArray1", self, a.into_iter());
}

PyRef iterator_next(PyObject* self, PyObject*) {
    auto* o = reinterpret_cast<ArrayIteratorObject*>(self);
    auto e = o->it.next();
    if (!e) raise(PyExc_StopIteration, "End of iterator");
    return into_py(*e);
}

void iterator_dealloc(PyObject* self) {
    Py_CLEAR(reinterpret_cast<ArrayIteratorObject*>(self)->array);
    free_instance(self);
}

template <const char* Name>
PyRef no_constructor(PyTypeObject*, PyObject*, PyObject*) {
    raise_text(PyExc_TypeError, std::string("No constructor defined for ") + Name);
}

constexpr char kIteratorArray1[] = "IteratorArray1";
constexpr char kIteratorArray4[] = "IteratorArray4";
constexpr char kIteratorArray5[] = "IteratorArray5";

template <const char* Name>
void define_iterator_class(ClassKit& kit, const char* doc) {
    kit.basic_size(sizeof(ArrayIteratorObject))
        .doc(doc)
        .template new_<&no_constructor<Name>>()
        .template dealloc<&iterator_dealloc>()
        .template method<&iterator_next>("_next_for_patching_", "_next_for_patching_($self)\n--\n\n");
}

// ---- the classes ---------------------------------------------------------------------------

template <Any0Variant V>
void define_array_class(ClassKit& kit) {
    kit.doc(class_name<V>() + "(data)\n--\n\n")
        .template new_<&array_new<V>>()
        .template repr<&array_repr<V>>()
        .template length<&array_length>()
        .template getitem<&array_getitem<V>>()
        .template richcompare<&sp::semantic_equality_slot<sp::OnConversionFailure::ValueError>>()
        .slot(Py_tp_getattro, entry_pointer<&array_getattro<V>>())
        .template method<&sp::size>("size", "size($self)\n--\n\n")
        .template method<&sp::to_bytes>("to_bytes", "to_bytes($self)\n--\n\n")
        .template static_method<&sp::from_bytes<V>>("from_bytes", "from_bytes(x)\n--\n\n")
        .template method<&array_iter_for_patching<V>>("_iter_for_patching_", "_iter_for_patching_($self)\n--\n\n");
    arithmetic_slots::add_sequence_slots<V>(kit);
    if constexpr (V == Any0Variant::Array1 || V == Any0Variant::Array2) kit.template hash<&compacted_hash>();
    else kit.template hash<&sp::hash>();
}

}  // namespace

QEL_PY_CLASS(Array1_, kit) { define_array_class<Any0Variant::Array1>(kit); }
QEL_PY_CLASS(Array2_, kit) { define_array_class<Any0Variant::Array2>(kit); }
QEL_PY_CLASS(Array3_, kit) { define_array_class<Any0Variant::Array3>(kit); }
QEL_PY_CLASS(Array4_, kit) { define_array_class<Any0Variant::Array4>(kit); }
QEL_PY_CLASS(Array5_, kit) { define_array_class<Any0Variant::Array5>(kit); }

QEL_PY_CLASS(IteratorArray1, kit) { define_iterator_class<kIteratorArray1>(kit, ""); }
QEL_PY_CLASS(IteratorArray4, kit) {
    define_iterator_class<kIteratorArray4>(
        kit,
        "Iterator for Array4_ that steps through fixed-size element slots,\nreconstructing the full Qel value by "
        "prepending the shared header.");
}
QEL_PY_CLASS(IteratorArray5, kit) {
    define_iterator_class<kIteratorArray5>(
        kit,
        "Offset-list-directed iterator for Array5.\nYields elements in logical order by reading offsets from the "
        "embedded Array4,\nregardless of their physical storage order in the data region.");
}

}  // namespace qel::python
