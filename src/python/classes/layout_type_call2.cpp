// The call operator of the two-byte layout type objects.
#include <fmt/format.h>

#include <cstring>
#include <optional>
#include <string>

#include "kit/panic.hpp"
#include "layout_types/header_codes.hpp"
#include "layout_types/uids.hpp"
#include "python/arguments.hpp"
#include "python/class_kit.hpp"
#include "python/classes/identifier_and_query_constructors.hpp"
#include "python/classes/layout_type_calls.hpp"
#include "python/conversion.hpp"
#include "union_types/type_string.hpp"

namespace qel::python::layout_type_calls {

using namespace layout_types;

namespace {

[[noreturn]] void fail(const std::string& message) { raise_value_error(message); }

Py_ssize_t keyword_count(PyObject* kwargs) { return kwargs ? PyDict_Size(kwargs) : 0; }

std::optional<std::string_view> text_of(const Any0_& v) {
    if (auto s = v.narrow<String_>()) return s->as_str();
    return std::nullopt;
}

PyRef call_class(Any0Variant layout, PyObject* args, PyObject* kwargs) {
    return PyRef::checked(PyObject_Call(reinterpret_cast<PyObject*>(value_class(layout)), args, kwargs));
}

constexpr std::uint16_t code2(std::uint8_t family, std::uint8_t sub) { return static_cast<std::uint16_t>(family + 256 * sub); }

// Images, sounds, videos and PDF: the bytes themselves, or a content-hash text.
PyRef construct_media(PyObject* args, PyObject* kwargs, std::string_view name, std::uint8_t family, std::uint8_t sub) {
    const std::string count =
        fmt::format("In constructor '{}': Expected exactly 1 positional argument of type bytes or String", name);
    if (PyTuple_Size(args) != 1) fail(count);
    if (keyword_count(kwargs) != 0) fail(fmt::format("In constructor '{}': No keyword arguments allowed", name));
    PyObject* a = PyTuple_GetItem(args, 0);
    if (PyBytes_Check(a)) {
        std::string_view b = argument_bytes(a, "data");
        std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(b.data()), b.size());
        switch (code2(family, sub)) {
        case code2(75, 2): return into_py(Any0_::from(JpgImage_::new_(data)));
        case code2(75, 3): return into_py(Any0_::from(PngImage_::new_(data)));
        case code2(75, 4): return into_py(Any0_::from(WebpImage_::new_(data)));
        case code2(75, 5): return into_py(Any0_::from(GifImage_::new_(data)));
        case code2(76, 1): return into_py(Any0_::from(WavSound_::new_(data)));
        case code2(76, 2): return into_py(Any0_::from(Mp3Sound_::new_(data)));
        case code2(76, 3): return into_py(Any0_::from(FlacSound_::new_(data)));
        case code2(76, 4): return into_py(Any0_::from(M4aSound_::new_(data)));
        case code2(77, 1): return into_py(Any0_::from(MpegVideo_::new_(data)));
        case code2(77, 2): return into_py(Any0_::from(AviVideo_::new_(data)));
        default: return into_py(Any0_::from(PDF_::new_(data)));
        }
    }
    auto v = py_to_qel_enum(a);
    if (!v) fail(v.error());
    auto text = text_of(*v);
    if (!text) fail(count);
    auto h = parse_value_hash_string(*text);
    if (!h) fail(fmt::format("In constructor '{}': String argument must be a valid hash UID format", name));
    return into_py(Any0_::from(QelValueHash_::new_(HashedKind::header2(family, sub), *h)));
}

PyRef construct_svg(PyObject* args, PyObject* kwargs) {
    const std::string count = "In constructor 'SvgImage': Expected exactly 1 positional argument of type String";
    const std::string only_hash = "In constructor 'SvgImage': No keyword arguments allowed except 'hash'";
    const Py_ssize_t n = PyTuple_Size(args);
    PyObject* hash = kwargs ? PyDict_GetItemString(kwargs, "hash") : nullptr;
    if (hash) {
        if (n != 0) fail("In constructor 'SvgImage': When using hash kwarg, no positional arguments allowed");
        if (keyword_count(kwargs) != 1) fail(only_hash);
        auto v = py_to_qel_enum(hash);
        if (!v) fail(v.error());
        auto text = text_of(*v);
        if (!text) fail("In constructor 'SvgImage': hash kwarg must be a String");
        auto h = parse_value_hash_string(*text);
        if (!h) fail("In constructor 'SvgImage': hash kwarg must be a valid hash UID format: 🗿-<64 lowercase hex chars>");
        return into_py(Any0_::from(QelValueHash_::new_(HashedKind::header2(75, 6), *h)));
    }
    if (keyword_count(kwargs) != 0 && n == 1) fail(only_hash);
    if (n != 1 || keyword_count(kwargs) != 0) fail(count);
    auto v = py_to_qel_enum(PyTuple_GetItem(args, 0));
    if (!v) fail(v.error());
    auto text = text_of(*v);
    if (!text) fail(count);
    return into_py(Any0_::from(SvgImage_::new_(*text)));
}

// The values of a header and the ten bytes of a platonic UID parsed from one text argument:
// the dictionary, array and read-only database handles.
PyRef construct_uid_value(PyObject* args, PyObject* kwargs, std::string_view display_name, std::string_view count_detail,
                          std::string_view count_message_suffix, std::uint8_t family, std::uint8_t sub) {
    const std::string count = fmt::format("In constructor '{}': Expected exactly 1 positional argument of type String{}",
                                          display_name, count_message_suffix);
    const std::string not_text = fmt::format("In constructor '{}': Expected exactly 1 positional argument of type String{}",
                                             display_name, count_detail);
    if (PyTuple_Size(args) != 1) fail(count);
    if (keyword_count(kwargs) != 0) fail(fmt::format("In constructor '{}': No keyword arguments allowed", display_name));
    auto v = py_to_qel_enum(PyTuple_GetItem(args, 0));
    if (!v) fail(v.error());
    auto text = text_of(*v);
    if (!text) fail(not_text);
    auto uid = PlatonicUID_::new_(*text);
    if (!uid) fail("InvalidUID: " + uid.error());
    std::uint8_t bytes[12] = {family, sub};
    std::memcpy(bytes + 2, uid->bytes.data(), 10);
    Any0_ a{};
    a.variant_number = variant_of_header2(family, sub);
    std::memcpy(a.handle.data(), bytes, 12);
    return into_py(a);
}

PyRef construct_ro_database_state(PyObject* args, PyObject* kwargs) {
    if (PyTuple_Size(args) != 2)
        fail("In constructor 'RODezivDatabaseState': Expected exactly 2 positional arguments (db UID string, TX)");
    if (keyword_count(kwargs) != 0) fail("In constructor 'RODezivDatabaseState': No keyword arguments allowed");
    auto first = py_to_qel_enum(PyTuple_GetItem(args, 0));
    auto text = first ? text_of(*first) : std::nullopt;
    if (!text) fail("In constructor 'RODezivDatabaseState': First argument must be a String (db UID)");
    auto held = held_value(PyTuple_GetItem(args, 1));
    auto tx = held ? held->as<TX_>() : std::nullopt;
    if (!tx) fail("In constructor 'RODezivDatabaseState': Second argument must be a TX");
    auto uid = PlatonicUID_::new_(*text);
    if (!uid) fail(uid.error());
    std::array<std::uint8_t, 12> tx_bytes;
    std::memcpy(tx_bytes.data(), tx->bytes.data() + 1, 12);
    return into_py(Any0_::from(RODezivDatabaseState_::new_(uid->bytes, tx_bytes)));
}

}  // namespace

