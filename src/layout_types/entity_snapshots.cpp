// The forms that name one stored state of an entity (snapshots) or an entity by the hash of its
// content: their constructors, readers and text forms.
#include <fmt/format.h>

#include <cstring>

#include "kit/panic.hpp"
#include "layout_types/container_text_forms.hpp"
#include "layout_types/entity_fields.hpp"
#include "layout_types/entity_text_forms.hpp"
#include "layout_types/uids.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types {
namespace {

namespace mem = various::memory;
using V = Any0Variant;

std::uint64_t total_size(const std::uint8_t* p) {
    std::uint64_t n = 0;
    std::memcpy(&n, p + 7, 6);
    return n;
}

bool is_metadata(const Any0_& m) { return m.variant() == V::Nil || m.variant() == V::Dict1 || m.variant() == V::Dict2; }

// Writes 89, the sub-code, the token, the size (filled in last), the identity, the metadata and
// the fields; the address of the first byte.
const std::uint8_t* write_family(std::uint8_t sub_code, const EntityType_& entity_type,
                                 std::span<const std::uint8_t> identity, const Any0_& metadata, const Dict_& fields) {
    const ValueBytes meta = metadata.to_bytes();
    const ValueBytes dict = fields.to_bytes();
    const std::uint64_t size = 13 + identity.size() + meta.size() + dict.size();
    std::array<std::uint8_t, 6> size_bytes{};
    std::memcpy(size_bytes.data(), &size, 6);
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, std::uint8_t{89});
    bc = mem::write_raw(bc, sub_code);
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(entity_type.bytes.data() + 1, 5));
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(size_bytes));
    bc = mem::write_raw(bc, identity);
    bc = mem::write_raw(bc, meta);
    bc = mem::write_raw(bc, dict);
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

template <class L>
std::expected<L, std::string> new_snapshot_family(std::uint8_t sub_code, const EntityType_& entity_type,
                                                  std::string_view uid, const Any0_& metadata, const Dict_& fields) {
    if (auto message = verify_valid_fields_dict_for_entity(fields)) return std::unexpected(std::move(*message));
    auto parsed = SnapshotUID_::new_(uid);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    if (!is_metadata(metadata)) return std::unexpected(std::string("metadata must be a Dict or Nil"));
    return L::at(write_family(sub_code, entity_type, parsed->bytes, metadata, fields));
}

// The metadata at `at` (offset 35 or 45).
Any0_ metadata_at(const std::uint8_t* p, std::size_t at, std::string_view owner) {
    const std::uint8_t header = p[at];
    if (header != 7 && header != 36 && header != 37)
        panic(fmt::format("{} metadata must be Dict or Nil, found header byte: {}", owner, header));
    return qel_value_from_pointer_no_copy(p + at);
}

Dict_ fields_after_metadata(const std::uint8_t* p, std::size_t at, std::string_view owner) {
    const std::size_t position = at + size_of_qelvalue_at_ptr(p + at);
    if (position >= total_size(p)) panic(fmt::format("index out of bounds: the fields of {} start at {}, past its size {}", owner, position, total_size(p)));
    const std::uint8_t header = p[position];
    if (header != 36 && header != 37)
        panic(fmt::format("internal error: entered unreachable code: {} always contains a Dict1 or Dict2 for fields, "
                          "found header: {}",
                          owner, header));
    return *qel_value_from_pointer_no_copy(p + position).narrow<Dict_>();
}

std::string snapshot_uid_text(const std::uint8_t* p) {
    SnapshotUID_ uid;
    std::memcpy(uid.bytes.data(), p, 22);
    return uid.to_string();
}

std::string hash_text(const std::uint8_t* p) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s = "🗿-";
    for (int i = 0; i < 32; ++i) {
        s += kHex[p[i] >> 4];
        s += kHex[p[i] & 15];
    }
    return s;
}

