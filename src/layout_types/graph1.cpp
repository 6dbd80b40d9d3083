#include "layout_types/graph1.hpp"

#include <fmt/format.h>

#include <cstring>

#include "fx/type_store_manager/relation_types.hpp"
#include "fx/type_store_manager/type_names.hpp"
#include "kit/panic.hpp"
#include "layout_types/graph_store.hpp"
#include "layout_types/uid_handles.hpp"
#include "layout_types/uids.hpp"
#include "union_types/type_string.hpp"
#include "various/digests.hpp"
#include "various/equality.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types {

namespace {

template <class T>
T read_le(const std::uint8_t* p) noexcept {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void put_le(std::vector<std::uint8_t>& buf, T v) {
    std::uint8_t b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    buf.insert(buf.end(), b, b + sizeof v);
}

std::string indent(std::size_t n) { return std::string(2 * n, ' '); }

TypeToken token_at(const std::uint8_t* p) noexcept {
    TypeToken t;
    std::memcpy(t.data(), p, 5);
    return t;
}

std::string key_of(std::span<const std::uint8_t> bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

std::string entity_type_text(const std::uint8_t* token) { return EntityType_::from_token(token).pretty_print().first; }

std::string relation_type_name(const std::uint8_t* token) {
    return fx::type_store_manager::get_relation_name_from_encoding(token_at(token));
}

const std::uint8_t* graph_bytes(const Graph1_& g) { return g.ptr(); }

[[noreturn]] void not_an_atom() {
    panic("internal error: entered unreachable code: 💥 GRef::repr() should never be called on a block that is not a valid Atom");
}

// The edge list of an atom's chain at `list`: its slot count, status bytes, index entries and
// next link. Reserved kinds have no layout yet.
struct EdgeListView {
    std::uint32_t n;
    const std::uint8_t* rmd;
    const std::uint8_t* index;
    std::uint32_t next;
};

EdgeListView edge_list_at(const std::uint8_t* graph, Offset list) {
    const std::uint8_t* p = graph + list;
    if (p[0] == 101) {
        std::uint32_t n = p[1];
        return {n, p + 2, p + 2 + n, read_le<std::uint32_t>(p + 2 + 5 * n)};
    }
    if (p[0] == 102) {
        std::uint32_t n = read_le<std::uint32_t>(p + 1);
        return {n, p + 5, p + 5 + n, read_le<std::uint32_t>(p + 5 + 5 * std::uint64_t{n})};
    }
    panic("not yet implemented");
}

}  // namespace

std::uint64_t block_size(const std::uint8_t* graph, Offset offset) {
    const std::uint8_t* p = graph + offset;
    const std::uint8_t code = p[0];
    switch (code) {
    case 1:
    case 251: return 1;
    case 2: return p[1];
    case 3: return read_le<std::uint64_t>(p + 1);
    case 101: return 5 * std::uint64_t{p[1]} + 6;
    case 102: return 5 * std::uint64_t{read_le<std::uint32_t>(p + 1)} + 9;
    case 110: return 10;
    case 120: return 14;
    case 126: return 5 * std::uint64_t{read_le<std::uint32_t>(p + 1)} + 5;
    default:
        if (is_value_block(code)) return size_of_qelvalue_at_ptr(p);
        panic(fmt::format("invalid block header byte in Block::size(&self): {}  \n Block accessed address {}. Graph address: {}  "
                          "offset: Offset({})",
                          code, static_cast<const void*>(p), static_cast<const void*>(graph), offset));
    }
}

std::string graph_hash_hex(const std::uint8_t* graph) { return to_hex(graph + 9, 32); }

std::vector<EdgeSlot> edge_slots(const std::uint8_t* graph, Offset atom) {
    std::vector<EdgeSlot> out;
    if (graph[atom] == 0) return out;
    Offset list = atom + block_size(graph, atom);
    if (graph[list] < 100 || graph[list] > 105) return out;
    for (;;) {
        const EdgeListView l = edge_list_at(graph, list);
        for (std::uint32_t i = 0; i < l.n; ++i) {
            const std::uint8_t status = l.rmd[i];
            if (status == 0) break;  // the used slots are a prefix: the rest of this list is free
            if (status == 255) continue;
            const auto rel = read_le<std::int32_t>(l.index + 4 * std::uint64_t{i});
            out.push_back({status, static_cast<Offset>(static_cast<std::int64_t>(list) + rel)});
        }
        if (l.next == 0) return out;
        list += l.next;
        if (graph[list] < 100 || graph[list] > 105) panic("called `Option::unwrap()` on a `None` value");
    }
}

std::optional<Offset> next_edge_list(const std::uint8_t* graph, Offset block) {
    for (;;) {
        const std::uint8_t code = graph[block];
        if (code == 0) return std::nullopt;
        if (code >= 1 && code <= 3) {
            block += block_size(graph, block);
            continue;
        }
        if (code == 101 || code == 102) {
            const std::uint32_t link = edge_list_at(graph, block).next;
            if (link == 0) return std::nullopt;
            if (graph[block + link] < 100 || graph[block + link] > 105) panic("called `Option::unwrap()` on a `None` value");
            return block + link;
        }
        if (code >= 100 && code <= 105) panic("not yet implemented");
        const Offset after = block + block_size(graph, block);
        if (graph[after] >= 100 && graph[after] <= 105) return after;
        return std::nullopt;
    }
}

std::uint64_t cumulative_associated_edge_list_length(const std::uint8_t* graph, Offset atom) {
    if (graph[atom] == 0) return 0;
    std::optional<Offset> list = next_edge_list(graph, atom);
    std::uint64_t used = 0;
    while (list) {
        const EdgeListView l = edge_list_at(graph, *list);
        if (l.next == 0) {
            std::uint32_t i = 0;
            while (i < l.n && l.rmd[i] != 0) ++i;
            return used + i;
        }
        used += l.n;
        list = next_edge_list(graph, *list);
    }
    return used;
}

EntityType_ entity_block_type(const std::uint8_t* graph, Offset block) {
    if (graph[block] != 110 && graph[block] != 33) panic("Invalid EntityBlock state");
    return EntityType_::from_token(graph + block + 1);
}

std::string edge_list_block_repr(const std::uint8_t* graph, Offset list) {
    const EdgeListView l = edge_list_at(graph, list);
    std::string out;
    out.reserve(256);
    out += graph[list] == 101 ? "EdgeListInt32LenU8Next(len=" : "EdgeListInt32LenU32Next(len=";
    out += std::to_string(l.n) + ", items=[";
    for (std::uint32_t i = 0; i < l.n; ++i) {
        if (i) out += ", ";
        const auto entry = read_le<std::int32_t>(l.index + 4 * std::uint64_t{i});
        const std::int64_t target = entry == 0 ? 0 : static_cast<std::int64_t>(list) - 41 + entry;
        out += fmt::format("({}, {})", l.rmd[i], target);
    }
    out += "], next_subsequent_edge_list=";
    out += l.next ? std::to_string(list + l.next) : "None";
    return out + ")";
}

std::optional<std::string> graph1_structure_refusal(ValueBytes b) {
    auto parts = graph1_parts(b);
    if (!parts) return std::move(parts.error());
    for (const auto& [begin, end] : *parts) {
        auto checked = checked_nested_sizes(b.subspan(begin, end - begin));
        if (!checked) return fmt::format("the value at offset {} of a Graph1 value: {}", begin, checked.error());
    }
    return std::nullopt;
}

bool is_atom_start(const std::uint8_t* graph, Offset offset) {
    Offset at = kFirstBlock;
    while (graph[at] != 0 && at < offset) at += block_size(graph, at);
    return at == offset && graph[at] != 0 && !is_filler_code(graph[at]);
}

GraphRef_ GRef::to_GraphRef() const {
    return new_graph_ref(std::span<const std::uint8_t, 32>(graph + 9, 32), offset);
}

GRef GRef::relation_source() const {
    return {graph, static_cast<Offset>(static_cast<std::int64_t>(offset) + read_le<std::int32_t>(graph + offset + 6))};
}
GRef GRef::relation_target() const {
    return {graph, static_cast<Offset>(static_cast<std::int64_t>(offset) + read_le<std::int32_t>(graph + offset + 10))};
}

Any0_ GRef::semantic_view() const {
    const std::uint8_t c = code();
    if (is_value_block(c)) return qel_value_from_pointer_no_copy(graph + offset);
    if (c == 110) return Any0_::from(to_GraphRef());
    if (c == 120) {
        std::array<std::uint8_t, 6> type{31};
        std::memcpy(type.data() + 1, graph + offset + 1, 5);
        const RelationType_ rt = RelationType_::from_ptr(type.data());
        return Any0_::from(RelationInstance_::new_(rt, relation_source().semantic_view(), relation_target().semantic_view()));
    }
    if (c == 126) {
        std::vector<Any0_> views;
        const std::vector<GRef> elements = *to_list();
        for (const GRef& e : elements) views.push_back(e.semantic_view());
        return to_any0(various::memory::array_from_iter(views));
    }
    panic(fmt::format("💥 GRef::semantic_view() should never be called on a block that is not a valid Atom. Accessed address "
                      "{}. Graph address: {}  offset: Offset({})",
                      static_cast<const void*>(graph + offset), static_cast<const void*>(graph), offset));
}

std::optional<std::vector<GRef>> GRef::to_list() const {
    if (code() != 126) return std::nullopt;
    const std::uint8_t* p = graph + offset;
    const std::uint32_t n = read_le<std::uint32_t>(p + 1);
    std::vector<GRef> out;
    out.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto rel = read_le<std::int32_t>(p + 5 + n + 4 * std::uint64_t{i});
        out.push_back({graph, static_cast<Offset>(static_cast<std::int64_t>(offset) + rel)});
    }
    return out;
}

std::pair<std::string, bool> GRef::pretty_print_short(std::size_t depth, bool multi_line) const {
    const std::uint8_t c = code();
    const std::uint8_t* p = graph + offset;
    if (c == 33) return {fmt::format("{}('🍃-{}')", entity_type_text(p + 1), to_hex(p + 6, 10)), false};
    if (is_value_block(c)) return semantic_view().pretty_print(depth, multi_line);
    if (c == 110) return {fmt::format("{}({})", entity_type_text(p + 1), read_le<std::uint32_t>(p + 6)), false};
    if (c == 120)
        return {fmt::format("RT.{}('🧩-{}',\n  src=TODO: src repr,\n  trg=TODO: trg repr\n)", relation_type_name(p + 1),
                            graph_hash_hex(graph)),
                false};
    if (c == 126) {
        const auto elements = *to_list();
        if (elements.empty()) return {"[]", false};
        if (!multi_line) {
            std::string text = "[";
            for (std::size_t i = 0; i < elements.size(); ++i) {
                if (i) text += ", ";
                text += elements[i].pretty_print_short(depth, false).first;
            }
            if (text.size() < 59) return {text + "]", false};
        }
        std::string text = "[\n";
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (i) text += ",\n";
            text += indent(depth + 1) + elements[i].pretty_print_short(depth + 1, false).first;
        }
        return {text + "\n" + indent(depth) + "]", true};
    }
    not_an_atom();
}

