// The effects that drive the memory mapping store: each checks its fields, calls one operation
// of the store and shapes its answer into one value.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "fx/effect_dispatch/effect_fields.hpp"
#include "fx/memory_store/mmap_store.hpp"
#include "kit/panic.hpp"
#include "layout_types/inline_number.hpp"
#include "layout_types/layout_handles_generated.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::fx::mem_allocation_interface {

namespace {

namespace mem = various::memory;
using effect_dispatch::EffectRequest;
using layout_types::Any0_;
using memory_store::EntityUidBytes;

// The builder of an entity identified by `uid`, on the calling thread's shelf.
mem::EntityUidMut_ identified(const EntityUidBytes& uid) {
    mem::EntityToken token;
    std::copy(uid.begin() + 1, uid.begin() + 6, token.begin());
    std::string hex;
    for (std::size_t i = 6; i < uid.size(); ++i) hex += fmt::format("{:02x}", uid[i]);
    auto b = mem::EntityMut(token, mem::Shelf::Default).add_platonic_uid_generic(hex);
    if (!b) panic(b.error());  // ten bytes always make 20 hex digits
    return std::move(*b);
}

Any0_ uid_value(const EntityUidBytes& uid) {
    auto c = mem::get_buffer_control(mem::Shelf::Default);
    c = mem::write_raw(c, std::span<const std::uint8_t>(uid));
    mem::finalize_allocation(c);
    return layout_types::qel_value_from_pointer(reinterpret_cast<const std::uint8_t*>(c.start));
}

EntityUidBytes uid_bytes(const layout_types::EntityUid_& uid) {
    EntityUidBytes out;
    std::memcpy(out.data(), uid.bytes.data(), out.size());
    return out;
}

std::optional<std::uint64_t> as_u64(const std::optional<std::int64_t>& v) {
    if (!v) return std::nullopt;
    return static_cast<std::uint64_t>(*v);
}

// The "mmap" field: absent and not an EntityUid are one error, with the description only.
std::expected<EntityUidBytes, Any0_> mmap_field(const EffectRequest& request) {
    auto value = request.field("mmap");
    std::optional<layout_types::EntityUid_> uid;
    if (value) uid = value->as<layout_types::EntityUid_>();
    if (!uid)
        return std::unexpected(request.error(fmt::format(
            "'mmap' is required in 'FX.{}(mmap=...)' and must be an EntityUid like `ET.Topic('🍃-...')`.",
            request.effect())));
    return uid_bytes(*uid);
}

Any0_ error_value(const layout_types::ErrorWithoutUID_& e) { return Any0_::from(e); }

}  // namespace

#define QEL_READ(var, expr)              \
    auto var = (expr);                   \
    if (!var) return std::move(var.error())

Any0_ create_mmap_anonymous_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "CreateMmapAnonymous");
    QEL_READ(size, effect_dispatch::integer_field(request, "size", true));
    QEL_READ(desired, effect_dispatch::integer_field(request, "desired_start_addr", false));
    QEL_READ(context, effect_dispatch::entity_field(request, "context", false));
    if (auto unexpected = request.unexpected_field({"size", "desired_start_addr", "context"})) return *unexpected;
    // The context's bytes may lie inside its handle: the handle lives until the call returns.
    memory_store::ContextBytes context_bytes;
    if (*context) context_bytes = (*context)->to_bytes();
    auto region = memory_store::create_anonymous_mem_buffer_with_addr_from_bytes(static_cast<std::uint64_t>(**size),
                                                                               as_u64(*desired), context_bytes);
    if (!region) return layout_types::to_any0(layout_types::String_::new_(region.error()));
    const Any0_ address = layout_types::uint64_value(region->start_address);
    return Any0_::from(identified(region->uid).add_field(std::string_view("address"), address).freeze());
}

