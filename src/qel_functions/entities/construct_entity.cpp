#include "qel_functions/entities/construct_entity.hpp"

#include <array>
#include <cstring>
#include <optional>
#include <span>

#include "fx/type_store_manager/relation_types.hpp"
#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/errors.hpp"
#include "layout_types/hashed_kind.hpp"
#include "layout_types/uids.hpp"
#include "union_types/type_definitions.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/write.hpp"

namespace qel::qel_functions::entities {

using namespace layout_types;
namespace mem = various::memory;

namespace {

constexpr const char* kRefused = "Invalid argument type for 'construct_entity' QelOp";
constexpr const char* kUnusableString =
    "string argument for 'construct_entity' QelOp must be a valid platonic UID ('🍃-...') / db state uid ('🧊-...') / "
    "value hash ('🗿-...') / typed Merkle hash ('🪨-...') or a valid local name (snake case, no spaces, no special "
    "characters)";
constexpr const char* kNotI64 = "construct_entity QelOp: integer argument must be convertible to a i64";

using Refusal = std::unexpected<std::string>;
Refusal refuse(std::string text) { return Refusal(std::move(text)); }

std::span<const std::uint8_t> token_of(const EntityType_& type) { return {type.bytes.data() + 1, 5}; }

// The identity part of the plain forms, as written after the header and the token.
struct Identity {
    std::uint8_t header;             // without fields
    std::uint8_t header_with_fields;
    std::vector<std::uint8_t> bytes;  // marker and name, or the ten UID bytes, or nothing
};

// Header, token, identity and (when given) the whole fields dict, copied as it is, in one
// allocation on the shelf.
Any0_ write_plain(const EntityType_& type, const Identity& id, const std::optional<Dict_>& fields) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, fields ? id.header_with_fields : id.header);
    bc = mem::write_raw(bc, token_of(type));
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(id.bytes));
    if (fields) bc = mem::write_raw(bc, fields->to_bytes());
    mem::finalize_allocation(bc);
    return qel_value_from_pointer_no_copy(reinterpret_cast<const std::uint8_t*>(bc.start));
}

// A local name, after its marker byte: a string as it is, an integer as an Int64 whatever its
// width (so 5 as Int8 and as UInt64 name the same entity), or nil.
Identity local_name(std::uint8_t marker, const std::vector<std::uint8_t>& name) {
    Identity id{32, 46, {marker}};
    id.bytes.insert(id.bytes.end(), name.begin(), name.end());
    return id;
}

std::optional<std::vector<std::uint8_t>> int64_name(const Any0_& v) {
    const __int128 x = v.narrow<Int_>()->to_i128();
    if (x < INT64_MIN || x > INT64_MAX) return std::nullopt;
    const auto n = static_cast<std::int64_t>(x);
    std::vector<std::uint8_t> b(9, 11);
    std::memcpy(b.data() + 1, &n, 8);
    return b;
}

std::vector<std::uint8_t> bytes_of(const Any0_& v) {
    const ValueBytes b = v.to_bytes();
    return {b.begin(), b.end()};
}

bool is_ellipsis(const std::optional<Any0_>& v) { return v && v->variant() == Any0Variant::Ellipsis; }

bool empty_collection(const Any0_& v) {
    if (auto set = v.narrow<Set_>()) return set->is_empty();
    if (auto dict = v.narrow<Dict_>()) return dict->length() == 0;
    return false;
}

bool drops_field(std::string_view name, const Any0_& value) { return name.ends_with('_') && empty_collection(value); }

// The fields dict an entity is written with. Readers of entity forms take every field name to be
// a string and the dict to be a Dict1 or Dict2, so a name of another kind is refused whatever the
// mode and a Dict3 is rewritten with the same pairs in the same order. With
// `remove_empty_fields`, the plural fields holding an empty set or dict are left out. Otherwise
// the dict is used as it is given.
std::expected<Dict_, std::string> settled_fields(const Dict_& fields, bool remove_empty_fields) {
    bool drops = false;
    for (auto it = fields.items(); auto pair = it.next();) {
        auto name = pair->first.narrow<String_>();
        if (!name) return refuse("field names must be strings");
        if (remove_empty_fields && drops_field(name->as_str(), pair->second)) drops = true;
    }
    if (!drops && to_any0(fields).variant() != Any0Variant::Dict3) return fields;
    mem::DictMut_ out = mem::DictMut(mem::Shelf::Default);
    for (auto it = fields.items(); auto pair = it.next();) {
        // Exactly the plural fields holding an empty set or dict go; a plural field holding
        // anything else (an array, a symbolic expression) stays, so nothing else is lost.
        if (drops && drops_field(pair->first.narrow<String_>()->as_str(), pair->second)) continue;
        out = std::move(out).insert(pair->first, pair->second);
    }
    return std::move(out).freeze();
}

Dict_ empty_dict() { return mem::DictMut(mem::Shelf::Default).freeze(); }

Any0_ nil_value() {
    static constexpr std::uint8_t kNil[2] = {7, 0};
    return qel_value_from_pointer(kNil);
}

