#include "qel_functions/effects/fx_construction.hpp"

#include <optional>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/write.hpp"

namespace qel::qel_functions::effects {

namespace lt = layout_types;
namespace mem = various::memory;

lt::FXInstance_ fx_instance_of(std::string_view name, std::initializer_list<FxField> fields) {
    auto token = fx::type_store_manager::get_or_generate_encoding(name);
    if (!token) panic_unwrap_err(token.error());
    // The fields dict is finished first: one shelf allocation is written at a time.
    std::optional<lt::Dict_> dict;
    if (fields.size() != 0) {
        // The dict builder picks the short form when the payload is under 256 bytes.
        auto builder = mem::DictMut(mem::Shelf::Default);
        for (const auto& [key, value] : fields) builder = std::move(builder).insert(key, value);
        dict = std::move(builder).freeze();
    }
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, static_cast<std::uint8_t>(dict ? 44 : 35));
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(token->data(), 5));
    if (dict) bc = mem::write_raw(bc, dict->to_bytes());
    mem::finalize_allocation(bc);
    const auto entity = lt::qel_value_from_pointer_no_copy(reinterpret_cast<const std::uint8_t*>(bc.start)).to_Entity();
    return lt::FXInstance_::new_from_entity(*entity);
}

}  // namespace qel::qel_functions::effects