std::string GRef::repr() const {
    const std::uint8_t c = code();
    const std::uint8_t* p = graph + offset;
    const std::string h = graph_hash_hex(graph);
    if (c == 33) return fmt::format("{}('🕸️-{}-{}')", entity_type_text(p + 1), to_hex(p + 6, 10), h);
    if (is_value_block(c)) return fmt::format("ValueNode('🕸️-{}', {})", h, semantic_view().repr());
    if (c == 110) return fmt::format("{}('🕸️-{}-{}')", entity_type_text(p + 1), read_le<std::uint32_t>(p + 6), h);
    if (c == 120)
        return fmt::format("RT.{}('🕸️-{}',\n  src=TODO: src repr,\n  trg=TODO: trg repr\n)", relation_type_name(p + 1), h);
    if (c == 126) return fmt::format("EmbeddedList('🕸️-{}', [TODOOOOO 🐸])", h);
    not_an_atom();
}

namespace {

std::vector<GRef> rels_with_status(const GRef& atom, std::uint8_t status) {
    std::vector<GRef> out;
    for (const EdgeSlot& s : edge_slots(atom.graph, atom.offset)) {
        if (status == 0 ? (s.status != 1 && s.status != 2) : s.status != status) continue;
        if (is_filler_code(atom.graph[s.target])) panic("called `Option::unwrap()` on a `None` value");
        out.push_back({atom.graph, s.target});
    }
    return out;
}

std::vector<GRef> of_type(std::vector<GRef> rels, const TypeToken& type) {
    std::erase_if(rels, [&](const GRef& r) { return r.code() != 120 || std::memcmp(r.graph + r.offset + 1, type.data(), 5) != 0; });
    return rels;
}

}  // namespace

