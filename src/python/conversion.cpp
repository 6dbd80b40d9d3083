#include "python/conversion.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "kit/panic.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "layout_types/callable_values.hpp"
#include "layout_types/hashing.hpp"
#include "python/class_kit.hpp"
#include "python/gil.hpp"
#include "python/py_value_to_dict.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
namespace mem = various::memory;

namespace {

using Result = std::expected<Any0_, std::string>;

template <std::size_t N>
Any0_ inline_value(Any0Variant v, const std::uint8_t (&bytes)[N]) {
    Any0_ a{};
    a.variant_number = static_cast<std::uint8_t>(v);
    std::memcpy(a.handle.data(), bytes, N);
    return a;
}

template <class T>
Any0_ inline_scalar(Any0Variant v, std::uint8_t code, T x) {
    std::uint8_t b[1 + sizeof(T)];
    b[0] = code;
    std::memcpy(b + 1, &x, sizeof(T));
    return inline_value(v, b);
}

// Writes one value on the shelf with the native writers and reads it back as a handle.
template <class T>
Any0_ on_shelf(const T& x) {
    auto h = mem::BufMut(mem::Shelf::Default).append(x).freeze();
    const std::uint8_t* p;
    std::memcpy(&p, h.data() + 1, 8);
    return layout_types::qel_value_from_pointer_no_copy(p);
}

// Each nested level of a Python object counts against the interpreter's recursion limit, so a
// deeply nested list raises RecursionError instead of exhausting the C stack.
class RecursionGuard {
public:
    explicit RecursionGuard(const char* where) {
        if (Py_EnterRecursiveCall(where)) throw PythonErrorSet{};
    }
    ~RecursionGuard() { Py_LeaveRecursiveCall(); }
    RecursionGuard(const RecursionGuard&) = delete;
    RecursionGuard& operator=(const RecursionGuard&) = delete;
};

// Integers take the narrowest of Int32, Int64 and Int128; none outside 128 bits.
std::optional<Any0_> convert_int(PyObject* obj) {
    int overflow = 0;
    long long v = PyLong_AsLongLongAndOverflow(obj, &overflow);
    if (v == -1 && PyErr_Occurred()) throw PythonErrorSet{};
    if (!overflow) {
        if (v >= INT32_MIN && v <= INT32_MAX)
            return inline_scalar(Any0Variant::Int32, 10, static_cast<std::int32_t>(v));
        return inline_scalar(Any0Variant::Int64, 11, static_cast<std::int64_t>(v));
    }
    // Beyond 64 bits: the high half must fit a signed 64-bit integer.
    PyRef sixty_four = PyRef::checked(PyLong_FromLong(64));
    PyRef high = PyRef::checked(PyNumber_Rshift(obj, sixty_four.get()));
    long long hi = PyLong_AsLongLongAndOverflow(high.get(), &overflow);
    if (hi == -1 && PyErr_Occurred()) throw PythonErrorSet{};
    if (overflow) return std::nullopt;
    PyRef mask = PyRef::checked(PyLong_FromUnsignedLongLong(~0ULL));
    PyRef low = PyRef::checked(PyNumber_And(obj, mask.get()));
    unsigned long long lo = PyLong_AsUnsignedLongLong(low.get());
    if (lo == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw PythonErrorSet{};
    const __int128 x = (static_cast<__int128>(hi) << 64) | lo;
    return inline_scalar(Any0Variant::Int128, 12, x);
}

std::string repr_text(PyObject* obj) {
    PyRef r = PyRef::steal(PyObject_Repr(obj));
    if (!r) {
        PyErr_Clear();
        return "failed to get repr";
    }
    Py_ssize_t n = 0;
    const char* s = PyUnicode_AsUTF8AndSize(r.get(), &n);
    if (!s) {
        PyErr_Clear();
        return "";
    }
    return std::string(s, static_cast<std::size_t>(n));
}

// Cut to at most 150 bytes on a character boundary, then "...".
std::string shortened(std::string text) {
    if (text.size() <= 150) return text;
    std::size_t cut = 150;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    return text + "...";
}

Result convert_slice(PyObject* obj) {
    std::array<Any0_, 3> parts;
    const char* names[] = {"start", "stop", "step"};
    std::array<PyRef, 3> attrs;
    for (int i = 0; i < 3; ++i) {
        attrs[i] = PyRef::steal(PyObject_GetAttrString(obj, names[i]));
        if (!attrs[i]) return std::unexpected(take_python_error_text());
    }
    for (int i = 0; i < 3; ++i) {
        auto v = py_to_qel_enum(attrs[i].get());
        if (!v) return v;
        parts[i] = *v;
    }
    return Any0_::from(layout_types::PySlice_::new_(parts[0], parts[1], parts[2]));
}

// The parser function of the Python side, looked up once. Guarded by the interpreter lock alone:
// the import runs Python code and may let other threads run, so no C++ lock is held across it;
// a second concurrent lookup's result is simply dropped.
PyObject* g_parse_py_lambda = nullptr;

PyObject* parse_py_lambda_function() {
    if (g_parse_py_lambda) return g_parse_py_lambda;
    PyRef module = PyRef::steal(PyImport_ImportModule("qel.various"));
    if (!module) return nullptr;
    PyRef fn = PyRef::steal(PyObject_GetAttrString(module.get(), "parse_py_lambda"));
    if (!fn) return nullptr;
    if (!g_parse_py_lambda) g_parse_py_lambda = fn.release();
    return g_parse_py_lambda;
}

// The "ParsingPyLambda" error value with "what" = "failed".
Any0_ parsing_py_lambda_error() {
    return Any0_::from(mem::build_error_without_uid("ParsingPyLambda", "what", "failed"));
}

// A callable becomes a Lambda value through the Python side's parser, or the
// "ParsingPyLambda" error value.
Any0_ convert_py_lambda_to_qel(PyObject* callable) {
    PyObject* parser = parse_py_lambda_function();
    if (!parser) {
        PyErr_Clear();
        return parsing_py_lambda_error();
    }
    PyRef result = PyRef::steal(PyObject_CallFunctionObjArgs(parser, callable, nullptr));
    if (!result) {
        PyErr_Clear();
        return parsing_py_lambda_error();
    }
    auto entity = py_to_qel_enum(result.get());
    if (!entity || entity->variant() != Any0Variant::EntityUnidentifiedFields) return parsing_py_lambda_error();
    return Any0_::from(layout_types::lambda_new(*entity->to_Entity()));
}

Result convert_set(PyObject* obj) {
    auto items = py_iterable_to_vec_of_enum(obj);
    if (!items) return std::unexpected(items.error());
    std::vector<std::pair<std::uint64_t, Any0_>> hashed;
    hashed.reserve(items->size());
    for (const Any0_& v : *items) hashed.emplace_back(layout_types::qel_hash(v), v);
    std::stable_sort(hashed.begin(), hashed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    mem::SetMut_ b = mem::SetMut(mem::Shelf::Default);
    for (const auto& [h, v] : hashed) b = std::move(b).insert(v);
    return layout_types::to_any0(std::move(b).freeze());
}

Result convert_list_or_tuple(PyObject* obj) {
    try {
        return layout_types::to_any0(py_iterable_to_array(obj));
    } catch (const PythonErrorSet&) {
        return std::unexpected(take_python_error_text());
    }
}


// ---- Writing Python objects straight into an open value -------------------------------------
//
// Lists, tuples and dicts are written element by element into their container's own buffer,
// so the common kinds (None, bool, int, float, str, bytes and nested exact lists, tuples and
// dicts) are encoded once, in place. Anything else goes through `py_to_qel_enum` and is copied.

std::optional<std::string> write_py(mem::BufferControl& bc, PyObject* obj);

std::string item_failure(PyObject* item, const std::string& reason) {
    return "Error in `_py_iterable_to_array`: Item " + repr_text(item) +
           " could not be converted to a Qel value. Reason: " + reason;
}

std::optional<std::string> write_py_item(mem::BufferControl& bc, PyObject* obj);

// A number written where the cursor stands, as `write_into` writes it. The cursor is updated in
// place rather than copied into a writer and back: per item of a long list that copy was a
// good part of the time. Without room, `write_into` grows the buffer as ever.
template <class T>
void put_number(mem::BufferControl& bc, std::uint8_t code, T x) {
    if (bc.end - bc.current < 1 + sizeof(T)) return mem::write_into(bc, x);
    std::uint8_t* d = bc.current_ptr();
    d[0] = code;
    std::memcpy(d + 1, &x, sizeof(T));
    bc.current += 1 + sizeof(T);
}

// Text written where the cursor stands, as `write_into` writes it; a short one (the most common:
// names, keys) without the calls through the generic writer.
void put_text(mem::BufferControl& bc, const char* s, std::size_t n) {
    if (n > 255 || bc.end - bc.current < 2 + n) return mem::write_into(bc, std::string_view(s, n));
    std::uint8_t* d = bc.current_ptr();
    d[0] = static_cast<std::uint8_t>(layout_types::HeaderCode::StringShort);
    d[1] = static_cast<std::uint8_t>(n);
    std::memcpy(d + 2, s, n);
    bc.current += 2 + n;
}

// An exact float, an exact int that fits 64 bits or an exact str that encodes, written at the
// cursor as `write_py_item` writes it; false for anything else, with nothing written and no error
// left set. Converting these runs no Python code.
bool write_plain_item(mem::BufferControl& bc, PyObject* obj) {
    PyTypeObject* type = Py_TYPE(obj);
    if (type == &PyFloat_Type) {
        put_number(bc, 16, PyFloat_AsDouble(obj));
        return true;
    }
    if (type == &PyLong_Type) {
        int overflow = 0;
        const long long v = PyLong_AsLongLongAndOverflow(obj, &overflow);
        if (!overflow && !(v == -1 && PyErr_Occurred())) {
            if (v >= INT32_MIN && v <= INT32_MAX) put_number(bc, 10, static_cast<std::int32_t>(v));
            else put_number(bc, 11, static_cast<std::int64_t>(v));
            return true;
        }
        PyErr_Clear();
        return false;
    }
    if (type == &PyUnicode_Type) {
        Py_ssize_t n = 0;
        if (const char* s = PyUnicode_AsUTF8AndSize(obj, &n)) {
            put_text(bc, s, static_cast<std::size_t>(n));
            return true;
        }
        PyErr_Clear();
    }
    return false;
}

// The items of an exact list or tuple as one array at the cursor.
std::optional<std::string> write_sequence(mem::BufferControl& bc, PyObject* seq, bool is_list) {
    mem::BufferControl n = mem::nested(bc);
    n = mem::write_raw(n, layout_types::HeaderCode::Array2);
    n = mem::write_raw(n, std::uint64_t{0});
    // Every item is one level deeper than the sequence. The level is entered once, before the
    // first item, for all of them: each item entering and leaving it in turn meets the same limit.
    std::optional<RecursionGuard> items_level;
    // Room on the shelf for the items as numbers (nine bytes at most) before the first: a long
    // list of numbers is then written without moving what it has written so far.
    if (n.allocator.kind() == mem::AllocatorRef::Kind::ShelfAllocator) {
        const std::uint64_t want = 9 * static_cast<std::uint64_t>(is_list ? PyList_Size(seq) : PyTuple_Size(seq));
        while (n.room() < want) n.grow();
    }
    if (is_list) {
        // By index, reading the length again after each item that may run Python code, as the
        // list's iterator reads it before each item: that code may grow or shrink the list. Each
        // such item is held while it converts, in case that code drops it from the list.
        Py_ssize_t len = PyList_Size(seq);
        for (Py_ssize_t i = 0; i < len; ++i) {
            PyObject* item = PyList_GetItem(seq, i);
            if (!item) return take_python_error_text();
            if (!items_level) items_level.emplace(" while converting a Python object to a value");
            if (write_plain_item(n, item)) continue;
            Py_INCREF(item);
            std::optional<std::string> failure;
            try {
                failure = write_py_item(n, item);
                if (failure) failure = "ValueError: " + item_failure(item, *failure);
            } catch (...) {
                Py_DECREF(item);
                throw;
            }
            Py_DECREF(item);
            if (failure) return failure;
            len = PyList_Size(seq);
        }
    } else {
        const Py_ssize_t len = PyTuple_Size(seq);
        for (Py_ssize_t i = 0; i < len; ++i) {
            PyObject* item = PyTuple_GetItem(seq, i);
            if (!item) return take_python_error_text();
            if (!items_level) items_level.emplace(" while converting a Python object to a value");
            if (write_plain_item(n, item)) continue;
            if (auto failure = write_py_item(n, item)) return "ValueError: " + item_failure(item, *failure);
        }
    }
    items_level.reset();
    const std::uint64_t size = mem::finish_short_form(n.start, n.current, 41, 40);
    mem::apply(bc, mem::WriteResult{size, n.total_data_shift, n.end});
    return std::nullopt;
}

std::optional<std::string> write_py(mem::BufferControl& bc, PyObject* obj) {
    RecursionGuard nesting(" while converting a Python object to a value");
    return write_py_item(bc, obj);
}

// One object at the cursor, its own nesting level already entered.
std::optional<std::string> write_py_item(mem::BufferControl& bc, PyObject* obj) {
    PyTypeObject* type = Py_TYPE(obj);
    if (obj == Py_None) {
        mem::write_into(bc, mem::Nil{});
        return std::nullopt;
    }
    if (type == &PyBool_Type) {
        mem::write_into(bc, obj == Py_True);
        return std::nullopt;
    }
    if (type == &PyLong_Type) {
        int overflow = 0;
        long long v = PyLong_AsLongLongAndOverflow(obj, &overflow);
        if (!overflow && !(v == -1 && PyErr_Occurred())) {
            if (v >= INT32_MIN && v <= INT32_MAX) put_number(bc, 10, static_cast<std::int32_t>(v));
            else put_number(bc, 11, static_cast<std::int64_t>(v));
            return std::nullopt;
        }
        PyErr_Clear();
    } else if (type == &PyFloat_Type) {
        put_number(bc, 16, PyFloat_AsDouble(obj));
        return std::nullopt;
    } else if (type == &PyUnicode_Type) {
        Py_ssize_t n = 0;
        if (const char* s = PyUnicode_AsUTF8AndSize(obj, &n)) {
            put_text(bc, s, static_cast<std::size_t>(n));
            return std::nullopt;
        }
        PyErr_Clear();
    } else if (type == &PyBytes_Type) {
        char* p = nullptr;
        Py_ssize_t n = 0;
        if (PyBytes_AsStringAndSize(obj, &p, &n) == 0) {
            mem::write_into(bc, mem::ByteSlice{{reinterpret_cast<const std::uint8_t*>(p), static_cast<std::size_t>(n)}});
            return std::nullopt;
        }
        PyErr_Clear();
    } else if (type == &PyList_Type || type == &PyTuple_Type) {
        return write_sequence(bc, obj, type == &PyList_Type);
    } else if (type == &PyDict_Type) {
        if (auto failure = write_py_value_to_dict(bc, obj)) return "ValueError: " + *failure;
        return std::nullopt;
    }
    auto v = py_to_qel_enum(obj);
    if (!v) return std::move(v.error());
    mem::write_into(bc, *v);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> write_py_value(mem::BufferControl& bc, PyObject* obj) { return write_py(bc, obj); }

MemberLevel::MemberLevel() {
    if (Py_EnterRecursiveCall(" while converting a Python object to a value")) throw PythonErrorSet{};
}
MemberLevel::~MemberLevel() { Py_LeaveRecursiveCall(); }

std::optional<std::string> write_py_member(mem::BufferControl& bc, PyObject* obj) { return write_py_item(bc, obj); }

namespace {

// A value written by `write` on a fresh shelf reservation.
template <class Write>
Result fresh_value(Write&& write) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    if (auto failure = write(bc)) return std::unexpected(std::move(*failure));
    mem::finalize_allocation(bc);
    return layout_types::qel_value_from_pointer_no_copy(reinterpret_cast<const std::uint8_t*>(bc.start));
}
}  // namespace

std::string take_python_error_text() {
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    PyRef t = PyRef::steal(type), v = PyRef::steal(value), tb = PyRef::steal(traceback);
    std::string name = "<unknown>";
    if (t) {
        PyRef q = PyRef::steal(PyObject_GetAttrString(t.get(), "__qualname__"));
        const char* s = q ? PyUnicode_AsUTF8AndSize(q.get(), nullptr) : nullptr;
        if (s) name = s;
        PyErr_Clear();
    }
    std::string message;
    PyRef str = v ? PyRef::steal(PyObject_Str(v.get())) : PyRef();
    const char* s = str ? PyUnicode_AsUTF8AndSize(str.get(), nullptr) : nullptr;
    if (s) {
        message = s;
    } else {
        PyErr_Clear();
        message = "<exception str() failed>";
    }
    return name + ": " + message;
}

void raise_value_error(const std::string& text) { raise(PyExc_ValueError, text.c_str()); }

std::optional<Any0_> held_value(PyObject* obj) {
    if (!is_value_class(Py_TYPE(obj))) return std::nullopt;
    return reinterpret_cast<ValueObject*>(obj)->value;
}

Result py_to_qel_enum(PyObject* obj) {
    RecursionGuard nesting(" while converting a Python object to a value");
    // 1. None, 2. exactly bool
    if (obj == Py_None) return inline_value(Any0Variant::Nil, {7, 0});
    if (Py_IS_TYPE(obj, &PyBool_Type)) {
        const std::uint8_t b[2] = {8, static_cast<std::uint8_t>(obj == Py_True ? 1 : 0)};
        return inline_value(Any0Variant::Bool, b);
    }
    // 3. int, when it fits 128 bits
    if (PyLong_Check(obj)) {
        if (auto v = convert_int(obj)) return *v;
    }
    // 4. complex
    if (PyComplex_Check(obj)) {
        std::uint8_t b[17] = {99};
        double re = PyComplex_RealAsDouble(obj), im = PyComplex_ImagAsDouble(obj);
        std::memcpy(b + 1, &re, 8);
        std::memcpy(b + 9, &im, 8);
        return inline_value(Any0Variant::ComplexFloat64, b);
    }
    // 5. str that encodes to UTF-8
    if (PyUnicode_Check(obj)) {
        Py_ssize_t n = 0;
        const char* s = PyUnicode_AsUTF8AndSize(obj, &n);
        if (s) return on_shelf(std::string_view(s, static_cast<std::size_t>(n)));
        // Lone surrogates: iterating would meet the same string again, so stop here.
        return std::unexpected(take_python_error_text());
    }
    // 6. bytes
    if (PyBytes_Check(obj)) {
        char* p = nullptr;
        Py_ssize_t n = 0;
        if (PyBytes_AsStringAndSize(obj, &p, &n) < 0) return std::unexpected(take_python_error_text());
        return on_shelf(mem::ByteSlice{{reinterpret_cast<const std::uint8_t*>(p), static_cast<std::size_t>(n)}});
    }
    // 7. the value classes: the handle held, unchanged
    if (auto held = held_value(obj)) return *held;
    // 8. exactly slice
    if (Py_IS_TYPE(obj, &PySlice_Type)) return convert_slice(obj);
    // 9. callables
    if (PyCallable_Check(obj)) {
        Any0_ lambda = convert_py_lambda_to_qel(obj);
        if (lambda.narrow<layout_types::Error_>())
            return std::unexpected("Failed to convert Python lambda: " + lambda.pretty_print(0, false).first);
        return lambda;
    }
    // 10., 11. list, tuple (exact ones are written in place, item by item)
    if (Py_IS_TYPE(obj, &PyList_Type) || Py_IS_TYPE(obj, &PyTuple_Type)) {
        const bool is_list = Py_IS_TYPE(obj, &PyList_Type);
        return fresh_value([&](mem::BufferControl& bc) {
            auto failure = write_sequence(bc, obj, is_list);
            // The list conversion raises its item failure as ValueError: keep that form.
            return failure;
        });
    }
    if (PyList_Check(obj) || PyTuple_Check(obj)) return convert_list_or_tuple(obj);
    // 12. dict (or a subclass), pair by pair
    if (PyDict_Check(obj)) {
        return fresh_value([&](mem::BufferControl& bc) -> std::optional<std::string> {
            if (auto failure = write_py_value_to_dict(bc, obj)) return "ValueError: " + *failure;
            return std::nullopt;
        });
    }
    // 13. set (not frozenset)
    if (PySet_Check(obj)) return convert_set(obj);
    // 14. float
    if (PyFloat_Check(obj)) return inline_scalar(Any0Variant::Float64, 16, PyFloat_AsDouble(obj));
    // 15. whatever prints as Ellipsis
    {
        PyRef r = PyRef::steal(PyObject_Repr(obj));
        // A text form that cannot be had is a broken object, not a conversion failure.
        if (!r) qel::panic(take_python_error_text());
        Py_ssize_t n = 0;
        const char* s = PyUnicode_AsUTF8AndSize(r.get(), &n);
        if (!s) PyErr_Clear();
        if (s && std::string_view(s, static_cast<std::size_t>(n)) == "Ellipsis")
            return inline_value(Any0Variant::Ellipsis, {47, 2});
    }
    // 16. any other iterable, as an array
    auto items = py_iterable_to_vec_of_enum(obj);
    if (!items) return std::unexpected(items.error());
    mem::ArrayMut_ b = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& v : *items) b = std::move(b).append(v);
    return layout_types::to_any0(std::move(b).freeze());
}

Result py_to_qel_enum_detached(PyObject* obj) {
    auto v = py_to_qel_enum(obj);
    if (v && !v->is_inline() && held_value(obj))
        v = layout_types::qel_value_from_pointer_no_copy(layout_types::copy_to_shelf(v->to_bytes()));
    return v;
}

std::expected<std::vector<Any0_>, std::string> py_iterable_to_vec_of_enum(PyObject* obj) {
    PyRef it = PyRef::steal(PyObject_GetIter(obj));
    if (!it) return std::unexpected(take_python_error_text());
    std::vector<Any0_> out;
    while (PyRef item = PyRef::steal(PyIter_Next(it.get()))) {
        // The iterator may let go of the item as soon as the next one is asked for (a
        // generator's temporaries).
        auto v = py_to_qel_enum_detached(item.get());
        if (!v) return std::unexpected(v.error());
        out.push_back(*v);
    }
    if (PyErr_Occurred()) return std::unexpected(take_python_error_text());
    return out;
}

layout_types::Array_ py_iterable_to_array(PyObject* obj) {
    PyRef it = PyRef::steal(PyObject_GetIter(obj));
    if (!it) {
        PyErr_Clear();
        raise_value_error("Error in `_py_iterable_to_array`: The provided input is not iterable. Value: " +
                          shortened(repr_text(obj)));
    }
    mem::ArrayMut_ b = mem::ArrayMut(mem::Shelf::Default);
    for (;;) {
        PyRef item = PyRef::steal(PyIter_Next(it.get()));
        if (!item) {
            if (PyErr_Occurred()) {
                PyErr_Clear();
                raise_value_error("Error in `_py_iterable_to_array`: Failed to retrieve an item from the iterable.");
            }
            break;
        }
        auto v = py_to_qel_enum(item.get());
        if (!v)
            raise_value_error("Error in `_py_iterable_to_array`: Item " + repr_text(item.get()) +
                              " could not be converted to a Qel value. Reason: " + v.error());
        b = std::move(b).append(*v);
    }
    return std::move(b).freeze();
}

Any0_ extract_value(PyObject* obj) {
    auto v = py_to_qel_enum(obj);
    if (!v) raise_value_error(v.error());
    return *v;
}

namespace {
thread_local std::uint64_t value_objects_made = 0;
}

std::uint64_t value_objects_made_this_thread() noexcept { return value_objects_made; }

PyRef new_value_object(PyTypeObject* type, const Any0_& value) {
    ++value_objects_made;
    auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
    // Allocated zeroed: should the copy fail, the object is dropped with no block to give back.
    PyRef obj = PyRef::steal(alloc(type, 0));
    if (!obj) throw PythonErrorSet{};
    mem::OwnedValue owned = mem::own_value(value);
    auto* v = reinterpret_cast<ValueObject*>(obj.get());
    v->value = owned.value;
    v->owner = owned.owner;
    return obj;
}

namespace {

// A new object of the value class of what `write` puts into exactly `size` bytes of the
// object's own block.
template <class Write>
PyRef new_written_value_object(std::size_t size, Write&& write) {
    mem::OwnedValue owned = mem::own_written_value(size, std::forward<Write>(write));
    PyTypeObject* type = value_class(owned.value.variant());
    auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
    PyRef obj = PyRef::steal(alloc(type, 0));
    if (!obj) {
        mem::release(owned.owner);
        throw PythonErrorSet{};
    }
    auto* v = reinterpret_cast<ValueObject*>(obj.get());
    v->value = owned.value;
    v->owner = owned.owner;
    return obj;
}

// Text or bytes as their length-prefixed value, written straight into a new object's block.
template <class T>
PyRef new_length_prefixed_object(T payload, std::size_t n) {
    return new_written_value_object(mem::length_prefixed_size(n), [&](std::uint8_t* data) {
        mem::BufferControl bc = mem::get_buffer_control(std::span<std::uint8_t>(data, mem::length_prefixed_size(n)));
        mem::write_into(bc, payload);
    });
}

}  // namespace

PyRef to_value_object(PyObject* obj) {
    // An exact str or bytes is none of the kinds tested before step 5 and 6 of `py_to_qel_enum`
    // (None, bool, int, complex), so its value is its text or bytes, as there. Anything else, and
    // a str that fails to encode, goes the common way, which names the failure.
    PyTypeObject* type = Py_TYPE(obj);
    if (type == &PyUnicode_Type || type == &PyBytes_Type) {
        RecursionGuard nesting(" while converting a Python object to a value");
        Py_ssize_t n = 0;
        if (type == &PyBytes_Type) {
            char* p = nullptr;
            if (PyBytes_AsStringAndSize(obj, &p, &n) == 0) {
                const auto size = static_cast<std::size_t>(n);
                return new_length_prefixed_object(mem::ByteSlice{{reinterpret_cast<const std::uint8_t*>(p), size}}, size);
            }
        } else if (const char* s = PyUnicode_AsUTF8AndSize(obj, &n)) {
            const auto size = static_cast<std::size_t>(n);
            return new_length_prefixed_object(std::string_view(s, size), size);
        }
        PyErr_Clear();
    }
    return into_py(extract_value(obj));
}

void value_object_dealloc(PyObject* self) {
    auto* v = reinterpret_cast<ValueObject*>(self);
    mem::OwnedBytes* owner = std::exchange(v->owner, nullptr);
    free_instance(self);
    mem::release(owner);
}

PyRef into_py(const Any0_& value) { return new_value_object(value_class(value.variant()), value); }

PyObject* qel_value_to_py_object(const Any0_& value) {
    gil::Acquire lock;
    return into_py(value).release();
}

}  // namespace qel::python