PyRef header2_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    if (!PyTuple_Check(args)) raise(PyExc_TypeError, "argument 'args': expected a tuple");
    if (kwargs && !PyDict_Check(kwargs)) raise(PyExc_TypeError, "argument 'kwargs': expected a dict");
    const auto& h = reinterpret_cast<ValueObject*>(self)->value.handle;
    const std::uint8_t family = h[2], sub = h[3];
    if (!to_header_code2(family, sub)) qel::panic("Invalid header code");
    const std::string_view name = header_code2_to_type_name(family, sub);
    const Py_ssize_t n = PyTuple_Size(args);
    switch (code2(family, sub)) {
    case code2(6, 13):
        if (n != 1) fail("Value expects exactly one positional argument");
        if (keyword_count(kwargs) != 0) fail("Value does not accept keyword arguments");
        return call_class(Any0Variant::Value, args, nullptr);
    case code2(64, 1): {
        if (keyword_count(kwargs) != 0) fail("StreamNamed constructor does not accept keyword arguments");
        if (n != 1) fail(fmt::format("StreamNamed constructor requires exactly one UID argument, got {}", n));
        auto s = StreamNamed_::new_(argument_str(PyTuple_GetItem(args, 0), "uid"));
        if (!s) fail(s.error());
        return into_py(Any0_::from(*s));
    }
    case code2(65, 1): {
        const std::string count = "In constructor 'SignalReified': Expected exactly 1 positional argument of type String";
        if (n != 1) fail(count);
        if (keyword_count(kwargs) != 0) fail("In constructor 'SignalReified': No keyword arguments allowed");
        auto v = py_to_qel_enum(PyTuple_GetItem(args, 0));
        if (!v) fail(v.error());
        auto text = text_of(*v);
        if (!text) fail(count);
        return signal_reified_new_py(*text);
    }
    case code2(71, 5):
        if (n != 1) fail("In constructor 'Lambda': Expected exactly one positional argument");
        if (keyword_count(kwargs) != 0) fail("In constructor 'Lambda': No keyword arguments allowed");
        return call_class(Any0Variant::Lambda, args, nullptr);
    case code2(71, 6): {
        if (n != 1) fail("In constructor 'SimpleQelMethod': Expected exactly one positional argument");
        const Py_ssize_t k = keyword_count(kwargs);
        if (k > 1 || (k == 1 && !PyDict_GetItemString(kwargs, "ns")))
            fail("In constructor 'SimpleQelMethod': expected only ns=...");
        return call_class(Any0Variant::SimpleQelMethod, args, kwargs);
    }
    case code2(75, 2): case code2(75, 3): case code2(75, 4): case code2(75, 5):
    case code2(76, 1): case code2(76, 2): case code2(76, 3): case code2(76, 4):
    case code2(77, 1): case code2(77, 2): case code2(88, 1):
        return construct_media(args, kwargs, name, family, sub);
    case code2(75, 6): return construct_svg(args, kwargs);
    case code2(81, 4): return construct_uid_value(args, kwargs, "DB", "", "", 81, 4);
    case code2(81, 10): return construct_uid_value(args, kwargs, "RODezivDatabase", "", " (db UID)", 81, 10);
    case code2(81, 32): return construct_uid_value(args, kwargs, "ArrayDatabase", "", "", 81, 32);
    case code2(81, 20): return construct_ro_database_state(args, kwargs);
    case code2(42, 16): case code2(42, 32): case code2(42, 33): return construct_sized_array(args, kwargs, sub);
    case code2(111, 1): return query_layout_call(args, kwargs);
    case code2(82, 3): return call_class(Any0Variant::Dict3, args, kwargs);
    case code2(110, 1): return construct_multi_index_table(args, kwargs);
    case code2(110, 16): return construct_entity_table(args, kwargs);
    case code2(110, 32): return construct_entity_store(args, kwargs);
    default:
        // The tables are built by their own subsystems, which this build does not have yet.
        fail(fmt::format("💥 __call__ not implemented for this type: {}", name));
    }
}

}  // namespace qel::python::layout_type_calls