// The snapshot forms: the UID text, then nothing, `...`, or a metadata dict optionally followed
// by `...`.
std::expected<Any0_, std::string> snapshot(const EntityType_& type, std::string_view uid,
                                           const std::optional<Any0_>& second, const std::optional<Any0_>& third,
                                           const std::optional<Dict_>& fields) {
    std::optional<Any0_> metadata;
    bool partial = false;
    if (second) {
        if (is_ellipsis(second)) {
            partial = true;
        } else if (second->narrow<Dict_>()) {
            metadata = *second;
            if (third) {
                if (!is_ellipsis(third)) return refuse("Expected Ellipsis (...) after metadata dict in SnapshotUID constructor");
                partial = true;
            }
        } else {
            return refuse("Second argument after SnapshotUID must be metadata (Dict) or Ellipsis (...)");
        }
    }
    if (!partial && !metadata && !fields) {
        auto e = EntitySnapshot_::new_(type, uid);
        if (!e) return refuse(std::move(e.error()));
        return Any0_::from(*e);
    }
    const Any0_ meta = metadata ? *metadata : nil_value();
    const Dict_ dict = fields ? *fields : empty_dict();
    if (partial) {
        auto e = EntitySnapshotPartialFields_::new_with_metadata(type, uid, meta, dict);
        if (!e) return refuse("Failed to construct EntitySnapshotPartialFields_: " + e.error());
        return Any0_::from(*e);
    }
    auto e = EntitySnapshotFields_::new_with_metadata(type, uid, meta, dict);
    if (!e) return refuse("Failed to construct EntitySnapshotFields_: " + e.error());
    return Any0_::from(*e);
}

// The hashed forms: the 32 hash bytes, then nothing, `...`, or a metadata dict that must be
// followed by `...`. Without fields and metadata the entity type's value hash.
std::expected<Any0_, std::string> hashed(const EntityType_& type, const Hash32& hash,
                                         const std::optional<Any0_>& second, const std::optional<Any0_>& third,
                                         const std::optional<Dict_>& fields) {
    std::optional<Any0_> metadata;
    if (second && !is_ellipsis(second)) {
        if (!second->narrow<Dict_>())
            return refuse("Second argument after hash UID must be metadata (Dict) or Ellipsis (...)");
        if (!is_ellipsis(third))
            return refuse("Expected Ellipsis (...) after metadata dict in hash-based entity constructor");
        metadata = *second;
    }
    if (!metadata && !fields) {
        std::array<std::uint8_t, 5> token;
        std::memcpy(token.data(), type.bytes.data() + 1, 5);
        return Any0_::from(QelValueHash_::new_(HashedKind::typed(1, token), hash));
    }
    auto e = EntityHashedPartialFields_::new_with_metadata_from_bytes(type, hash, metadata ? *metadata : nil_value(),
                                                                      fields ? *fields : empty_dict());
    if (!e) return refuse("Failed to construct EntityHashedPartialFields_: " + e.error());
    return Any0_::from(*e);
}

}  // namespace

std::expected<Any0_, std::string> try_construct_entity(const EntityType_& type, const Array_& positional,
                                                       const Dict_& fields, bool remove_empty_fields) {
    std::array<std::optional<Any0_>, 3> args;
    {
        auto it = positional.into_iter();
        for (auto& a : args) {
            a = it.next();
            if (!a) break;
        }
    }
    std::optional<Dict_> with;
    if (fields.length() != 0) {
        auto settled = settled_fields(fields, remove_empty_fields);
        if (!settled) return refuse(std::move(settled.error()));
        with = *settled;
    }
    if (!args[0]) return write_plain(type, Identity{35, 44, {}}, with);
    const Any0_& first = *args[0];

    if (auto t = first.to_Type()) {
        const ValueBytes got = t->to_bytes(), uid = union_types::UID().to_bytes();
        if (got.size() != uid.size() || std::memcmp(got.data(), uid.data(), got.size()) != 0)
            return refuse("Type argument in 'construct_entity' must be UID. Got: " + debug_form(first));
        if (!args[1]) return write_plain(type, local_name(1, bytes_of(nil_value())), with);
        if (args[1]->narrow<Int_>()) {
            auto name = int64_name(*args[1]);
            if (!name) return refuse(kNotI64);
            return write_plain(type, local_name(1, *name), with);
        }
        if (auto text = args[1]->narrow<String_>()) {
            if (!fx::type_store_manager::is_snake_case_name(text->as_str()))
                return refuse("Local name argument after UID in 'construct_entity' must be valid snake_case");
            return write_plain(type, local_name(1, bytes_of(*args[1])), with);
        }
        return refuse("Second argument after UID in 'construct_entity' must be a string or integer (local name)");
    }
    if (first.narrow<Int_>()) {
        auto name = int64_name(first);
        if (!name) return refuse(kNotI64);
        return write_plain(type, local_name(0, *name), with);
    }
    auto text = first.narrow<String_>();
    if (!text) return refuse(kRefused);
    const std::string_view s = text->as_str();
    if (auto uid = PlatonicUID_::new_(s)) {
        Identity id{33, 45, std::vector<std::uint8_t>(uid->bytes.begin(), uid->bytes.end())};
        return write_plain(type, id, with);
    }
    if (SnapshotUID_::new_(s)) return snapshot(type, s, args[1], args[2], with);
    if (auto hash = parse_value_hash_string(s); hash || (hash = parse_merkle_hash_string(s)))
        return hashed(type, *hash, args[1], args[2], with);
    if (fx::type_store_manager::is_snake_case_name(s)) return write_plain(type, local_name(0, bytes_of(first)), with);
    return refuse(kUnusableString);
}

Any0_ construct_entity(const EntityType_& type, const Array_& positional, const Dict_& fields,
                       bool remove_empty_fields) {
    auto result = try_construct_entity(type, positional, fields, remove_empty_fields);
    if (!result) panic(result.error());
    return *result;
}

}  // namespace qel::qel_functions::entities
