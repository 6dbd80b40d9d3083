#include "union_types/type_definitions.hpp"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/uids.hpp"

namespace qel::union_types {

using namespace layout_types;
namespace tsm = fx::type_store_manager;

namespace {

using Bytes = std::vector<std::uint8_t>;

void put_le(Bytes& out, std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Elements back to back behind the short (40, u8) or, when asked or needed, the long header
// (41, u64).
Bytes array_of(const std::vector<Bytes>& elements, bool force_long = false) {
    Bytes payload;
    for (const Bytes& e : elements) append(payload, e);
    Bytes out;
    if (!force_long && payload.size() <= 255) {
        out = {40, static_cast<std::uint8_t>(payload.size())};
    } else {
        out = {41};
        put_le(out, payload.size(), 8);
    }
    append(out, payload);
    return out;
}

Bytes layout_type_object(Any0Variant v) {
    const LayoutInfo& l = kLayouts[static_cast<std::size_t>(v)];
    if (l.two_byte) return {47, 1, l.header0, l.header1};
    return {47, 0, l.header0};
}

Bytes string_short(std::string_view text) {
    Bytes out{17, static_cast<std::uint8_t>(text.size())};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

Bytes int32(std::int32_t n) {
    Bytes out{10};
    put_le(out, static_cast<std::uint32_t>(n), 4);
    return out;
}

// A dict of string keys, Dict1 form (every dict here is small).
Bytes dict_of(const std::vector<std::pair<std::string_view, Bytes>>& pairs) {
    Bytes payload;
    for (const auto& [key, value] : pairs) {
        append(payload, string_short(key));
        append(payload, value);
    }
    if (payload.size() > 255) panic("💥 A predicate node outgrew the short dict form 💥");
    Bytes out{36, static_cast<std::uint8_t>(payload.size())};
    append(out, payload);
    return out;
}

// Tokens of the expression node types. These are fixed data: the bootstrap token of "Z" and the
// built-in tokens of the other names, so the encodings never depend on a store's state.
constexpr tsm::EntityTypeToken kTokenZ{0xb4, 0x7b, 0x4e, 0x93, 0x45};
constexpr tsm::EntityTypeToken kTokenValue{0xde, 0x10, 0x90, 0x53, 0xc7};
constexpr tsm::EntityTypeToken kTokenPipe{0x0c, 0x66, 0xfa, 0x64, 0xc4};
constexpr tsm::EntityTypeToken kTokenEqual{0x46, 0xab, 0xaf, 0xbf, 0xb2};
constexpr tsm::EntityTypeToken kTokenSquareBracket{0x60, 0x15, 0xb9, 0x13, 0xd2};

// An expression node: an entity with unidentified fields (44, token, fields dict).
Bytes node(const tsm::EntityTypeToken& token, const std::vector<std::pair<std::string_view, Bytes>>& fields) {
    Bytes out{44};
    out.insert(out.end(), token.begin(), token.end());
    append(out, dict_of(fields));
    return out;
}
Bytes z_leaf() {
    Bytes out{35};
    out.insert(out.end(), kTokenZ.begin(), kTokenZ.end());
    return out;
}
Bytes value_node(Bytes v) { return node(kTokenValue, {{"value", std::move(v)}}); }
Bytes binary(const tsm::EntityTypeToken& token, Bytes lhs, Bytes rhs) {
    return node(token, {{"lhs", std::move(lhs)}, {"rhs", std::move(rhs)}});
}
Bytes pipe(Bytes lhs, Bytes rhs) { return binary(kTokenPipe, std::move(lhs), std::move(rhs)); }
Bytes equal(Bytes lhs, Bytes rhs) { return binary(kTokenEqual, std::move(lhs), std::move(rhs)); }

// An operation named by UID: 24, the platonic UID and a snapshot part of zeros (the operation as
// registered, not a particular snapshot of it).
Bytes op_by_uid(std::string_view platonic_hex) {
    auto uid = PlatonicUID_::parse_bare_hex(platonic_hex);
    if (!uid) panic("💥 Invalid built-in operation UID 💥");
    Bytes out{24};
    out.insert(out.end(), uid->bytes.begin(), uid->bytes.end());
    out.resize(out.size() + 12, 0);
    return out;
}

// A one-term chain holding the deferred call [nil, op, args, {}].
Bytes deferred_call(std::string_view platonic_hex, const std::vector<Bytes>& args) {
    Bytes term = array_of({Bytes{7, 0}, op_by_uid(platonic_hex), array_of(args), Bytes{36, 0}});
    Bytes out{25};
    put_le(out, term.size(), 8);
    append(out, term);
    return out;
}

Bytes predicate(Bytes root) {
    Bytes out{61};
    append(out, root);
    return out;
}

Bytes length_is(std::int32_t n) {
    return predicate(equal(pipe(z_leaf(), value_node(op_by_uid(kStringLengthOpUid))), value_node(int32(n))));
}
Bytes starts_with(std::string_view prefix) {
    return predicate(pipe(z_leaf(), value_node(deferred_call(kStartsWithOpUid, {string_short(prefix)}))));
}
Bytes is_hex(Bytes piped_text) {
    return predicate(pipe(std::move(piped_text), value_node(op_by_uid(kIsHexOpUid))));
}
Bytes slice_of_z(std::int32_t start, std::int32_t end) {
    return pipe(z_leaf(), value_node(deferred_call(kSliceOpUid, {int32(start), int32(end)})));
}
Bytes char_at_is(std::int32_t index, std::string_view text) {
    return predicate(equal(binary(kTokenSquareBracket, z_leaf(), value_node(int32(index))),
                           value_node(string_short(text))));
}

Bytes named_union(std::size_t index) {
    const NamedUnion& u = kNamedUnions[index];
    std::vector<Bytes> members;
    for (std::size_t i = 0; i < u.count; ++i) members.push_back(layout_type_object(u.members[i]));
    Bytes out{48};
    append(out, array_of(members));
    return out;
}

// "🍃-" and 20 hex digits: 22 characters.
Bytes uid_type(const Bytes& qel_string) {
    Bytes out{49};
    append(out, array_of({qel_string, length_is(22), starts_with("🍃-"),
                          is_hex(pipe(z_leaf(), value_node(deferred_call(kSkipOpUid, {int32(2)}))))},
                         true));
    return out;
}

// "🧊-", 20 hex digits, "-", 24 hex digits: 47 characters, the form snapshot UIDs print in.
Bytes snapshot_uid_type(const Bytes& qel_string) {
    Bytes out{49};
    append(out, array_of({qel_string, length_is(47), starts_with("🧊-"), char_at_is(22, "-"),
                          is_hex(slice_of_z(2, 22)), is_hex(slice_of_z(23, 47))},
                         true));
    return out;
}

struct NamedTypes {
    std::array<Bytes, kNamedTypeCount> encodings;
    std::array<Type_, kNamedTypeCount> types;
};

Type_ type_at(Any0Variant variant, const std::uint8_t* p) {
    std::array<std::uint8_t, 9> handle{kStoredElsewhere};
    std::memcpy(handle.data() + 1, &p, sizeof p);
    return Type_::from_layout_handle(*Type_::member_of(variant), handle.data());
}

const NamedTypes& named_types() {
    static const NamedTypes all = [] {
        NamedTypes n{};
        for (std::size_t i = 0; i < kNamedUnions.size(); ++i) n.encodings[i] = named_union(i);
        const Bytes& qel_string = n.encodings[static_cast<std::size_t>(NamedType::QelString)];
        Bytes& uid = n.encodings[static_cast<std::size_t>(NamedType::UID)];
        Bytes& snapshot = n.encodings[static_cast<std::size_t>(NamedType::SnapshotUID)];
        uid = uid_type(qel_string);
        snapshot = snapshot_uid_type(qel_string);
        Bytes any_uid{48};
        append(any_uid, array_of({uid, snapshot}, true));
        n.encodings[static_cast<std::size_t>(NamedType::AnyUID)] = std::move(any_uid);
        for (std::size_t i = 0; i < kNamedTypeCount; ++i) {
            const std::uint8_t* p = n.encodings[i].data();
            n.types[i] = type_at(p[0] == 49 ? Any0Variant::IntersectionType : Any0Variant::UnionType, p);
        }
        return n;
    }();
    return all;
}

}  // namespace

const Type_& named_type(NamedType which) { return named_types().types[static_cast<std::size_t>(which)]; }

std::span<const std::uint8_t> named_type_bytes(NamedType which) {
    return named_types().encodings[static_cast<std::size_t>(which)];
}

std::string_view named_type_text(NamedType which) {
    auto i = static_cast<std::size_t>(which);
    if (i < kNamedUnions.size()) return kNamedUnions[i].attribute;
    switch (which) {
    case NamedType::UID: return "UID";
    case NamedType::SnapshotUID: return "SnapshotUID";
    default: return "AnyUID";
    }
}

}  // namespace qel::union_types
