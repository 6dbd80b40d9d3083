#include "layout_types/uid_handles.hpp"

#include <fmt/format.h>

#include <cstring>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/uids.hpp"

namespace qel::layout_types {
namespace {

using V = Any0Variant;

constexpr std::string_view kLeafPrefix = "\xF0\x9F\x8D\x83-";

struct UidHandleKind {
    V variant;
    std::uint8_t family, sub;
    std::string_view name;  // the first word of the text form
};

constexpr UidHandleKind kKinds[] = {
    {V::SignalReified, 65, 1, "Signal"},
    {V::DictDatabase, 81, 4, "DictDatabase"},
    {V::RODezivDatabase, 81, 10, "RODezivDatabase"},
    {V::ArrayDatabase, 81, 32, "ArrayDatabase"},
    {V::TabularDatabase, 81, 48, "TabularDatabase"},
    {V::GraphDatabase, 81, 64, "GraphDatabase"},
};

const UidHandleKind* kind_of(V v) noexcept {
    for (const auto& k : kKinds)
        if (k.variant == v) return &k;
    return nullptr;
}

int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::expected<std::array<std::uint8_t, 10>, std::string> read_handle_uid(std::string_view text) {
    std::string_view hex = text;
    if (hex.size() > 4 && hex.starts_with(kLeafPrefix)) hex.remove_prefix(kLeafPrefix.size());
    std::array<std::uint8_t, 10> uid{};
    bool ok = hex.size() == 20;
    for (std::size_t i = 0; ok && i < 10; ++i) {
        const int hi = hex_value(hex[2 * i]), lo = hex_value(hex[2 * i + 1]);
        ok = hi >= 0 && lo >= 0;
        if (ok) uid[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    if (!ok) return std::unexpected("InvalidUID: " + std::string(text));
    return uid;
}

bool is_uid_handle_layout(V layout) noexcept { return kind_of(layout) != nullptr; }

std::expected<Any0_, std::string> uid_handle_from_text(V layout, std::string_view text) {
    const UidHandleKind* k = kind_of(layout);
    if (!k) qel::panic("💥 uid_handle_from_text of a layout that is no UID handle 💥");
    auto uid = read_handle_uid(text);
    if (!uid) return std::unexpected(std::move(uid.error()));
    Any0_ a{};
    a.variant_number = static_cast<std::uint8_t>(layout);
    a.handle[0] = k->family;
    a.handle[1] = k->sub;
    std::memcpy(a.handle.data() + 2, uid->data(), 10);
    return a;
}

std::string uid_handle_text_form(const Any0_& value) {
    const UidHandleKind* k = kind_of(value.variant());
    if (!k) qel::panic("💥 uid_handle_text_form of a layout that is no UID handle 💥");
    return fmt::format("{}('{}{}')", k->name, kLeafPrefix, to_hex(value.handle.data() + 2, 10));
}

std::string tx_text_form(const std::uint8_t* twelve_bytes) {
    return fmt::format("TX('\xF0\x9F\x92\xB3-{}')", to_hex(twelve_bytes, 12));
}

std::string database_state_text_form(const RODezivDatabaseState_& state) {
    return fmt::format("RODezivDatabaseState('{}{}', {})", kLeafPrefix, to_hex(state.bytes.data() + 2, 10),
                       tx_text_form(state.bytes.data() + 12));
}

std::expected<EntityUid_, std::string> graph_database_to_entity(const GraphDatabase_& db) {
    auto token = fx::type_store_manager::get_or_generate_encoding("GraphDatabase");
    if (!token) return std::unexpected(std::move(token.error()));
    EntityUid_ e;
    e.bytes[0] = 33;
    std::memcpy(e.bytes.data() + 1, token->data(), 5);
    std::memcpy(e.bytes.data() + 6, db.bytes.data() + 2, 10);
    return e;
}

std::expected<void, DictDatabase_> DictDatabaseCell::try_insert(const DictDatabase_& db) {
    std::lock_guard lock(mutex_);
    if (value_) return std::unexpected(db);
    value_ = db;
    return {};
}

std::optional<DictDatabase_> DictDatabaseCell::get() const {
    std::lock_guard lock(mutex_);
    return value_;
}

DictDatabaseCell& entity_type_cache_database() {
    static DictDatabaseCell cell;
    return cell;
}
DictDatabaseCell& relation_type_cache_database() {
    static DictDatabaseCell cell;
    return cell;
}
DictDatabaseCell& hash_store_local_cache_database() {
    static DictDatabaseCell cell;
    return cell;
}

}  // namespace qel::layout_types