std::vector<GRef> GRef::out_rels_all() const { return rels_with_status(*this, 1); }
std::vector<GRef> GRef::in_rels_all() const { return rels_with_status(*this, 2); }
std::vector<GRef> GRef::in_and_out_rels_all() const { return rels_with_status(*this, 0); }
std::vector<GRef> GRef::out_rels(const TypeToken& t) const { return of_type(out_rels_all(), t); }
std::vector<GRef> GRef::in_rels(const TypeToken& t) const { return of_type(in_rels_all(), t); }

std::optional<GRef> GRef::out(const TypeToken& t) const {
    auto rels = out_rels(t);
    if (rels.size() != 1) return std::nullopt;
    return rels[0].relation_target();
}
std::optional<GRef> GRef::in_(const TypeToken& t) const {
    auto rels = in_rels(t);
    if (rels.size() != 1) return std::nullopt;
    return rels[0].relation_source();
}

// ---------------------------------------------------------------------------------------------
// The builder.

GraphMut_::GraphMut_() {
    buf_.reserve(64);
    buf_.push_back(56);
    buf_.resize(kFirstBlock, 0);
}

std::uint64_t GraphMut_::get_next_local_id(const TypeToken& entity_type) {
    return next_local_ids_[key_of(entity_type)]++;
}

