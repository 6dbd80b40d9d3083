// Entity and relation types made from their names through the type stores.
#include <cstring>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "fx/type_store_manager/relation_types.hpp"
#include "kit/panic.hpp"
#include "layout_types/any0.hpp"
#include "layout_types/header_codes.hpp"

namespace qel::layout_types {

std::expected<EntityType_, std::string> EntityType_::new_(std::string_view name) {
    auto token = fx::type_store_manager::get_or_generate_encoding(name);
    if (!token) return std::unexpected(std::move(token.error()));
    EntityType_ t;
    t.bytes[0] = static_cast<std::uint8_t>(HeaderCode::EntityType);
    std::memcpy(t.bytes.data() + 1, token->data(), 5);
    return t;
}

std::expected<RelationType_, std::string> RelationType_::new_(std::string_view name) {
    auto token = fx::type_store_manager::get_or_generate_rt_encoding(name);
    if (!token) return std::unexpected(std::move(token.error()));
    RelationType_ t;
    t.bytes[0] = static_cast<std::uint8_t>(HeaderCode::RelationType);
    std::memcpy(t.bytes.data() + 1, token->data(), 5);
    return t;
}

}  // namespace qel::layout_types
