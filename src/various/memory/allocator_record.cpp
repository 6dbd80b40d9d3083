#include "various/memory/allocator_record.hpp"

#include <chrono>
#include <cstring>

#include "fx/memory_store/mmap_store.hpp"
#include "kit/async/named_thread.hpp"
#include "qel_functions/times/unix_time_to_time.hpp"

namespace qel::various::memory {
namespace {

layout_types::Time_ time_at(double unix_seconds) noexcept {
    return layout_types::Time_::from_ticks(qel_functions::times::unix_seconds_to_ticks(unix_seconds));
}

}  // namespace

AllocatorCreationContext allocator_creation_context_now() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return {kit::current_thread_name(), kit::current_thread_id_debug(),
            std::chrono::duration<double>(since_epoch).count()};
}

std::vector<std::uint8_t> build_allocator_creation_record(const AllocatorCreation& creation,
                                                          const AllocatorCreationContext& context) {
    std::vector<std::uint8_t> record;
    record.reserve(256);
    const std::uint64_t actual = creation.actual_virtual_bytes;
    auto entity = std::move(EntityMut(kEventEntityToken, get_buffer_control(record))
                  .add_field("what", "ThreadLocalAllocatorCreated")
                  .add_field("allocator_kind", creation.allocator_kind)
                  .add_field("thread_name", context.thread_name ? std::string_view(*context.thread_name) : std::string_view("<unnamed>"))
                  .add_field("debug_thread_id", context.debug_thread_id)
                  .add_field("allocator_entity", fx::memory_store::entity_uid_text(*creation.entity))
                  .add_field("backing_id", creation.backing_id)
                  .add_field("configured_virtual_bytes", creation.configured_virtual_bytes)
                  .add_field("actual_virtual_bytes", actual)
                  .add_field("actual_virtual_mib", actual / 1'048'576)
                  .add_field("start_address", creation.start_address)
                  .add_field("end_address", creation.start_address + actual)
                  .add_field("timestamp", time_at(context.unix_seconds))
                  .add_field("level", kAllocatorCreationRecordLevel))
        .freeze();
    // Freezing gave back the spare tail, but a short-form rewrite leaves its 7 zeroed bytes
    // behind the value: keep exactly the entity.
    record.resize(entity.size());
    return record;
}

}  // namespace qel::various::memory
