#include "qel_functions/entities/construct_entity.hpp"

#include "fx/type_store_manager/relation_types.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/errors.hpp"
#include "various/constructor_fields.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::qel_functions::entities {

using namespace layout_types;
namespace mem = various::memory;

namespace {

constexpr const char* kRefused = "Invalid argument type for 'construct_entity' QelOp";
constexpr const char* kUnusableString =
    "string argument for 'construct_entity' QelOp must be a valid platonic UID ('🍃-...') / db state uid ('🧊-...') / "
    "value hash ('🗿-...') / typed Merkle hash ('🪨-...') or a valid local name (snake case, no spaces, no special "
    "characters)";

template <class Builder>
auto with_fields(Builder&& builder, const Dict_& fields) {
    auto it = dict_items(fields);
    auto first = it.next();
    auto state = std::move(builder).add_field(*first->first.narrow<String_>(), first->second);
    while (auto pair = it.next()) state = std::move(state).add_field(*pair->first.narrow<String_>(), pair->second);
    return std::move(state).freeze();
}

}  // namespace

std::expected<Entity_, std::string> construct_entity(const EntityType_& type, const Array_& positional,
                                                     const Dict_& fields, bool fields_normalised) {
    if (positional.length() > 1) return std::unexpected(std::string(kRefused));
    Dict_ normalised = fields;
    if (!fields_normalised) {
        auto checked = various::normalize_constructor_fields(fields, false);
        if (!checked) return std::unexpected(std::move(checked.error()));
        normalised = *checked;
    }
    const bool has_fields = dict_items(normalised).next().has_value();
    auto start = [&] { return mem::EntityMut(type, mem::get_buffer_control(mem::Shelf::Default)); };
    if (positional.length() == 0) {
        if (!has_fields) return *Any0_::from(EntityUnidentified_::new_(type)).to_Entity();
        return *Any0_::from(with_fields(start(), normalised)).to_Entity();
    }
    const Any0_ first = *positional.into_iter().next();
    auto text = first.narrow<String_>();
    if (!text) return std::unexpected(std::string(kRefused));
    const std::string_view s = text->as_str();
    if (is_platonic_uid(s)) {
        if (!has_fields) {
            auto e = EntityUid_::new_(type, s);
            if (!e) return std::unexpected(std::move(e.error()));
            return *Any0_::from(*e).to_Entity();
        }
        auto uid = start().add_platonic_uid_from_str(s);
        if (!uid) return std::unexpected(std::move(uid.error()));
        return *Any0_::from(with_fields(std::move(*uid), normalised)).to_Entity();
    }
    if (fx::type_store_manager::is_snake_case_name(s)) {
        if (!has_fields) return *Any0_::from(EntityLocalName_::new_(type, first).value()).to_Entity();
        return *Any0_::from(with_fields(start().add_local_name(*text), normalised)).to_Entity();
    }
    return std::unexpected(std::string(kUnusableString));
}

}  // namespace qel::qel_functions::entities