std::optional<Offset> GraphMut_::check_if_locally_named_entity_exists(const TypeToken& entity_type, std::string_view name) const {
    auto it = local_name_atoms_.find(key_of(entity_type) + std::string(name));
    if (it == local_name_atoms_.end()) return std::nullopt;
    return it->second;
}

void GraphMut_::write_edge_list(std::uint8_t slots) {
    buf_.push_back(101);
    buf_.push_back(slots);
    buf_.resize(buf_.size() + 5 * std::size_t{slots} + 4, 0);
}

void GraphMut_::insert_value(ValueBytes value) {
    buf_.insert(buf_.end(), value.begin(), value.end());
    write_edge_list(2);
}

Offset GraphMut_::write_uid_entity(const std::uint8_t* type_token, const std::uint8_t* uid) {
    std::string key = key_of({type_token, 5}) + key_of({uid, 10});
    if (auto it = uid_atoms_.find(key); it != uid_atoms_.end()) return it->second;
    const Offset at = end();
    uid_atoms_.emplace(std::move(key), at);
    buf_.push_back(33);
    buf_.insert(buf_.end(), type_token, type_token + 5);
    buf_.insert(buf_.end(), uid, uid + 10);
    write_edge_list(3);
    return at;
}

Offset GraphMut_::write_local_entity(const TypeToken& type, std::uint32_t local_id) {
    const Offset at = end();
    buf_.push_back(110);
    buf_.insert(buf_.end(), type.begin(), type.end());
    put_le(buf_, local_id);
    write_edge_list(3);
    return at;
}

Offset GraphMut_::first_edge_list_of(Offset atom) const {
    if (buf_[atom] == 0) panic("an edge list was expected to follow the atom");
    return atom + block_size(buf_.data(), atom);
}

void GraphMut_::append_index_to_edge_list(Offset edge_list, Offset index, std::uint8_t kind) {
    Offset list = edge_list;
    for (;;) {
        const std::uint8_t code = buf_[list];
        if (code == 102) panic("not implemented");
        if (code != 101) {
            fmt::print("unexpected edge list code {}\n", code);
            panic("internal error: entered unreachable code");
        }
        const std::uint32_t n = buf_[list + 1];
        const Offset rmd = list + 2;
        const Offset idx = rmd + n;
        const std::int64_t d = static_cast<std::int64_t>(index) - static_cast<std::int64_t>(list);
        const bool fits = d >= INT32_MIN && d <= INT32_MAX;
        if (fits && n > 0 && read_le<std::int32_t>(buf_.data() + idx + 4 * std::uint64_t{n - 1}) == 0 && buf_[rmd + n - 1] == 0) {
            for (std::uint32_t i = 0; i < n; ++i) {
                if (buf_[rmd + i] != 0) continue;
                buf_[rmd + i] = kind;
                const auto rel = static_cast<std::int32_t>(d);
                std::memcpy(buf_.data() + idx + 4 * std::uint64_t{i}, &rel, 4);
                return;
            }
            panic("internal error: entered unreachable code: this should not happen. We checked that there is space in the list");
        }
        const Offset next_at = idx + 4 * std::uint64_t{n};
        const auto next = read_le<std::uint32_t>(buf_.data() + next_at);
        if (next != 0) {
            list += next;
            if (buf_[list] < 100 || buf_[list] > 105) panic("called `Option::unwrap()` on a `None` value");
            continue;
        }
        // The chain is full: link a list of about twice the size at the end.
        const Offset appended = end();
        write_edge_list(n <= 125 ? static_cast<std::uint8_t>(2 * n + 5) : 255);
        const auto link = static_cast<std::uint32_t>(appended - list);
        std::memcpy(buf_.data() + next_at, &link, 4);
        list = appended;
    }
}

