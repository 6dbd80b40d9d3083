#include "fx/memory_operations/memory_operations.hpp"

#include <fmt/format.h>

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fx/memory_store/known_memory.hpp"
#include "fx/type_store_manager/builtin_entity_types.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/entity_fields.hpp"
#include "layout_types/inline_number.hpp"
#include "union_types/type_bytes.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::fx::memory_operations {

using namespace layout_types;
namespace mem = various::memory;

std::string PatchDecodeError::text() const {
    switch (kind) {
    case Kind::NotAnEntity: return fmt::format("memory patch element {} is not an Entity", index);
    case Kind::UnknownPatchType:
        return fmt::format("memory patch element {} is not MemWrite, CopyBufferContent, or WriteConstant", index);
    case Kind::BadField:
        return fmt::format("memory patch element {} field '{}' is missing or is not {}", index, field, expected);
    }
    return {};
}

namespace {

using type_store_manager::EntityTypeToken;

EntityTypeToken builtin_token(std::string_view name) {
    auto t = type_store_manager::builtin_entity_type_token(name);
    if (!t) panic(fmt::format("💥 the built-in entity type {} has no token 💥", name));
    return *t;
}

// One entity's fields, read by name with exactly the layout a command needs.
struct FieldReader {
    std::optional<Dict_> fields;
    std::uint64_t index;

    std::expected<Any0_, PatchDecodeError> field(std::string_view name, Any0Variant layout,
                                                 std::string_view expected) const {
        std::optional<Any0_> v;
        if (fields) v = fields->get(name);
        if (!v || v->variant() != layout)
            return std::unexpected(PatchDecodeError{PatchDecodeError::Kind::BadField, index, std::string(name),
                                                    std::string(expected)});
        return *v;
    }
    std::expected<std::uint64_t, PatchDecodeError> u64(std::string_view name) const {
        auto v = field(name, Any0Variant::UInt64, "UInt64");
        if (!v) return std::unexpected(v.error());
        std::uint64_t x;
        std::memcpy(&x, v->to_bytes().data() + 1, 8);
        return x;
    }
    std::expected<std::uint8_t, PatchDecodeError> u8(std::string_view name) const {
        auto v = field(name, Any0Variant::UInt8, "UInt8");
        if (!v) return std::unexpected(v.error());
        return v->to_bytes()[1];
    }
    std::expected<std::vector<std::uint8_t>, PatchDecodeError> bytes(std::string_view name) const {
        std::optional<Any0_> v;
        if (fields) v = fields->get(name);
        std::optional<Bytes_> b;
        if (v) b = v->narrow<Bytes_>();
        if (!b)
            return std::unexpected(
                PatchDecodeError{PatchDecodeError::Kind::BadField, index, std::string(name), "Bytes"});
        const ValueBytes data = b->data_as_bytes();
        return std::vector<std::uint8_t>(data.begin(), data.end());
    }
};

std::expected<ResolvedPatch, PatchDecodeError> resolve_one(const Any0_& element, std::uint64_t index) {
    static const EntityTypeToken kMemWrite = builtin_token("MemWrite");
    static const EntityTypeToken kWriteConstant = builtin_token("WriteConstant");
    static const EntityTypeToken kCopy = builtin_token("CopyBufferContent");
    auto entity = element.to_Entity();
    if (!entity) return std::unexpected(PatchDecodeError{PatchDecodeError::Kind::NotAnEntity, index, {}, {}});
    const EntityType_ type = entity->_entity_type();
    EntityTypeToken token;
    std::memcpy(token.data(), type.bytes.data() + 1, 5);
    const FieldReader r{entity_fields(*entity), index};
    if (token == kMemWrite) {
        auto offset = r.u64("offset");
        if (!offset) return std::unexpected(offset.error());
        auto data = r.bytes("data");
        if (!data) return std::unexpected(data.error());
        return MemWrite{*offset, std::move(*data)};
    }
    if (token == kWriteConstant) {
        auto offset = r.u64("offset");
        if (!offset) return std::unexpected(offset.error());
        auto length = r.u64("length");
        if (!length) return std::unexpected(length.error());
        auto val = r.u8("val");
        if (!val) return std::unexpected(val.error());
        return WriteConstant{*offset, *length, *val};
    }
    if (token == kCopy) {
        auto trg = r.u64("offset_trg");
        if (!trg) return std::unexpected(trg.error());
        auto length = r.u64("length");
        if (!length) return std::unexpected(length.error());
        auto src = r.u64("offset_src");
        if (!src) return std::unexpected(src.error());
        return CopyBufferContent{*trg, *src, *length};
    }
    return std::unexpected(PatchDecodeError{PatchDecodeError::Kind::UnknownPatchType, index, {}, {}});
}

std::optional<ByteRange> range_of(std::uint64_t start, std::uint64_t length) noexcept {
    std::uint64_t end;
    if (__builtin_add_overflow(start, length, &end)) return std::nullopt;
    return ByteRange{start, end};
}

// Every range of every command inside [0, size), or the panic naming the first that is not.
void check_bounds(std::span<const ResolvedPatch> commands, std::uint64_t size) {
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const ResolvedPatch& c = commands[i];
        const auto target = target_range(c);
        if (!target) {
            const std::uint64_t start = std::visit([](const auto& p) -> std::uint64_t {
                if constexpr (std::is_same_v<std::decay_t<decltype(p)>, CopyBufferContent>) return p.offset_trg;
                else return p.offset;
            }, c);
            const std::uint64_t length = std::visit([](const auto& p) -> std::uint64_t {
                if constexpr (std::is_same_v<std::decay_t<decltype(p)>, MemWrite>) return p.data.size();
                else return p.length;
            }, c);
            panic(fmt::format("memory patch command {} target range overflows: offset={}, length={}", i, start, length));
        }
        if (target->end > size)
            panic(fmt::format("memory patch command {} writes through byte {}, beyond the region's {} bytes", i,
                              target->end, size));
        if (const auto* copy = std::get_if<CopyBufferContent>(&c)) {
            const auto source = range_of(copy->offset_src, copy->length);
            if (!source)
                panic(fmt::format("memory patch command {} source range overflows: offset={}, length={}", i,
                                  copy->offset_src, copy->length));
            if (source->end > size)
                panic(fmt::format("memory patch command {} reads through byte {}, beyond the region's {} bytes", i,
                                  source->end, size));
        }
    }
}

}  // namespace

