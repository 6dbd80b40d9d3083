// The effects that read, write and patch memory of this process at an integer address. Their
// arguments are checked first; the address is then accepted only where the memory operations
// find readable memory (reads) or a writable mapping of the memory store (writes and patches),
// and refused with an error of the effect's own type otherwise: a wrong number never faults.
#include <fmt/format.h>

#include "fx/effect_dispatch/effect_fields.hpp"
#include "fx/memory_operations/memory_operations.hpp"
#include "layout_types/inline_number.hpp"

namespace qel::fx::memory_operations_interface {

namespace {

using effect_dispatch::EffectRequest;
using layout_types::Any0_;

#define QEL_READ(var, expr)              \
    auto var = (expr);                   \
    if (!var) return std::move(var.error())

}  // namespace

Any0_ unsafe_apply_mem_patches_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "UnsafeApplyMemPatches");
    QEL_READ(address, effect_dispatch::integer_field(request, "address", true));
    QEL_READ(patches, effect_dispatch::array_field(request, "patches", true));
    QEL_READ(undo, effect_dispatch::bool_field(request, "generate_undo", false));
    if (auto unexpected = request.unexpected_field({"address", "patches", "generate_undo"})) return *unexpected;
    const auto at = static_cast<std::uint64_t>(**address);
    auto applied = memory_operations::unsafe_apply_mem_patches(at, undo->value_or(false), **patches);
    if (!applied) {
        if (const auto* refused = std::get_if<memory_operations::AddressRangeRefused>(&applied.error()))
            return request.error(refused->text());
        return Any0_::from(std::get<layout_types::ErrorWithoutUID_>(applied.error()));
    }
    if (*applied) return layout_types::to_any0(**applied);
    const Any0_ address_value = layout_types::uint64_value(at);
    return effect_dispatch::success_entity("✅ applied mem patches", {{"address", address_value}});
}

Any0_ unsafe_write_to_memory_address_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "UnsafeWriteToMemoryAddress");
    QEL_READ(address, effect_dispatch::integer_field(request, "address", true));
    QEL_READ(undo, effect_dispatch::bool_field(request, "generate_undo", false));
    if (auto unexpected = request.unexpected_field({"address", "data", "generate_undo"})) return *unexpected;
    auto data_value = request.field("data");
    std::optional<layout_types::Bytes_> data;
    if (data_value) data = data_value->narrow<layout_types::Bytes_>();
    if (!data) return request.error("'data' is required and must be of type Bytes");
    const auto at = static_cast<std::uint64_t>(**address);
    auto written = memory_operations::usafe_write_bytes_to_memory_address(at, undo->value_or(false),
                                                                          data->data_as_bytes());
    if (!written) return request.error(written.error().text());
    if (*written) return **written;
    const Any0_ address_value = layout_types::uint64_value(at);
    return effect_dispatch::success_entity("✅ wrote to memory address", {{"address", address_value}});
}

Any0_ unsafe_read_from_memory_address_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "UnsafeReadFromMemoryAddress");
    QEL_READ(address, effect_dispatch::integer_field(request, "address", true));
    QEL_READ(size, effect_dispatch::integer_field(request, "size", true));
    if (auto unexpected = request.unexpected_field({"address", "size"})) return *unexpected;
    const auto at = static_cast<std::uint64_t>(**address);
    // A negative size would be a count near 2^64: no read can satisfy it, so it is refused as
    // the range it names before anything is allocated.
    if (**size < 0) {
        const memory_operations::AddressRangeRefused refused{at, UINT64_MAX, false};
        return request.error(refused.text());
    }
    auto bytes = memory_operations::read_from_memory_address(at, static_cast<std::uint64_t>(**size));
    if (!bytes) return request.error(bytes.error().text());
    return layout_types::to_any0(*bytes);
}

}  // namespace qel::fx::memory_operations_interface