Offset GraphMut_::write_relation(Offset source, const TypeToken& type, Offset target) {
    std::string key(reinterpret_cast<const char*>(&source), 8);
    key += key_of(type);
    key.append(reinterpret_cast<const char*>(&target), 8);
    if (auto it = relation_atoms_.find(key); it != relation_atoms_.end()) return it->second;
    const Offset r = end();
    buf_.push_back(120);
    buf_.insert(buf_.end(), type.begin(), type.end());
    put_le(buf_, static_cast<std::int32_t>(static_cast<std::int64_t>(source) - static_cast<std::int64_t>(r)));
    put_le(buf_, static_cast<std::int32_t>(static_cast<std::int64_t>(target) - static_cast<std::int64_t>(r)));
    write_edge_list(1);
    append_index_to_edge_list(first_edge_list_of(source), r, 1);
    append_index_to_edge_list(first_edge_list_of(target), r, 2);
    relation_atoms_.emplace(std::move(key), r);
    return r;
}

std::expected<Offset, std::string> GraphMut_::write_relation_instance(const RelationInstance_& ri) {
    const Any0_ src = ri.src();
    const Any0_ trg = ri.trg();
    auto s = write_to_alloc_duplicate_check(src);
    if (!s) return s;
    auto t = write_to_alloc_duplicate_check(trg);
    if (!t) return t;
    const RelationType_ rt = ri.relation_type();
    const TypeToken type = token_at(rt.bytes.data() + 1);
    std::string key(reinterpret_cast<const char*>(&*s), 8);
    key += key_of(type);
    auto it = outgoing_fields_.find(key);
    if (it == outgoing_fields_.end()) {
        outgoing_fields_.emplace(std::move(key), OutgoingFields{OutgoingFields::Kind::SetOfOne, *t});
    } else if (it->second.kind == OutgoingFields::Kind::Single) {
        if (it->second.offset != *t) {
            const std::string previous = GRef{buf_.data(), it->second.offset}.semantic_view().repr();
            return std::unexpected(fmt::format(
                "Conflicting field constraints detected adding a field to an Entity with a local ID! 🚨\nThe field value was "
                "previously constrained to be a single value.\nNow a set of multiple values was specified, which are "
                "incompatible:\n- Given entity:                  {}\n- Field name:                    {}\n\n- Previously set "
                "value:      👈  {}\n- New conflicting value set: 👉  {}\n\nPlease make sure to provide consistent values for "
                "the same relation type of an entity.",
                debug_form(Any0_::from(ri)), debug_form(Any0_::from(rt)), previous, trg.repr()));
        }
    } else {
        it->second = OutgoingFields{OutgoingFields::Kind::SetOfMany, 0};
    }
    return write_relation(*s, type, *t);
}

std::expected<Offset, std::string> GraphMut_::write_to_alloc_duplicate_check(const Any0_& value) {
    using V = Any0Variant;
    const ValueBytes bytes = value.to_bytes();
    const std::uint8_t* p = bytes.data();
    switch (value.variant()) {
    case V::EntityUnidentified: {
        const TypeToken type = token_at(p + 1);
        return write_local_entity(type, static_cast<std::uint32_t>(get_next_local_id(type)));
    }
    case V::EntityUid: return write_uid_entity(p + 1, p + 6);
    case V::EntitySnapshot: return write_uid_entity(p + 1, p + 6);
    case V::EntityLocalName: {
        const TypeToken type = token_at(p + 1);
        const Any0_ name = qel_value_from_pointer_no_copy(p + 7);
        if (auto text = name.narrow<String_>()) {
            const std::string_view n = text->as_str();
            if (auto found = check_if_locally_named_entity_exists(type, n)) return *found;
            const Offset at = end();
            local_name_atoms_.emplace(key_of(type) + std::string(n), at);
            return write_local_entity(type, static_cast<std::uint32_t>(get_next_local_id(type)));
        }
        if (name.narrow<Int_>()) {
            const auto id = into_i64(name);
            if (!id || *id < 0) panic("called `Option::unwrap()` on a `None` value");
            return write_local_entity(type, static_cast<std::uint32_t>(*id));
        }
        panic("internal error: entered unreachable code");
    }
    case V::RelationInstance: return write_relation_instance(*value.as<RelationInstance_>());
    case V::GraphRef: {
        const auto ref = *value.as<GraphRef_>();
        if (!load_graph(graph_ref_hash(ref)))
            return std::unexpected("Cannot import GraphRef because its source graph is not loaded: " + debug_form(value));
        // Importing an atom of another graph keeps its neighbourhood; not built yet.
        panic("not yet implemented: importing an atom of another graph");
    }
    case V::EntityUnidentifiedFields:
    case V::EntityUidFields:
    case V::EntityLocalNameFields: panic("not yet implemented: writing an entity with fields into a graph");
    default: {
        std::string key = key_of(bytes);
        if (auto it = value_atoms_.find(key); it != value_atoms_.end()) return it->second;
        const Offset at = end();
        value_atoms_.emplace(std::move(key), at);
        insert_value(bytes);
        return at;
    }
    }
}