std::expected<std::array<std::uint8_t, 32>, std::string> parse_hash_text(std::string_view text) {
    static constexpr std::string_view kPrefix = "🗿-";
    if (!text.starts_with(kPrefix)) return std::unexpected(std::string("Hash string must start with 🗿-"));
    const std::string_view digits = text.substr(kPrefix.size());
    if (digits.size() != 64)
        return std::unexpected(fmt::format("Hash string must have 64 hex characters after 🗿-, got {}", digits.size()));
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::array<std::uint8_t, 32> hash{};
    for (std::size_t i = 0; i < 32; ++i) {
        const int hi = nibble(digits[2 * i]), lo = nibble(digits[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::unexpected(std::string("Hash string must contain only lowercase hex characters (0-9, a-f)"));
        hash[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return hash;
}

}  // namespace

// EntitySnapshot_

std::expected<EntitySnapshot_, std::string> EntitySnapshot_::new_(const EntityType_& entity_type, std::string_view uid) {
    auto parsed = SnapshotUID_::new_(uid);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    EntitySnapshot_ s;
    s.bytes[0] = 34;
    std::memcpy(s.bytes.data() + 1, entity_type.bytes.data() + 1, 5);
    std::memcpy(s.bytes.data() + 6, parsed->bytes.data(), 22);
    return s;
}

EntityType_ EntitySnapshot_::_entity_type() const { return EntityType_::from_token(bytes.data() + 1); }

std::string EntitySnapshot_::_uid() const { return snapshot_uid_text(bytes.data() + 6); }

EntityUid_ EntitySnapshot_::to_EntityUid_() const {
    EntityUid_ e;
    e.bytes[0] = 33;
    std::memcpy(e.bytes.data() + 1, bytes.data() + 1, 15);
    return e;
}

std::pair<std::string, bool> EntitySnapshot_::pretty_print() const {
    return {entity_type_text(bytes.data() + 1) + "('" + _uid() + "')", false};
}

// The family of 89

#define QEL_SNAPSHOT_FAMILY_READERS(L, AT)                                                                          \
    EntityType_ L::_entity_type() const { return EntityType_::from_token(ptr() + 2); }                                        \
    Any0_ L::_metadata() const { return metadata_at(ptr(), AT, #L); }                                                \
    Dict_ L::inner_fields_from_uncounted_reference() const { return fields_after_metadata(ptr(), AT, #L); }          \
    std::optional<Any0_> L::_get(const Any0_& key) const {                                                           \
        return field_by_encoding(inner_fields_from_uncounted_reference(), key);                                      \
    }                                                                                                                \
    std::string L::repr() const { return Any0_::from(*this).pretty_print(0, false).first; }

QEL_SNAPSHOT_FAMILY_READERS(EntitySnapshotFields_, 35)
QEL_SNAPSHOT_FAMILY_READERS(EntitySnapshotPartialFields_, 35)
QEL_SNAPSHOT_FAMILY_READERS(EntityHashedPartialFields_, 45)
#undef QEL_SNAPSHOT_FAMILY_READERS

std::expected<EntitySnapshotFields_, std::string> EntitySnapshotFields_::new_with_metadata(const EntityType_& entity_type,
                                                                                          std::string_view uid,
                                                                                          const Any0_& metadata,
                                                                                          const Dict_& fields) {
    return new_snapshot_family<EntitySnapshotFields_>(1, entity_type, uid, metadata, fields);
}

std::expected<EntitySnapshotPartialFields_, std::string> EntitySnapshotPartialFields_::new_with_metadata(
    const EntityType_& entity_type, std::string_view uid, const Any0_& metadata, const Dict_& fields) {
    return new_snapshot_family<EntitySnapshotPartialFields_>(2, entity_type, uid, metadata, fields);
}

std::string EntitySnapshotFields_::_uid() const { return snapshot_uid_text(ptr() + 13); }
std::string EntitySnapshotPartialFields_::_uid() const { return snapshot_uid_text(ptr() + 13); }

std::expected<EntityHashedPartialFields_, std::string> EntityHashedPartialFields_::new_with_metadata(
    const EntityType_& entity_type, std::string_view hash_text_in, const Any0_& metadata, const Dict_& fields) {
    if (auto message = verify_valid_fields_dict_for_entity(fields)) return std::unexpected(std::move(*message));
    auto hash = parse_hash_text(hash_text_in);
    if (!hash) return std::unexpected(std::move(hash.error()));
    if (!is_metadata(metadata)) return std::unexpected(std::string("metadata must be a Dict or Nil"));
    return at(write_family(3, entity_type, *hash, metadata, fields));
}

std::expected<EntityHashedPartialFields_, std::string> EntityHashedPartialFields_::new_with_metadata_from_bytes(
    const EntityType_& entity_type, const std::array<std::uint8_t, 32>& hash, const Any0_& metadata, const Dict_& fields) {
    if (auto message = verify_valid_fields_dict_for_entity(fields)) return std::unexpected(std::move(*message));
    if (!is_metadata(metadata)) return std::unexpected(std::string("metadata must be a Dict or Nil"));
    return at(write_family(3, entity_type, hash, metadata, fields));
}

std::string EntityHashedPartialFields_::_hash_string() const { return hash_text(ptr() + 13); }

// The text form of the three forms of the family: the identity, then the metadata, the "..." of
// the partial forms and the fields as items.
std::pair<std::string, bool> snapshot_family_pretty_print(const Any0_& value, std::size_t depth, bool force_multiline) {
    const std::uint8_t* p = value.to_bytes().data();
    const bool hashed = value.variant() == V::EntityHashedPartialFields;
    const bool partial = value.variant() != V::EntitySnapshotFields;
    const std::size_t at = hashed ? 45 : 35;
    const std::string_view owner = value.layout().name;
    const std::string head =
        entity_type_text(p + 2) + "('" + (hashed ? hash_text(p + 13) : snapshot_uid_text(p + 13)) + "'";
    std::vector<TextItem> items;
    const Any0_ metadata = metadata_at(p, at, owner);
    if (metadata.variant() != V::Nil) {
        auto [text, multiline] = metadata.pretty_print(depth + 1, false);
        items.push_back({std::move(text), multiline});
    }
    if (partial) items.push_back({"...", false});
    const Dict_ fields = fields_after_metadata(p, at, owner);
    for (auto& item : field_items(fields.to_bytes().data(), depth)) items.push_back(std::move(item));
    return lay_out_items(items, items.empty() ? head : head + ", ", head + ",\n", ")", depth, force_multiline);
}

}  // namespace qel::layout_types
