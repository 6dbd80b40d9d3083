// The call operator of the layout type objects Array3, Array4 and Array5.
#include <fmt/format.h>

#include <vector>

#include "layout_types/array_iterators.hpp"
#include "layout_types/uids.hpp"
#include "python/arguments.hpp"
#include "python/classes/layout_type_calls.hpp"
#include "python/conversion.hpp"
#include "qel_functions/conversions/to_array.hpp"
#include "union_types/type_string.hpp"

namespace qel::python::layout_type_calls {

using namespace layout_types;

namespace {

[[noreturn]] void fail(const std::string& message) { raise_value_error(message); }

Any0_ converted(PyObject* obj) {
    auto v = py_to_qel_enum(obj);
    if (!v) fail(v.error());
    return *v;
}

std::optional<std::string_view> text_of(const Any0_& v) {
    if (auto s = v.narrow<String_>()) return s->as_str();
    return std::nullopt;
}

// A content-hash text, or else a Merkle-hash text, as the hash value of an array.
std::optional<Any0_> array_hash_reference(std::string_view text) {
    const HashedKind kind = HashedKind::broad(HashedKind::Broad::Array);
    if (auto h = parse_value_hash_string(text)) return Any0_::from(QelValueHash_::new_(kind, *h));
    if (auto h = parse_merkle_hash_string(text)) return Any0_::from(MerkleHash_::new_(kind, *h));
    return std::nullopt;
}

}  // namespace

PyRef construct_sized_array(PyObject* args, PyObject* kwargs, std::uint8_t sub) {
    const std::string_view name = sub == 16 ? "Array3" : sub == 32 ? "Array4" : "Array5";
    const Py_ssize_t n = PyTuple_Size(args);
    const Py_ssize_t keywords = kwargs ? PyDict_Size(kwargs) : 0;
    if (n == 1) {
        Any0_ v = converted(PyTuple_GetItem(args, 0));
        if (auto text = text_of(v)) {
            if (auto h = array_hash_reference(*text)) return into_py(*h);
            fail(fmt::format("{} constructor with String argument requires a valid hash string (🗿- or 🪨-)", name));
        }
        auto array = v.narrow<Array_>();
        const Array_ a = array ? *array : qel_functions::conversions::to_array(v);
        std::vector<Any0_> elements;
        ArrayIterator it = a.into_iter();
        while (auto e = it.next()) elements.push_back(*e);
        if (sub == 16) return into_py(Any0_::from(Array3_::from_iterator(elements)));
        if (sub == 33) return into_py(Any0_::from(Array5_::from_iterator(elements)));
        auto a4 = Array4_::from_iterator(elements);
        if (!a4) fail(a4.error());
        return into_py(Any0_::from(*a4));
    }
    if (n == 0 && keywords == 1) {
        if (PyObject* hash = PyDict_GetItemString(kwargs, "hash")) {
            Any0_ v = converted(hash);
            auto text = text_of(v);
            if (!text) fail(fmt::format("{} constructor with hash argument requires a String hash", name));
            if (auto h = array_hash_reference(*text)) return into_py(*h);
            fail(fmt::format("{} constructor with hash argument requires a valid hash string (🗿- or 🪨-)", name));
        }
    }
    fail(fmt::format("{} constructor requires exactly one positional argument or hash keyword argument", name));
}

}  // namespace qel::python::layout_type_calls