Graph1_ GraphMut_::freeze() && {
    const std::uint64_t length = buf_.size() - 9;
    std::memcpy(buf_.data() + 1, &length, 8);
    const auto hash = various::blake3_digest(std::span<const std::uint8_t>(buf_).subspan(kFirstBlock));
    std::memcpy(buf_.data() + 9, hash.data(), 32);
    return Graph1_::at(copy_to_shelf(buf_));
}

// ---------------------------------------------------------------------------------------------
// Graph1 values.

namespace {

bool accepted_in_graph(Any0Variant v) {
    using V = Any0Variant;
    switch (v) {
    case V::EntityUnidentified:
    case V::EntityUnidentifiedFields:
    case V::EntityLocalName:
    case V::EntityLocalNameFields:
    case V::EntityUid:
    case V::EntityUidFields:
    case V::EntitySnapshot:
    case V::RelationInstance: return true;
    default: return false;
    }
}

// Calls `f` on each atom-or-relation block (fillers skipped), in order.
template <class F>
void walk_blocks(const std::uint8_t* g, F&& f) {
    Offset at = kFirstBlock;
    while (g[at] != 0) {
        if (!is_filler_code(g[at])) f(GRef{g, at});
        at += block_size(g, at);
    }
}

}  // namespace

std::expected<Graph1_, std::string> new_graph1(std::span<const Any0_> values) {
    GraphMut_ builder;
    for (const Any0_& v : values) {
        if (!accepted_in_graph(v.variant()))
            return std::unexpected("To construct a Graph, all values must be an Entity or a RelationInstance. Found: " + debug_form(v));
        auto written = builder.write_to_alloc_duplicate_check(v);
        if (!written) return std::unexpected(std::move(written.error()));
    }
    builder.write_terminator();
    return std::move(builder).freeze();
}

std::expected<Graph1_, std::string> new_graph1(const Any0_& value) { return new_graph1(std::span<const Any0_>(&value, 1)); }

std::optional<GRef> find_atom(const Graph1_& graph, const Any0_& value) {
    const ValueBytes v = value.to_bytes();
    const std::uint8_t* g = graph_bytes(graph);
    Offset at = kFirstBlock;
    while (g[at] != 0) {
        const std::uint64_t size = block_size(g, at);
        if (!is_filler_code(g[at]) && g[at] == v[0] && size == v.size() && std::memcmp(g + at, v.data(), size) == 0)
            return GRef{g, at};
        at += size;
    }
    return std::nullopt;
}

namespace {

// Whether the atom stands for the given value, as relation look-ups compare their ends.
bool end_matches(const GRef& atom, const Any0_& given) {
    const std::uint8_t c = atom.code();
    if (given.variant() == Any0Variant::EntityUid) {
        return c == 33 && std::memcmp(atom.graph + atom.offset, given.to_bytes().data(), 16) == 0;
    }
    if (c == 110) {
        if (given.variant() != Any0Variant::GraphRef) return false;
        const GraphRef_ self = atom.to_GraphRef();
        return std::memcmp(self.to_bytes().data(), given.to_bytes().data(), 41) == 0;
    }
    return various::semantic_equal(atom.semantic_view(), given);
}

}  // namespace

std::optional<GRef> find_relation(const Graph1_& graph, const Any0_& source, const RelationType_& relation_type,
                                  const Any0_& target) {
    const std::uint8_t* g = graph_bytes(graph);
    std::optional<GRef> found;
    walk_blocks(g, [&](const GRef& b) {
        if (found || b.code() != 120 || std::memcmp(g + b.offset + 1, relation_type.bytes.data() + 1, 5) != 0) return;
        if (end_matches(b.relation_source(), source) && end_matches(b.relation_target(), target)) found = b;
    });
    return found;
}

namespace {

// The outgoing relations of an atom, grouped by relation type in order of first appearance.
std::vector<std::pair<TypeToken, std::vector<GRef>>> grouped_fields(const GRef& atom) {
    std::vector<std::pair<TypeToken, std::vector<GRef>>> groups;
    for (const GRef& rel : atom.out_rels_all()) {
        const TypeToken t = token_at(rel.graph + rel.offset + 1);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == t; });
        if (it == groups.end()) {
            groups.push_back({t, {}});
            it = std::prev(groups.end());
        }
        it->second.push_back(rel.relation_target());
    }
    return groups;
}

