// Graph1_ as Python sees it: a graph built from a sequence of entities and relations, its atoms,
// its content hash, the graph store, and a block-by-block dump of its bytes.
#include <fmt/format.h>

#include <cstring>

#include "fx/type_store_manager/type_names.hpp"
#include "layout_types/graph1.hpp"
#include "layout_types/graph_store.hpp"
#include "layout_types/uids.hpp"
#include "python/arguments.hpp"
#include "python/class_kit.hpp"
#include "python/conversion.hpp"
#include "python/scalar_protocol.hpp"
#include "python/table_protocol.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::python {

using namespace layout_types;
namespace sp = scalar_protocol;
namespace mem = various::memory;
namespace tsm = fx::type_store_manager;

namespace {

Graph1_ graph_of(PyObject* self) { return *sp::value_of(self).as<Graph1_>(); }

template <class T>
T read_at(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The size of the block at `pos`, read without going past `end`; none when its header or its
// whole value would reach past it, or when the kind has no size.
std::optional<std::uint64_t> block_size_within(const std::uint8_t* graph, Offset pos, std::uint64_t end) {
    const std::uint8_t* b = graph + pos;
    const std::uint64_t room = end - pos;
    auto need = [&](std::uint64_t n) { return room >= n; };
    switch (b[0]) {
    case 1:
    case 251: return 1;
    case 2: return need(2) ? std::optional<std::uint64_t>(b[1]) : std::nullopt;
    case 3: return need(9) ? std::optional<std::uint64_t>(read_at<std::uint64_t>(b + 1)) : std::nullopt;
    case 101: return need(2) ? std::optional<std::uint64_t>(5 * std::uint64_t{b[1]} + 6) : std::nullopt;
    case 102: return need(5) ? std::optional<std::uint64_t>(5 * std::uint64_t{read_at<std::uint32_t>(b + 1)} + 9) : std::nullopt;
    case 126: return need(5) ? std::optional<std::uint64_t>(5 * std::uint64_t{read_at<std::uint32_t>(b + 1)} + 5) : std::nullopt;
    case 110: return 10;
    case 120: return 14;
    default:
        if (!is_value_block(b[0])) return std::nullopt;
        auto size = checked_nested_sizes(ValueBytes(b, room));
        return size ? std::optional<std::uint64_t>(*size) : std::nullopt;
    }
}

// The blocks of a graph, one after another from the first, as (position, size). The walk stops
// at the terminator, at the end of the value, and at a block that would reach past the value or
// has no size, so that whatever bytes a graph holds, the walk neither loops nor reads beyond it.
template <class Visit>
void for_each_block(const Graph1_& g, Visit&& visit) {
    const std::uint8_t* p = g.ptr();
    const std::uint64_t end = g.size();
    Offset pos = kFirstBlock;
    while (pos < end && p[pos] != 0) {
        const auto s = block_size_within(p, pos, end);
        if (!s || *s == 0 || *s > end - pos) return;
        visit(pos, *s);
        pos += *s;
    }
}

std::string token_name(const std::uint8_t* token, bool relation) {
    std::array<std::uint8_t, 5> t{};
    std::memcpy(t.data(), token, 5);
    auto name = relation ? tsm::relation_type_name_text(t) : tsm::entity_type_name_text(t);
    if (!name) qel::panic(name.error());
    return *name;
}

std::string block_text(const std::uint8_t* graph, Offset pos, std::uint64_t s) {
    const std::uint8_t* b = graph + pos;
    const std::int64_t p = static_cast<std::int64_t>(pos - kFirstBlock);
    switch (b[0]) {
    case 1: return "Space1byte()";
    case 2: return fmt::format("SpaceU8({})", s);
    case 3: return fmt::format("SpaceU64({})", s);
    case 33: return fmt::format("ET.{}('\xF0\x9F\x8D\x83-{}')", token_name(b + 1, false), to_hex(b + 6, 10));
    case 100: return "EdgeListInt8LenU8Next(...TODO ...\xF0\x9F\xA7\xA8)";
    case 101:
    case 102: return edge_list_block_repr(graph, pos);
    case 110: return fmt::format("ET.{}({})", token_name(b + 1, false), read_at<std::uint32_t>(b + 6));
    case 120:
        return fmt::format("RT.{}(src={}, trg={})", token_name(b + 1, true), p + read_at<std::int32_t>(b + 6),
                           p + read_at<std::int32_t>(b + 10));
    case 126: {
        const std::uint32_t n = read_at<std::uint32_t>(b + 1);
        std::string items;
        for (std::uint32_t i = 0; i < n; ++i) {
            if (i) items += ", ";
            items += fmt::format("({}, {})", b[5 + i], p + read_at<std::int32_t>(b + 5 + n + 4 * i));
        }
        return fmt::format("EmbeddedList32(len={}, list_items=[{}])", n, items);
    }
    case 251: return "EdgeListStop()";
    default:
        if (b[0] >= 70) return "\xF0\x9F\x92\xA5\xF0\x9F\x92\xA5 Unhandled case in Graph1::repr_blocks() . This should not occur...";
        return "ValueNode(" + GRef{graph, pos}.semantic_view().repr() + ")";
    }
}

PyRef repr_blocks(PyObject* self, PyObject*) {
    const Graph1_ g = graph_of(self);
    std::string out;
    out.reserve(2048);
    out += "Graph('\xF0\x9F\x95\xB8\xEF\xB8\x8F-" + graph_hash_hex(g.ptr()) + "', blocks={\n";
    for_each_block(g, [&](Offset pos, std::uint64_t s) {
        out += fmt::format("  ({}, {}): {},\n", pos - kFirstBlock, s, block_text(g.ptr(), pos, s));
    });
    out += "})";
    return sp::str_object(out);
}

PyRef all_atoms(PyObject* self, PyObject*) {
    const Graph1_ g = graph_of(self);
    std::vector<Any0_> refs;
    for_each_block(g, [&](Offset pos, std::uint64_t) {
        if (!is_filler_code(g.ptr()[pos])) refs.push_back(Any0_::from(GRef{g.ptr(), pos}.to_GraphRef()));
    });
    return into_py(to_any0(mem::array_from_iter(refs)));
}

PyRef blake3_hash(PyObject* self, PyObject*) {
    return sp::str_object("\xF0\x9F\x97\xBF-" + graph_hash_hex(graph_of(self).ptr()));
}

PyRef add_to_graph_store(PyObject* self, PyObject*) {
    add_graph_to_store(graph_of(self));
    return none();
}

PyRef graph_repr(PyObject* self) { return sp::str_object(sp::value_of(self).repr()); }

Any0_ no_match(std::string_view what) {
    return Any0_::from(mem::build_error_without_uid("NoMatchingElementInGraph", "what", what));
}

// The atom of an entity known by its UID or by its local name, as a reference into the graph.
PyRef graph_getitem(PyObject* self, PyObject* key) {
    auto k = py_to_qel_enum(key);
    if (!k) raise_value_error(k.error());
    const Graph1_ g = graph_of(self);
    if (auto uid = k->as<EntityUid_>()) {
        if (auto atom = find_atom(g, *k)) return into_py(Any0_::from(atom->to_GraphRef()));
        return into_py(no_match(fmt::format("No entity {} in the graph", k->repr())));
    }
    if (auto eln = k->as<EntityLocalName_>()) {
        const auto id = eln->_local_name().narrow<Int_>();
        const auto n = id ? id->to_i64() : std::nullopt;
        if (!n || *n < 0 || *n > 0xFFFF'FFFFll)
            return into_py(Any0_::from(mem::build_error_without_uid(
                "InvalidLocalNameType", "what", "A local name in a graph is an integer of 0 to 4294967295")));
        const EntityType_ type = eln->_entity_type();
        std::optional<Offset> found;
        for_each_block(g, [&](Offset pos, std::uint64_t) {
            const std::uint8_t* b = g.ptr() + pos;
            if (!found && b[0] == 110 && std::memcmp(b + 1, type.bytes.data() + 1, 5) == 0 &&
                read_at<std::uint32_t>(b + 6) == static_cast<std::uint32_t>(*n))
                found = pos;
        });
        if (found) return into_py(Any0_::from(GRef{g.ptr(), *found}.to_GraphRef()));
        return into_py(no_match(fmt::format("No entity {} in the graph", k->repr())));
    }
    raise_value_error("Key to some_graph[key] must be an EntityUid");
}

bool is_sequence(PyObject* obj) {
    if (PyList_Check(obj) || PyTuple_Check(obj)) return true;
    PyRef abc = PyRef::steal(PyImport_ImportModule("collections.abc"));
    PyRef sequence = abc ? PyRef::steal(PyObject_GetAttrString(abc.get(), "Sequence")) : PyRef();
    const int r = sequence ? PyObject_IsInstance(obj, sequence.get()) : -1;
    if (r < 0) {
        PyErr_WriteUnraisable(obj);
        return false;
    }
    return r == 1;
}

PyRef graph_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"iterable"};
    CallArguments a = bind_arguments("Graph1_", kParams, args, kwargs);
    PyObject* items = a[0];
    if (!is_sequence(items)) {
        PyErr_Format(PyExc_TypeError, "argument 'iterable': '%s' object cannot be converted to 'Sequence'",
                     type_name(Py_TYPE(items)).c_str());
        throw PythonErrorSet{};
    }
    PyRef it = PyRef::checked(PyObject_GetIter(items));
    std::vector<Any0_> values;
    while (PyRef item = PyRef::steal(PyIter_Next(it.get()))) {
        auto v = py_to_qel_enum(item.get());
        if (v) {
            values.push_back(*v);
            continue;
        }
        PyRef text = PyRef::steal(PyObject_Str(item.get()));
        const char* s = text ? PyUnicode_AsUTF8AndSize(text.get(), nullptr) : nullptr;
        if (!s) {
            PyErr_Clear();
            raise_value_error("Failed to get string representation of Python value");
        }
        raise(PyExc_TypeError, (std::string("Failed to convert the value to Any0_: ") + s).c_str());
    }
    if (PyErr_Occurred()) throw PythonErrorSet{};
    auto graph = new_graph1(std::span<const Any0_>(values));
    if (!graph) qel::panic(graph.error());
    return sp::new_object(type, Any0_::from(*graph));
}

}  // namespace

QEL_PY_CLASS(Graph1_, kit) {
    // from_bytes goes through the shared check, which walks a graph's blocks and links.
    table_protocol::add<Any0Variant::Graph1>(kit, "Graph1_", "(iterable)");
    kit.new_<&graph_new>()
        .repr<&graph_repr>()
        .getitem<&graph_getitem>()
        .method<&all_atoms>("all_atoms", "all_atoms($self)\n--\n\n")
        .method<&blake3_hash>("blake3_hash", "blake3_hash($self)\n--\n\n")
        .method<&repr_blocks>("repr_blocks", "repr_blocks($self)\n--\n\n")
        .method<&add_to_graph_store>("add_to_graph_store", "add_to_graph_store($self)\n--\n\n");
}

}  // namespace qel::python
