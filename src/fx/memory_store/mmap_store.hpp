#pragma once
// The process-wide registry of memory regions that live outside the per-thread shelves and keep
// a fixed address for as long as they exist: anonymous memory, file-backed memory, and
// file-backed memory with address space reserved behind it so that the file can grow in place.
//
// Every region is registered in `MMAP_STORE` under a fresh entity UID. Creating operations make
// their system calls first and hold the registry lock only to append; delete, grow and sync hold
// it for their whole run.
//
// Failures are error values without identity (`ErrorWithoutUID_`) on the calling thread's shelf,
// except for the shrinking retry, which runs while a thread's shelf is being created and so
// reports a plain `MmapStoreError` built in heap memory.
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/poison_mutex.hpp"
#include "layout_types/any0.hpp"

namespace qel::fx::memory_store {

using type_store_manager::EntityTypeToken;

// The 16 bytes of an `EntityUid_`: the header 33, the type token, ten random bytes.
using EntityUidBytes = std::array<std::uint8_t, 16>;
inline constexpr std::uint8_t kEntityUidHeader = 33;

// A fresh UID of the given type, with ten bytes from the operating system's random source.
EntityUidBytes new_entity_uid_with_random_uid(const EntityTypeToken& token);
// Its text form: ET.<Type>('🍃-<20 hex digits>').
std::string entity_uid_text(const EntityUidBytes& uid);

// The operating system's message for an error number, then " (os error N)".
std::string system_error_text(int error_number);

// Owner of one mapped address range; the last holder unmaps it.
struct MmapHandle {
    std::uint64_t address = 0;
    std::uint64_t length = 0;
    MmapHandle(std::uint64_t a, std::uint64_t l) : address(a), length(l) {}
    MmapHandle(const MmapHandle&) = delete;
    MmapHandle& operator=(const MmapHandle&) = delete;
    ~MmapHandle();
};
using MmapHandlePtr = std::shared_ptr<MmapHandle>;

struct MmapAnonymous {
    MmapHandlePtr handle;
    std::uint64_t size = 0;
};
struct MmapFileBacked {
    std::string path_and_filename;
    MmapHandlePtr handle;
    std::uint64_t size = 0;
};
struct MmapFileBackedGrowable {
    std::string path_and_filename;
    std::uint64_t mmapped_file_size = 0;
    std::uint64_t reserved_size = 0;
    std::uint64_t disk_page_size = 0;
    bool file_had_existed = false;
    std::vector<MmapHandlePtr> mmap_file_regions;
    std::vector<MmapHandlePtr> mem_reservations;
};
using MmapType = std::variant<MmapAnonymous, MmapFileBacked, MmapFileBackedGrowable>;

struct MmapStoreEntry {
    EntityUidBytes uid{};
    std::uint64_t start_address = 0;
    std::uint64_t end_address = 0;
    std::optional<std::vector<std::uint8_t>> context;
    MmapType kind;
};

// The registry itself; a poisoned lock is a broken invariant on which every operation panics.
kit::PoisonMutex<std::vector<MmapStoreEntry>>& MMAP_STORE();

// A failure described in heap memory: the error type and its fields in order. The shrinking
// retry returns it as it is; every other operation returns it built as an error value.
struct MmapStoreError {
    using Value = std::variant<std::string, std::uint64_t, EntityUidBytes>;
    struct Field {
        std::string name;
        Value value;
    };
    std::string error_type;
    std::vector<Field> fields;