void print_fields(std::string& out, const GRef& atom, std::size_t a, bool flag, bool list_mark) {
    const auto groups = grouped_fields(atom);
    if (groups.empty()) {
        out += "),\n";
        return;
    }
    for (const auto& [type, targets] : groups) {
        out += ",\n" + indent(a + 2) + relation_type_name(type.data());
        if (targets.size() == 1) {
            out += list_mark && targets[0].code() == 126 ? "_=" : "=";
            out += targets[0].pretty_print_short(a + 2, flag).first;
        } else {
            out += "_={\n";
            for (const GRef& t : targets) out += indent(a + 3) + t.pretty_print_short(a + 3, flag).first + ",\n";
            out += indent(a + 2) + "}";
        }
    }
    out += "\n" + indent(a + 1) + "),\n";
}

}  // namespace

std::pair<std::string, bool> pretty_print(const Graph1_& graph, std::size_t a, bool flag) {
    const std::uint8_t* g = graph_bytes(graph);
    std::string out = "Graph('🕸️-" + graph_hash_hex(g) + "', [\n";
    std::vector<Offset> value_nodes;
    Offset at = kFirstBlock;
    while (g[at] != 0) {
        const std::uint8_t c = g[at];
        const GRef b{g, at};
        if (c == 33 || c == 110) {
            out += indent(a + 1) + entity_type_text(g + at + 1) + "(";
            out += c == 33 ? "'🍃-" + to_hex(g + at + 6, 10) + "'" : std::to_string(read_le<std::uint32_t>(g + at + 6));
            print_fields(out, b, a, flag, true);
        } else if (c == 120) {
            const GRef src = b.relation_source();
            if (is_value_block(src.code()) && src.code() != 33 &&
                std::find(value_nodes.begin(), value_nodes.end(), src.offset) == value_nodes.end())
                value_nodes.push_back(src.offset);
        } else if (!is_filler_code(c) && !is_value_block(c) && c != 126) {
            not_an_atom();
        }
        at += block_size(g, at);
    }
    for (Offset v : value_nodes) {
        const GRef node{g, v};
        out += indent(a + 1) + "ValueNode(" + node.semantic_view().pretty_print(a + 2, flag).first;
        print_fields(out, node, a, flag, false);
    }
    out += indent(a) + "])";
    return {out, true};
}

// ---------------------------------------------------------------------------------------------
// Graph references.

GraphRef_ new_graph_ref(std::span<const std::uint8_t, 32> hash, Offset offset) {
    std::array<std::uint8_t, 41> b;
    b[0] = 101;
    std::memcpy(b.data() + 1, hash.data(), 32);
    std::memcpy(b.data() + 33, &offset, 8);
    return GraphRef_::at(copy_to_shelf(b));
}

std::array<std::uint8_t, 32> graph_ref_hash(const GraphRef_& ref) {
    std::array<std::uint8_t, 32> h;
    std::memcpy(h.data(), ref.ptr() + 1, 32);
    return h;
}

Offset graph_ref_offset(const GraphRef_& ref) { return read_le<std::uint64_t>(ref.ptr() + 33); }

namespace {

// The direction and the relation name of a field name: "_name" follows incoming relations.
std::pair<bool, std::string_view> field_direction(std::string_view name) {
    if (name.size() >= 2 && name[0] == '_') return {true, name.substr(1)};
    return {false, name};
}

// The node a reference names, when its graph is stored and the offset starts an atom there.
std::optional<GRef> node_of(const GraphRef_& ref) {
    auto g = load_graph(graph_ref_hash(ref));
    if (!g || !is_atom_start(graph_bytes(*g), graph_ref_offset(ref))) return std::nullopt;
    return GRef{graph_bytes(*g), graph_ref_offset(ref)};
}

}  // namespace

std::optional<GraphRef_> field(const GraphRef_& ref, std::string_view name) {
    const auto [incoming, relation] = field_direction(name);
    auto token = fx::type_store_manager::get_or_generate_rt_encoding(relation);
    if (!token) return std::nullopt;
    // A graph that is not in the store has no node to follow: absent, as for no relation.
    auto node = node_of(ref);
    if (!node) return std::nullopt;
    auto far = incoming ? node->in_(*token) : node->out(*token);
    if (!far) return std::nullopt;
    return far->to_GraphRef();
}