std::optional<ByteRange> target_range(const ResolvedPatch& patch) noexcept {
    return std::visit(
        [](const auto& p) -> std::optional<ByteRange> {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, MemWrite>) return range_of(p.offset, p.data.size());
            else if constexpr (std::is_same_v<P, WriteConstant>) return range_of(p.offset, p.length);
            else return range_of(p.offset_trg, p.length);
        },
        patch);
}

std::expected<std::vector<ResolvedPatch>, PatchDecodeError> resolve_patches_owned(const Array_& patches) {
    std::vector<ResolvedPatch> commands;
    ArrayIterator it = patches.into_iter();
    std::uint64_t index = 0;
    while (auto element = it.next()) {
        auto command = resolve_one(*element, index++);
        if (!command) return std::unexpected(std::move(command.error()));
        commands.push_back(std::move(*command));
    }
    return commands;
}

void apply_commands(std::span<std::uint8_t> region, std::span<const ResolvedPatch> commands) {
    check_bounds(commands, region.size());
    std::uint8_t* base = region.data();
    for (const ResolvedPatch& c : commands) {
        std::visit(
            [&](const auto& p) {
                using P = std::decay_t<decltype(p)>;
                if constexpr (std::is_same_v<P, MemWrite>) {
                    if (!p.data.empty()) std::memcpy(base + p.offset, p.data.data(), p.data.size());
                } else if constexpr (std::is_same_v<P, WriteConstant>) {
                    std::memset(base + p.offset, p.val, p.length);
                } else {
                    // Overlapping ranges copy as if through a temporary buffer.
                    std::memmove(base + p.offset_trg, base + p.offset_src, p.length);
                }
            },
            c);
    }
}

