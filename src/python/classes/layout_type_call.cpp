// The call operator of the layout type objects: which layouts can be built from Python
// arguments, with which argument rules and messages. Layouts whose Python class does the work
// are handed over to that class unchanged.
#include <fmt/format.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/decimal.hpp"
#include "layout_types/header_codes.hpp"
#include "layout_types/uids.hpp"
#include "python/arguments.hpp"
#include "python/class_kit.hpp"
#include "python/classes/layout_type_calls.hpp"
#include "python/conversion.hpp"
#include "qel_functions/conversions/to_array.hpp"
#include "qel_functions/conversions/to_dict.hpp"
#include "qel_functions/conversions/to_set.hpp"
#include "qel_functions/times/unix_time_to_time.hpp"
#include "union_types/type_string.hpp"

namespace qel::python::layout_type_calls {

using namespace layout_types;
namespace conv = qel_functions::conversions;

namespace {

struct Call {
    PyObject* args;
    PyObject* kwargs;
    Py_ssize_t positional() const { return PyTuple_Size(args); }
    Py_ssize_t keywords() const { return kwargs ? PyDict_Size(kwargs) : 0; }
    PyObject* arg(Py_ssize_t i) const { return PyTuple_GetItem(args, i); }
    // The value of keyword `name`, borrowed, or null.
    PyObject* keyword(const char* name) const { return kwargs ? PyDict_GetItemString(kwargs, name) : nullptr; }
    bool only_keyword(const char* name) const { return keywords() == 1 && keyword(name) != nullptr; }
};

[[noreturn]] void fail(const std::string& message) { raise_value_error(message); }

// One positional argument and no keyword: the count is tested first.
void require_one(const Call& c, const std::string& count_message, const std::string& keyword_message) {
    if (c.positional() != 1) fail(count_message);
    if (c.keywords() != 0) fail(keyword_message);
}

std::string count_message(std::string_view name) {
    return fmt::format("In constructor '{}': Expected exactly 1 positional argument", name);
}
std::string keyword_message(std::string_view name) {
    return fmt::format("In constructor '{}': No keyword arguments allowed", name);
}

Any0_ convert(PyObject* obj) {
    auto v = py_to_qel_enum(obj);
    if (!v) fail(v.error());
    return *v;
}

std::optional<std::string_view> text_of(const Any0_& v) {
    if (auto s = v.narrow<String_>()) return s->as_str();
    return std::nullopt;
}

// A content-hash text, or else a Merkle-hash text, as the hash value of that kind.
std::optional<Any0_> hash_reference(std::string_view text, const HashedKind& kind) {
    if (auto h = parse_value_hash_string(text)) return Any0_::from(QelValueHash_::new_(kind, *h));
    if (auto h = parse_merkle_hash_string(text)) return Any0_::from(MerkleHash_::new_(kind, *h));
    return std::nullopt;
}

std::optional<Any0_> content_hash_reference(std::string_view text, const HashedKind& kind) {
    if (auto h = parse_value_hash_string(text)) return Any0_::from(QelValueHash_::new_(kind, *h));
    return std::nullopt;
}

// Hands the call to the layout's own Python class, arguments unchanged.
PyRef call_class(Any0Variant layout, PyObject* args, PyObject* kwargs) {
    return PyRef::checked(PyObject_Call(reinterpret_cast<PyObject*>(value_class(layout)), args, kwargs));
}

PyRef call_class_with_text(Any0Variant layout, std::string_view text) {
    PyRef s = PyRef::checked(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
    PyRef t = PyRef::checked(PyTuple_Pack(1, s.get()));
    return call_class(layout, t.get(), nullptr);
}

std::vector<Any0_> elements_of(const Array_& a) {
    std::vector<Any0_> out;
    ArrayIterator it = a.into_iter();
    while (auto e = it.next()) out.push_back(*e);
    return out;
}

std::vector<Any0_> elements_of(const Set_& s) {
    std::vector<Any0_> out;
    IteratorArray1 it = set_elements(s);
    while (auto e = it.next()) out.push_back(*e);
    return out;
}

// The integer held by any of the seven integer layouts.
std::optional<__int128> integer_of(const Any0_& v) {
    if (!v.to_Int()) return std::nullopt;
    ValueBytes b = v.to_bytes();
    const std::uint8_t* p = b.data() + 1;
    auto read = [p]<class T>(T) {
        T x;
        std::memcpy(&x, p, sizeof x);
        return static_cast<__int128>(x);
    };
    switch (v.variant()) {
    case Any0Variant::Int8: return read(std::int8_t{});
    case Any0Variant::Int32: return read(std::int32_t{});
    case Any0Variant::Int64: return read(std::int64_t{});
    case Any0Variant::Int128: return read(__int128{});
    case Any0Variant::UInt8: return read(std::uint8_t{});
    case Any0Variant::UInt32: return read(std::uint32_t{});
    case Any0Variant::UInt64: return read(std::uint64_t{});
    default: return std::nullopt;
    }
}

// ---- one-byte layouts ------------------------------------------------------------------------

PyRef construct_nil(const Call& c) {
    require_one(c, count_message("Nil"), keyword_message("Nil"));
    static const std::string expected =
        "In constructor 'Nil': Expected None, a Nil instance, or a valid hash string (🗿-... or 🪨-...)";
    auto v = py_to_qel_enum(c.arg(0));
    if (!v) fail(expected);
    if (v->variant() == Any0Variant::Nil) return into_py(*v);
    if (auto text = text_of(*v)) {
        if (auto h = hash_reference(*text, HashedKind::broad(HashedKind::Broad::Nil))) return into_py(*h);
        fail("In constructor 'Nil': String argument must be a valid hash format (🗿-... or 🪨-...)");
    }
    fail(expected);
}

PyRef construct_bool(const Call& c) {
    require_one(c, count_message("Bool"), keyword_message("Bool"));
    PyObject* a = c.arg(0);
    // Only a text can be a hash reference; nothing else is converted here, so the Bool class
    // sees the argument exactly as given.
    std::optional<std::string_view> text;
    if (PyUnicode_Check(a)) {
        Py_ssize_t n = 0;
        if (const char* s = PyUnicode_AsUTF8AndSize(a, &n)) text = std::string_view(s, static_cast<std::size_t>(n));
        else PyErr_Clear();
    } else if (auto held = held_value(a)) {
        text = text_of(*held);
    }
    if (text)
        if (auto h = hash_reference(*text, HashedKind::broad(HashedKind::Broad::Bool))) return into_py(*h);
    return call_class(Any0Variant::Bool, c.args, nullptr);
}

PyRef construct_tx(const Call& c) {
    require_one(c, count_message("TX"), keyword_message("TX"));
    Any0_ v = convert(c.arg(0));
    auto text = text_of(v);
    if (!text) fail("TX constructor requires a string argument");
    auto tx = TX_::new_(*text);
    if (!tx) fail(tx.error());
    return into_py(Any0_::from(*tx));
}

PyRef construct_entity_type(const Call& c) {
    static const std::string usage =
        "EntityType constructor: Use ET('<10 hexadecimal characters>') or ET(name='<entity type name>')";
    const Py_ssize_t n = c.positional(), k = c.keywords();
    if (n > 1 || (n == 1 && k != 0) || (n == 0 && k != 1)) fail(usage);
    std::expected<EntityType_, std::string> t;
    if (n == 1) {
        t = EntityType_::new_from_hex_encoding(argument_str(c.arg(0), "encoding"));
    } else {
        PyObject* name = c.keyword("name");
        if (!name) fail("EntityType constructor: Expected keyword argument 'name'");
        t = EntityType_::new_(argument_str(name, "name"));
    }
    if (!t) fail(t.error());
    return into_py(Any0_::from(*t));
}

PyRef construct_dict12(const Call& c, bool short_form) {
    const char* name = short_form ? "Dict1" : "Dict2";
    if (c.keywords() != 0) fail(fmt::format("{} constructor does not accept keyword arguments", name));
    if (c.positional() != 1) fail(fmt::format("{} constructor requires exactly one argument, got {}", name, c.positional()));
    auto v = py_to_qel_enum(c.arg(0));
    if (v) {
        if (auto text = text_of(*v)) {
            if (auto h = hash_reference(*text, HashedKind::broad(HashedKind::Broad::Dict))) return into_py(*h);
            fail(fmt::format("{} constructor with String argument requires a valid hash string (🗿- or 🪨-)", name));
        }
    }
    if (!short_form) return call_class(Any0Variant::Dict2, c.args, nullptr);
    if (!v) fail(v.error());
    Dict_ d = conv::to_dict(*v);
    if (d.layout() == Any0Variant::Dict1) return into_py(to_any0(d));
    if (d.layout() == Any0Variant::Dict2)
        fail("Dict1 constructor: produced Dict2 but Dict1 was expected - the dictionary content is too large to fit "
             "in Dict1 (which uses u8 for size). Use Dict2 or Dict instead.");
    fail("Dict1 constructor: unexpected Dict type produced");
}

// Array1, Array2, Set1, Set2.
PyRef construct_array_or_set(const Call& c, Any0Variant layout) {
    const bool is_set = layout == Any0Variant::Set1 || layout == Any0Variant::Set2;
    const std::string_view name = kLayouts[static_cast<std::size_t>(layout)].name;
    const HashedKind kind = HashedKind::broad(is_set ? HashedKind::Broad::Set : HashedKind::Broad::Array);
    const std::string not_hash =
        fmt::format("{} constructor with String argument requires a valid hash string (🗿- or 🪨-)", name);
    const Py_ssize_t n = c.positional();
    if (n == 0) {
        if (c.keywords() == 0)
            fail(fmt::format("{} constructor requires either one positional argument or hash keyword argument", name));
        if (!c.only_keyword("hash"))
            fail(fmt::format("{} constructor with keyword arguments requires exactly one 'hash' argument", name));
        Any0_ v = convert(c.keyword("hash"));
        auto text = text_of(v);
        if (!text) fail(fmt::format("{} constructor with hash argument requires a String hash", name));
        if (auto h = hash_reference(*text, kind)) return into_py(*h);
        fail(not_hash);
    }
    if (n > 1) fail(fmt::format("{} constructor accepts at most one argument, got {}", name, n));
    if (c.keywords() != 0)
        fail(fmt::format("{} constructor does not accept keyword arguments (except for hash=... syntax)", name));
    Any0_ v = convert(c.arg(0));
    switch (layout) {
    case Any0Variant::Array1: {
        Array_ a = conv::to_array(v);
        if (a.layout() == Any0Variant::Array1) return into_py(to_any0(a));
        if (a.layout() == Any0Variant::Array2)
            fail("Array1 constructor: produced Array2 but Array1 was expected - the array content is too large to fit "
                 "in Array1 (which uses u8 for length). Use Array2 or Array instead.");
        fail("Array1 constructor: produced a larger array type but Array1 was expected. Use Array2 or Array instead.");
    }
    case Any0Variant::Array2: {
        if (auto text = text_of(v)) {
            if (auto h = hash_reference(*text, kind)) return into_py(*h);
            fail(not_hash);
        }
        if (auto a = v.narrow<Array_>()) return into_py(Any0_::from(Array2_::from_iterator(elements_of(*a))));
        Array_ a = conv::to_array(v);
        if (a.layout() == Any0Variant::Array2) return into_py(to_any0(a));
        return into_py(Any0_::from(Array2_::from_iterator(elements_of(a))));
    }
    case Any0Variant::Set1: {
        Set_ s = conv::to_set(v);
        if (s.layout() == Any0Variant::Set1) return into_py(to_any0(s));
        fail("Set1 constructor: produced Set2 but Set1 was expected - the set content is too large to fit in Set1 "
             "(which uses u8 for size). Use Set2 or Set instead.");
    }
    default: {
        if (auto text = text_of(v)) {
            if (auto h = hash_reference(*text, kind)) return into_py(*h);
            fail(not_hash);
        }
        if (auto s = v.narrow<Set_>()) return into_py(Any0_::from(Set2_::from_iterator(elements_of(*s))));
        Set_ s = conv::to_set(v);
        if (s.layout() == Any0Variant::Set2) return into_py(to_any0(s));
        return into_py(Any0_::from(Set2_::from_iterator(elements_of(s))));
    }
    }
}

// UnionType, IntersectionType, SymbolicExpression: a content-hash text only.
PyRef construct_by_content_hash(const Call& c, std::string_view name, std::uint8_t code) {
    const std::string count = fmt::format("In constructor '{}': Expected exactly 1 positional argument of type String", name);
    require_one(c, count, keyword_message(name));
    auto v = py_to_qel_enum(c.arg(0));
    if (!v) fail(v.error());
    auto text = text_of(*v);
    if (!text) fail(count);
    if (auto h = content_hash_reference(*text, HashedKind::header1(code))) return into_py(*h);
    fail(fmt::format("In constructor '{}': String argument must be a valid hash UID format", name));
}

PyRef construct_time(const Call& c) {
    require_one(c, count_message("Time"), keyword_message("Time"));
    Any0_ v = convert(c.arg(0));
    if (auto i = integer_of(v))
        return into_py(Any0_::from(Time_::from_ticks(qel_functions::times::unix_integer_to_ticks(*i))));
    if (auto f = v.as<Float64_>()) {
        double seconds;
        std::memcpy(&seconds, f->bytes.data() + 1, 8);
        return into_py(Any0_::from(Time_::from_unix_timestamp(seconds)));
    }
    if (auto text = text_of(v)) return call_class_with_text(Any0Variant::Time, *text);
    fail("In constructor 'Time': Expected a string argument");
}

// Date, CivilTime, Decimal: a text parsed by the layout.
PyRef construct_from_text(const Call& c, std::string_view name, Any0Variant layout) {
    require_one(c, count_message(name), keyword_message(name));
    Any0_ v = convert(c.arg(0));
    auto text = text_of(v);
    if (!text) fail(fmt::format("In constructor '{}': Expected a string argument", name));
    switch (layout) {
    case Any0Variant::Date: {
        auto d = Date_::new_(*text);
        if (!d) fail(d.error());
        return into_py(Any0_::from(*d));
    }
    case Any0Variant::Decimal: {
        auto d = Decimal_::from_str(*text);
        if (!d) fail(d.error());
        return into_py(Any0_::from(*d));
    }
    default:
        // The CivilTime class parses its own text.
        return call_class_with_text(layout, *text);
    }
}

[[noreturn]] void invalid_header_code() { qel::panic("Invalid header code"); }

}  // namespace

PyRef header1_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    if (!PyTuple_Check(args)) raise(PyExc_TypeError, "argument 'args': expected a tuple");
    if (kwargs && !PyDict_Check(kwargs)) raise(PyExc_TypeError, "argument 'kwargs': expected a dict");
    const Call c{args, kwargs};
    const std::uint8_t code = reinterpret_cast<ValueObject*>(self)->value.handle[2];
    auto header = header_code_try_from(code);
    // 255 marks a value stored elsewhere: no layout has it as its own header.
    if (!header || code == kStoredElsewhere) invalid_header_code();
    const std::string_view name = header_code1_to_type_name(code);
    switch (*header) {
    case HeaderCode::Int8: case HeaderCode::Int32: case HeaderCode::Int64: case HeaderCode::Int128:
    case HeaderCode::UInt32: case HeaderCode::UInt64: case HeaderCode::UInt8:
    case HeaderCode::StringShort: case HeaderCode::StringMedium: case HeaderCode::StringLong:
    case HeaderCode::BytesShort: case HeaderCode::BytesMedium: case HeaderCode::BytesLong: {
        require_one(c, count_message(name), keyword_message(name));
        return call_class(static_cast<Any0Variant>(kVariantOfHeader1[code]), args, nullptr);
    }
    case HeaderCode::Nil: return construct_nil(c);
    case HeaderCode::Bool: return construct_bool(c);
    case HeaderCode::TX: return construct_tx(c);
    case HeaderCode::EntityType: return construct_entity_type(c);
    case HeaderCode::Dict1: return construct_dict12(c, true);
    case HeaderCode::Dict2: return construct_dict12(c, false);
    case HeaderCode::Array1: return construct_array_or_set(c, Any0Variant::Array1);
    case HeaderCode::Array2: return construct_array_or_set(c, Any0Variant::Array2);
    case HeaderCode::Set1: return construct_array_or_set(c, Any0Variant::Set1);
    case HeaderCode::Set2: return construct_array_or_set(c, Any0Variant::Set2);
    case HeaderCode::UnionType: case HeaderCode::IntersectionType: case HeaderCode::SymbolicExpression:
        return construct_by_content_hash(c, name, code);
    case HeaderCode::Time: return construct_time(c);
    case HeaderCode::Date: return construct_from_text(c, "Date", Any0Variant::Date);
    case HeaderCode::CivilTime: return construct_from_text(c, "CivilTime", Any0Variant::CivilTime);
    case HeaderCode::Decimal: return construct_from_text(c, "Decimal", Any0Variant::Decimal);
    default:
        fail(fmt::format("Calling constructor on this type \"{}\" is not supported (yet?)", name));
    }
}

}  // namespace qel::python::layout_type_calls