std::expected<std::vector<GraphRef_>, std::string> fields(const GraphRef_& ref, std::string_view name) {
    const auto [incoming, relation] = field_direction(name);
    auto token = fx::type_store_manager::get_or_generate_rt_encoding(relation);
    if (!token) return std::unexpected(std::move(token.error()));
    auto node = node_of(ref);
    if (!node) return std::unexpected(std::string("in fields QelOp: the graph may not be loaded! Failed to convert to gref."));
    std::vector<GRef> ends;
    for (const GRef& rel : incoming ? node->in_rels(*token) : node->out_rels(*token))
        ends.push_back(incoming ? rel.relation_source() : rel.relation_target());
    if (ends.size() == 1) {
        if (auto elements = ends[0].to_list()) ends = std::move(*elements);
    }
    std::vector<GraphRef_> out;
    out.reserve(ends.size());
    for (const GRef& e : ends) out.push_back(e.to_GraphRef());
    return out;
}

std::pair<std::string, bool> pretty_print(const GraphRef_& ref, std::size_t b, bool c) {
    const auto hash = graph_ref_hash(ref);
    auto node = node_of(ref);
    if (!node) return {fmt::format("GraphRef('🗿-{}', offset={})", to_hex(hash.data(), 32), graph_ref_offset(ref)), false};
    const std::string hex = to_hex(hash.data(), 32);
    const std::uint8_t code = node->code();
    if (code == 33 || code == 110) return {node->pretty_print_short(b, c).first, false};
    if (code == 120) {
        return {fmt::format("RT.{}('🕸️-{}',\n{}src={},\n{}trg={}\n{})", relation_type_name(node->graph + node->offset + 1), hex,
                            indent(b + 1), node->relation_source().pretty_print_short(b + 1, c).first, indent(b + 1),
                            node->relation_target().pretty_print_short(b + 1, c).first, indent(b)),
                true};
    }
    const auto [s, multi] = node->pretty_print_short(b, c);
    std::string t = "ValueNode('🕸️-" + hex + "', " + s + ")";
    if (c || multi) return {t, true};
    if (t.size() >= 120) return pretty_print(ref, b, true);
    return {t, false};
}

GraphRef2_ new_graph_ref2(std::uint64_t entity_node_index, const std::array<std::uint8_t, 10>& db_uid, const TX_& tx,
                          const EntityType_& entity_type, const std::optional<Any0_>& additional) {
    std::vector<std::uint8_t> b;
    b.push_back(102);
    b.insert(b.end(), db_uid.begin(), db_uid.end());
    b.insert(b.end(), entity_type.bytes.begin() + 1, entity_type.bytes.begin() + 6);
    for (int i = 0; i < 6; ++i) b.push_back(static_cast<std::uint8_t>(entity_node_index >> (8 * i)));
    b.insert(b.end(), tx.bytes.begin(), tx.bytes.end());
    if (additional) {
        const ValueBytes v = additional->to_bytes();
        b.insert(b.end(), v.begin(), v.end());
    } else {
        b.push_back(7);
        b.push_back(0);
    }
    return GraphRef2_::at(copy_to_shelf(b));
}

std::array<std::uint8_t, 10> graph_ref2_db_uid(const GraphRef2_& ref) {
    std::array<std::uint8_t, 10> u;
    std::memcpy(u.data(), ref.ptr() + 1, 10);
    return u;
}

EntityType_ graph_ref2_entity_type(const GraphRef2_& ref) { return EntityType_::from_token(ref.ptr() + 11); }

std::uint64_t graph_ref2_entity_node_index(const GraphRef2_& ref) {
    std::uint64_t v = 0;
    std::memcpy(&v, ref.ptr() + 16, 6);
    return v;
}

TX_ graph_ref2_tx(const GraphRef2_& ref) { return TX_::from_ptr(ref.ptr() + 22); }

std::expected<Any0_, std::string> graph_ref2_additional(const GraphRef2_& ref) {
    const std::uint8_t* p = ref.ptr();
    const std::size_t total = size_of_qelvalue_at_ptr(p);
    const ValueBytes rest{p + 35, total - 35};
    auto size = checked_nested_sizes(rest);
    if (!size) return std::unexpected(std::move(size.error()));
    if (*size != rest.size()) return std::unexpected(std::string("the additional value does not fill the reference"));
    return qel_value_from_pointer_no_copy(p + 35);
}

std::string repr(const GraphRef2_& ref) {
    const std::string head =
        fmt::format("{}({}), db='🍃-{}', tx={}", graph_ref2_entity_type(ref).pretty_print().first, graph_ref2_entity_node_index(ref),
                    to_hex(ref.ptr() + 1, 10), tx_text_form(ref.ptr() + 23));
    const std::uint8_t* extra = ref.ptr() + 35;
    if (extra[0] == 7) return "GraphRef2(" + head + ")";
    auto additional = graph_ref2_additional(ref);
    const std::string text = additional ? additional->repr() : "<" + additional.error() + ">";
    return "GraphRef2_(" + head + ", additional=" + text + ")";
}

}  // namespace qel::layout_types