namespace {

// The bytes each command's target holds now, last command first: applied in order, the earliest
// command's old bytes are written last, so overlapping targets come back as they were.
using UndoBytes = std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>;

UndoBytes capture_undo(std::span<const std::uint8_t> region, std::span<const ResolvedPatch> commands) {
    UndoBytes undo;
    undo.reserve(commands.size());
    for (auto c = commands.rbegin(); c != commands.rend(); ++c) {
        const ByteRange r = *target_range(*c);
        undo.emplace_back(r.start, std::vector<std::uint8_t>(region.begin() + r.start, region.begin() + r.end));
    }
    return undo;
}

Array_ undo_array(const UndoBytes& undo) {
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    for (const auto& [start, bytes] : undo) {
        const Bytes_ old = union_types::to_Bytes(ValueBytes(bytes.data(), bytes.size()));
        const Any0_ old_value = to_any0(old);
        const Any0_ offset = uint64_value(start);
        const EntityUnidentifiedFields_ entity =
            mem::EntityMut("MemWrite", mem::Shelf::Default).add_field("offset", offset).add_field("data", old_value).freeze();
        builder = std::move(builder).append(Any0_::from(entity));
    }
    return std::move(builder).freeze();
}

ErrorWithoutUID_ decode_error(const PatchDecodeError& e) {
    return mem::build_error_without_uid("InvalidEntityType", "what", e.text());
}

}  // namespace

std::expected<std::optional<Array_>, ErrorWithoutUID_> unsafe_apply_mem_patches(std::span<std::uint8_t> region,
                                                                                 bool generate_undo,
                                                                                 const Array_& patches) {
    auto commands = resolve_patches_owned(patches);
    if (!commands) return std::unexpected(decode_error(commands.error()));
    check_bounds(*commands, region.size());
    // Undo bytes are taken before the first write.
    std::optional<Array_> undo;
    if (generate_undo) undo = undo_array(capture_undo(region, *commands));
    apply_commands(region, *commands);
    return undo;
}

std::string AddressRangeRefused::text() const {
    return fmt::format("address range 0x{:x}..0x{:x} is not {} memory of this process", start, end,
                       write ? "writable" : "readable");
}

std::expected<std::optional<Array_>, RawPatchError> unsafe_apply_mem_patches(std::uint64_t address,
                                                                             bool generate_undo,
                                                                             const Array_& patches) {
    auto commands = resolve_patches_owned(patches);
    if (!commands) return std::unexpected(RawPatchError(decode_error(commands.error())));
    // The furthest byte any command reads or writes; a range that wraps reaches past every region.
    std::uint64_t extent = 0;
    bool wraps = false;
    for (const ResolvedPatch& c : *commands) {
        const auto target = target_range(c);
        if (!target) wraps = true;
        else extent = std::max(extent, target->end);
        if (const auto* copy = std::get_if<CopyBufferContent>(&c)) {
            const auto source = range_of(copy->offset_src, copy->length);
            if (!source) wraps = true;
            else extent = std::max(extent, source->end);
        }
    }
    std::uint64_t end;
    if (wraps || __builtin_add_overflow(address, extent, &end))
        return std::unexpected(RawPatchError(AddressRangeRefused{address, UINT64_MAX, true}));
    UndoBytes undo;
    if (extent > 0) {
        // The store's lock is held while the commands run, so the region cannot be unmapped under
        // them; the undo bytes go to the heap here and become values only after it is released.
        const bool known = memory_store::write_known_memory(address, extent, [&](std::span<std::uint8_t> region) {
            if (generate_undo) undo = capture_undo(region, *commands);
            apply_commands(region, *commands);
        });
        if (!known) return std::unexpected(RawPatchError(AddressRangeRefused{address, end, true}));
    }
    if (!generate_undo) return std::optional<Array_>();
    return std::optional<Array_>(undo_array(undo));
}