Any0_ create_mmap_file_backed_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "CreateMmapFileBacked");
    QEL_READ(path, effect_dispatch::string_field(request, "path", true));
    QEL_READ(size, effect_dispatch::integer_field(request, "size", true));
    QEL_READ(desired, effect_dispatch::integer_field(request, "desired_start_addr", false));
    QEL_READ(context, effect_dispatch::entity_field(request, "context", false));
    if (auto unexpected = request.unexpected_field({"path", "size", "desired_start_addr", "context"}))
        return *unexpected;
    auto uid = memory_store::create_file_backed_mem_buffer(static_cast<std::uint64_t>(**size), as_u64(*desired),
                                                           **path, *context);
    if (!uid) return error_value(uid.error());
    return uid_value(*uid);
}

Any0_ mmap_file_and_reserve_subsequent_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "MmapFileAndReserveSubsequent");
    QEL_READ(path, effect_dispatch::string_field(request, "path", true));
    QEL_READ(reserve, effect_dispatch::integer_field(request, "additional_space_to_reserve", true));
    QEL_READ(desired, effect_dispatch::integer_field(request, "desired_start_addr", false));
    QEL_READ(create, effect_dispatch::bool_field(request, "create_if_not_exists", false));
    QEL_READ(initial, effect_dispatch::integer_field(request, "initial_file_size_if_file_does_not_exist", false));
    QEL_READ(context, effect_dispatch::entity_field(request, "context", false));
    if (auto unexpected = request.unexpected_field({"path", "additional_space_to_reserve", "desired_start_addr",
                                                    "create_if_not_exists", "initial_file_size_if_file_does_not_exist",
                                                    "context"}))
        return *unexpected;
    auto mapping = memory_store::mmap_file_and_reserve_subsequent(
        **path, static_cast<std::uint64_t>(**reserve), create->value_or(false), as_u64(*initial), as_u64(*desired),
        *context);
    if (!mapping) return error_value(mapping.error());
    const Any0_ address = layout_types::uint64_value(mapping->start_address);
    const Any0_ file_size = layout_types::uint64_value(mapping->mmapped_file_size);
    return Any0_::from(identified(mapping->uid)
                           .add_field(std::string_view("buffer_address"), address)
                           .add_field(std::string_view("actual_file_size"), file_size)
                           .freeze());
}

Any0_ grow_file_into_subsequent_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "GrowFileIntoSubsequent");
    auto uid = mmap_field(request);
    if (!uid) return std::move(uid.error());
    QEL_READ(amount, effect_dispatch::integer_field(request, "amount_to_grow_file_by", true));
    if (auto unexpected = request.unexpected_field({"mmap", "amount_to_grow_file_by"})) return *unexpected;
    auto grown = memory_store::grow_file_into_subsequent(*uid, static_cast<std::uint64_t>(**amount));
    if (!grown) return error_value(grown.error());
    return effect_dispatch::success_entity("✅ grew mmap backed file");
}

Any0_ sync_memory_mapped_file_changes_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "SyncMemoryMappedFileChanges");
    QEL_READ(path, effect_dispatch::string_field(request, "path", true));
    QEL_READ(mmap_id, effect_dispatch::entity_uid_field(request, "mmap_id", false));
    if (auto unexpected = request.unexpected_field({"path", "mmap_id"})) return *unexpected;
    std::optional<EntityUidBytes> id;
    if (*mmap_id) id = uid_bytes(**mmap_id);
    auto synced = memory_store::sync_memory_mapped_file_changes(**path, id);
    if (!synced) return error_value(synced.error());
    return effect_dispatch::success_entity("✅ synced memory mapped file changes");
}

Any0_ list_mmap_store_handler(const layout_types::Entity_&) {
    return layout_types::to_any0(memory_store::list_mmap_store());
}

Any0_ delete_mmap_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "DeleteMmap");
    auto uid = mmap_field(request);
    if (!uid) return std::move(uid.error());
    if (auto unexpected = request.unexpected_field({"mmap"})) return *unexpected;
    auto deleted = memory_store::delete_mmap(*uid);
    if (!deleted) return error_value(deleted.error());
    return effect_dispatch::success_entity("✅ deleted mmap");
}

}  // namespace qel::fx::mem_allocation_interface
