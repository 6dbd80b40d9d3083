// Effect types and effect instances: an instance is the header 69 and one whole entity whose type
// token is the effect type's, so reading one is reading that entity.
#include <cstring>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/entity_text_forms.hpp"
#include "layout_types/fx_text_forms.hpp"
#include "layout_types/uids.hpp"
#include "qel_functions/entities/construct_entity.hpp"
#include "various/constructor_fields.hpp"
#include "various/equality.hpp"
#include "various/memory/write.hpp"

namespace qel::layout_types {

namespace mem = various::memory;

// ---- FXType_ ---------------------------------------------------------------------------------

std::expected<FXType_, std::string> FXType_::new_(std::string_view name) {
    auto token = fx::type_store_manager::get_or_generate_encoding(name);
    if (!token) return std::unexpected("FXType: Could not get or generate encoding in constructor: " + token.error());
    return from_token(token->data());
}

FXType_ FXType_::from_token(const std::uint8_t* token) noexcept {
    FXType_ t;
    t.bytes[0] = static_cast<std::uint8_t>(HeaderCode::FXType);
    std::memcpy(t.bytes.data() + 1, token, 5);
    return t;
}

std::pair<std::string, bool> FXType_::pretty_print(std::size_t, bool) const { return {fx_type_text(token()), false}; }

std::expected<Any0_, std::string> FXType_::construct(const Array_& positional, const Dict_& keywords) const {
    if (positional.length() > 1)
        return std::unexpected(std::string("FX.TYPENAME can only be called with a UID as a single positional argument. "
                                           "It was called with multiple positional arguments."));
    auto fields = various::normalize_constructor_fields(keywords, false);
    if (!fields) return std::unexpected(std::move(fields.error()));
    EntityType_ type;
    type.bytes[0] = static_cast<std::uint8_t>(HeaderCode::EntityType);
    std::memcpy(type.bytes.data() + 1, token(), 5);
    auto built = qel_functions::entities::try_construct_entity(type, positional, *fields, false);
    if (!built) return std::unexpected(std::move(built.error()));
    // A lone hash text names the type's value hash, which is no entity.
    auto entity = built->to_Entity();
    if (!entity) return std::unexpected(std::string("FX constructor did not produce an Entity"));
    return Any0_::from(FXInstance_::new_from_entity(*entity));
}

// ---- FXInstance_ -----------------------------------------------------------------------------

FXInstance_ FXInstance_::new_from_entity(const Entity_& entity) {
    const ValueBytes bytes = entity.to_bytes();
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, static_cast<std::uint8_t>(HeaderCode::FXInstance));
    bc = mem::write_raw(bc, bytes);
    mem::finalize_allocation(bc);
    return at(reinterpret_cast<const std::uint8_t*>(bc.start));
}

namespace {

Entity_ as_entity(const Any0_& v) {
    auto e = v.to_Entity();
    if (!e) panic("💥 FXInstance does not hold an entity 💥");
    return *e;
}

// Offset of the type token inside the instance: the three-byte header forms put it one later.
const std::uint8_t* token_in(const std::uint8_t* p) noexcept { return p[1] == 89 ? p + 3 : p + 2; }

}  // namespace

Entity_ FXInstance_::extract_entity() const { return as_entity(qel_value_from_pointer(ptr() + 1)); }
Entity_ FXInstance_::extract_entity_no_copy() const { return as_entity(qel_value_from_pointer_no_copy(ptr() + 1)); }

EntityType_ FXInstance_::entity_type() const noexcept {
    EntityType_ t;
    t.bytes[0] = static_cast<std::uint8_t>(HeaderCode::EntityType);
    std::memcpy(t.bytes.data() + 1, token_in(ptr()), 5);
    return t;
}

FXType_ FXInstance_::fx_type() const noexcept { return FXType_::from_token(token_in(ptr())); }

std::pair<std::string, bool> FXInstance_::pretty_print(std::size_t indent, bool force_multiline) const {
    auto [text, multi] = to_any0(extract_entity_no_copy()).pretty_print(indent, force_multiline);
    return {"FX" + text.substr(2), multi};
}

std::optional<Any0_> FXInstance_::get(std::string_view key) const {
    const Any0_ k = to_any0(String_::new_(key));
    auto it = entity_items(extract_entity_no_copy());
    while (auto pair = it.next())
        if (various::semantic_equal(pair->first, k)) return pair->second;
    return std::nullopt;
}

std::optional<std::string> FXInstance_::uid() const {
    const Any0_ entity = qel_value_from_pointer_no_copy(ptr() + 1);
    if (auto e = entity.as<EntitySnapshot_>()) return e->_uid();
    if (auto e = entity.as<EntitySnapshotFields_>()) return e->_uid();
    if (auto e = entity.as<EntitySnapshotPartialFields_>()) return e->_uid();
    const std::uint8_t* p = ptr();
    if (p[1] != 33 && p[1] != 45) return std::nullopt;
    PlatonicUID_ u;
    std::memcpy(u.bytes.data(), p + 7, 10);
    return u.to_string();
}

}  // namespace qel::layout_types