std::expected<std::optional<Any0_>, AddressRangeRefused> usafe_write_bytes_to_memory_address(std::uint64_t address,
                                                                                              bool generate_undo,
                                                                                              ValueBytes data) {
    std::uint64_t end;
    if (__builtin_add_overflow(address, static_cast<std::uint64_t>(data.size()), &end))
        return std::unexpected(AddressRangeRefused{address, UINT64_MAX, true});
    std::vector<std::uint8_t> old;
    if (!data.empty()) {
        // Copied to the heap first: `data` may itself lie in the bytes it overwrites.
        const std::vector<std::uint8_t> source(data.begin(), data.end());
        const bool known = memory_store::write_known_memory(address, source.size(), [&](std::span<std::uint8_t> target) {
            if (generate_undo) old.assign(target.begin(), target.end());
            std::memcpy(target.data(), source.data(), source.size());
        });
        if (!known) return std::unexpected(AddressRangeRefused{address, end, true});
    }
    if (!generate_undo) return std::optional<Any0_>();
    const Any0_ address_value = uint64_value(address);
    const Any0_ old_value = to_any0(union_types::to_Bytes(ValueBytes(old.data(), old.size())));
    const EntityUnidentifiedFields_ record = mem::EntityMut("UnsafeWriteToMemoryAddress", mem::Shelf::Default)
                                                 .add_field("address", address_value)
                                                 .add_field("data", old_value)
                                                 .freeze();
    return std::optional<Any0_>(Any0_::from(record));
}

namespace {

// Whether [start, end) is covered by mappings of this process that allow reading, with no gap.
bool readable_in_maps(std::uint64_t start, std::uint64_t end) {
    std::FILE* f = std::fopen("/proc/self/maps", "re");
    if (!f) return false;
    std::uint64_t covered = start;
    char line[4096];
    while (covered < end && std::fgets(line, sizeof line, f)) {
        unsigned long long lo = 0, hi = 0;
        char perms[5] = {};
        if (std::sscanf(line, "%llx-%llx %4s", &lo, &hi, perms) != 3) continue;
        // A line longer than the buffer continues on the next read: skip its rest.
        if (!std::strchr(line, '\n')) {
            int ch;
            while ((ch = std::fgetc(f)) != EOF && ch != '\n') {}
        }
        if (hi <= covered) continue;
        if (lo > covered) break;  // lines are sorted by address: a gap
        if (perms[0] != 'r') break;
        covered = hi;
    }
    std::fclose(f);
    return covered >= end;
}

}  // namespace

std::expected<Bytes_, AddressRangeRefused> read_from_memory_address(std::uint64_t address, std::uint64_t size) {
    std::uint64_t end;
    if (__builtin_add_overflow(address, size, &end)) return std::unexpected(AddressRangeRefused{address, UINT64_MAX, false});
    if (size == 0) return union_types::to_Bytes(ValueBytes());
    // The maps say whether the bytes are there before anything is allocated for them; the read
    // itself goes through the kernel, which answers a page that went away since with EFAULT
    // instead of a fault in this process.
    if (!readable_in_maps(address, end)) return std::unexpected(AddressRangeRefused{address, end, false});
    std::vector<std::uint8_t> copy(static_cast<std::size_t>(size));
    std::uint64_t done = 0;
    while (done < size) {
        iovec local{copy.data() + done, static_cast<std::size_t>(size - done)};
        iovec remote{reinterpret_cast<void*>(address + done), static_cast<std::size_t>(size - done)};
        const ssize_t n = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == ENOSYS || errno == EPERM)) {
                // A sandbox that forbids the call: the maps have just shown the range readable.
                std::memcpy(copy.data() + done, reinterpret_cast<const void*>(address + done), size - done);
                break;
            }
            return std::unexpected(AddressRangeRefused{address, end, false});
        }
        done += static_cast<std::uint64_t>(n);
    }
    return union_types::to_Bytes(ValueBytes(copy.data(), copy.size()));
}

}  // namespace qel::fx::memory_operations