    const Value* field(std::string_view name) const;
    // The "what" field's text, or empty when there is none.
    std::string what() const;
    // Error.<Type>(name=value, ...), strings debug-quoted, UIDs in their text form.
    std::string debug_text() const;
    // The error value on the calling thread's shelf: header 74/1, the type's token, then the
    // fields dict in order. A type that the type store cannot give a token stops the thread with
    // "ErrorType: Could not get or generate encoding in constructor".
    layout_types::ErrorWithoutUID_ to_value() const;
};

using layout_types::ErrorWithoutUID_;

struct GrowableMapping {
    EntityUidBytes uid;
    std::uint64_t start_address;
    std::uint64_t mmapped_file_size;
};
struct AnonymousRegion {
    EntityUidBytes uid;
    std::uint64_t start_address;
};
struct ResizedAnonymousRegion {
    EntityUidBytes uid;
    std::uint64_t start_address;
    std::uint64_t size;
};

// The anonymous operations take a context entity's encoded bytes; the file-backed ones take the
// entity and keep its bytes.
using ContextBytes = std::optional<std::span<const std::uint8_t>>;
using ContextEntity = std::optional<layout_types::Entity_>;

std::expected<GrowableMapping, ErrorWithoutUID_> mmap_file_and_reserve_subsequent(
    std::string_view path, std::uint64_t additional_space_to_reserve, bool create_if_not_exists,
    std::optional<std::uint64_t> initial_file_size_if_file_does_not_exist,
    std::optional<std::uint64_t> desired_start_addr, ContextEntity context);

std::expected<void, ErrorWithoutUID_> grow_file_into_subsequent(const EntityUidBytes& uid,
                                                                std::uint64_t amount_to_grow_file_by);

std::expected<EntityUidBytes, ErrorWithoutUID_> create_file_backed_mem_buffer(
    std::uint64_t size, std::optional<std::uint64_t> desired_start_addr, std::string_view path,
    ContextEntity context);

std::expected<void, ErrorWithoutUID_> sync_memory_mapped_file_changes(
    std::string_view path, const std::optional<EntityUidBytes>& mmap_id);

// Failures are plain texts here; only the shrinking retry turns them into an error.
std::expected<AnonymousRegion, std::string> create_anonymous_mem_buffer_with_addr_from_bytes(
    std::uint64_t size, std::optional<std::uint64_t> desired_start_addr, ContextBytes context);

// Tries at most max_resize_attempts sizes, each the previous one times resize_factor rounded up
// to pages. The error is built in heap memory, never on a shelf: the shelf of the calling thread
// may be the very thing being created.
std::expected<ResizedAnonymousRegion, MmapStoreError>
create_anonymous_mem_buffer_with_addr_iterative_resize_from_bytes(
    std::uint64_t size, std::optional<std::uint64_t> desired_start_addr, ContextBytes context,
    std::uint64_t max_resize_attempts, double resize_factor);

std::expected<void, ErrorWithoutUID_> delete_mmap(const EntityUidBytes& uid);

// The registry as an Array on the calling thread's shelf: one entity per entry, in registry
// order, identified by the entry's UID. Fields: "start_address", "end_address", then for the
// file-backed kinds "path_and_filename", for the growable kind "mmapped_file_size",
// "reserved_size", "disk_page_size", "file_had_existed"; "context" (the stored entity) when the
// entry has one; for the growable kind last "mmap_file_regions" and "mem_reservations" (Arrays
// of Dicts with "start_address", "end_address", "size").
layout_types::Array_ list_mmap_store();

// A private read-only mapping of a whole regular file; unmapped when released.
class ReadOnlyMmap {
public:
    ReadOnlyMmap() = default;
    ReadOnlyMmap(std::uint64_t address, std::uint64_t length) : address_(address), length_(length) {}
    ReadOnlyMmap(ReadOnlyMmap&& o) noexcept;
    ReadOnlyMmap& operator=(ReadOnlyMmap&& o) noexcept;
    ~ReadOnlyMmap();
    std::uint64_t address() const noexcept { return address_; }
    std::uint64_t length() const noexcept { return length_; }
    std::span<const std::uint8_t> bytes() const noexcept {
        return {reinterpret_cast<const std::uint8_t*>(address_), static_cast<std::size_t>(length_)};
    }

private:
    std::uint64_t address_ = 0;
    std::uint64_t length_ = 0;
};

// An operating-system error as the caller receives it.
struct IoError {
    int os_error = 0;  // 0 for the invalid-input refusal
    std::string message;
};
std::expected<ReadOnlyMmap, IoError> mmap_read_only_file(std::string_view path);

}  // namespace qel::fx::memory_store
