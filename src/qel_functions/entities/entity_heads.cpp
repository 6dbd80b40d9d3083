#include "qel_functions/entities/entity_heads.hpp"

#include <fmt/format.h>

#include <cstring>

#include "kit/panic.hpp"
#include "layout_types/entity_fields.hpp"
#include "union_types/type_string.hpp"

namespace qel::qel_functions::entities {

using namespace layout_types;

namespace {

// Bytes from the start of an entity with fields to its fields dict.
std::size_t head_size(ValueBytes entity) {
    switch (entity[0]) {
    case 44: return 6;
    case 45: return 16;
    case 46: return 7 + size_of_qelvalue_at_ptr(entity.data() + 7);
    default: panic(fmt::format("internal error: entered unreachable code: header {} is no entity with fields", entity[0]));
    }
}

}  // namespace

EntityHead stored_head(ValueBytes entity) {
    const std::size_t n = head_size(entity);
    return {entity[0], std::vector<std::uint8_t>(entity.begin() + 1, entity.begin() + n)};
}

EntityHead rewritten_head(ValueBytes entity) {
    if (entity[0] != 46) return stored_head(entity);
    const Any0_ name = qel_value_from_pointer_no_copy(entity.data() + 7);
    // A nil name is valid only under the UID marker (the entity awaits its identity): it is kept
    // as it is, or the entity would be one that no reader accepts.
    if (name.variant() == Any0Variant::Nil) return stored_head(entity);
    EntityHead head{46, std::vector<std::uint8_t>(entity.begin() + 1, entity.begin() + 6)};
    head.rest.push_back(0);
    if (auto text = name.narrow<String_>()) {
        const std::vector<std::uint8_t> encoded = union_types::encode_string(text->as_str());
        head.rest.insert(head.rest.end(), encoded.begin(), encoded.end());
    } else {
        const ValueBytes stored = name.to_bytes();
        head.rest.insert(head.rest.end(), stored.begin(), stored.end());
    }
    return head;
}

EntityHead unidentified_head(std::span<const std::uint8_t, 5> token) {
    return {44, std::vector<std::uint8_t>(token.begin(), token.end())};
}

EntityHead uid_head(std::span<const std::uint8_t, 5> token, std::span<const std::uint8_t, 10> uid) {
    EntityHead head{45, std::vector<std::uint8_t>(15)};
    std::memcpy(head.rest.data(), token.data(), 5);
    std::memcpy(head.rest.data() + 5, uid.data(), 10);
    return head;
}

Dict_ stored_fields(ValueBytes entity) { return fields_dict_at(entity.data() + head_size(entity), "entity with fields"); }

various::memory::DictMut_ insert_all(various::memory::DictMut_ out, const Dict_& fields) {
    for (auto it = fields.items(); auto pair = it.next();) out = std::move(out).insert(pair->first, pair->second);
    return out;
}

}  // namespace qel::qel_functions::entities
