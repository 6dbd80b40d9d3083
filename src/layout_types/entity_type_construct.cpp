// The value-level call of an entity type. Stored code may only give fields: identities are
// written in the entity's own notation there.
#include "qel_functions/entities/construct_entity.hpp"
#include "various/constructor_fields.hpp"

namespace qel::layout_types {

std::expected<Any0_, std::string> EntityType_::construct(const Array_& positional, const Dict_& keywords) const {
    if (positional.length() != 0)
        return std::unexpected(
            std::string("EntityType positional constructor arguments are not yet supported in represented expressions"));
    auto fields = various::normalize_constructor_fields(keywords, true);
    if (!fields) return std::unexpected(std::move(fields.error()));
    return qel_functions::entities::try_construct_entity(*this, positional, *fields, false);
}

}  // namespace qel::layout_types
