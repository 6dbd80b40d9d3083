#include "qel_functions/dict3_changes/dict3_changes.hpp"

#include <fmt/format.h>

#include <cstring>

#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/dict3.hpp"
#include "layout_types/inline_number.hpp"
#include "qel_functions/collections/compact.hpp"
#include "union_types/type_bytes.hpp"
#include "various/lookup_key_equal.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::qel_functions::dict3_changes {

using namespace layout_types;
namespace mem = various::memory;

namespace {

std::uint64_t read_le(const std::uint8_t* p, unsigned width) {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < width; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

bool is_contiguous_array(const Any0_& v) {
    return v.variant() == Any0Variant::Array1 || v.variant() == Any0Variant::Array2;
}

}  // namespace

// ---- header fields ------------------------------------------------------------------------

Dict3Fields Dict3Fields::of(const std::uint8_t* p) {
    Dict3Fields d;
    d.p = p;
    d.total = read_le(p + 2, 8);
    if (d.total < 18)
        panic(fmt::format("Dict3: the total size {} does not cover the 18-byte header", d.total));
    d.keys = read_le(p + 10, 6);
    d.bits = p[16];
    d.width = p[17];
    if (d.bits > kDict3MaxHashBits)
        panic(fmt::format("Dict3: {} hash bits are more than the {} a Dict3 may have", d.bits, kDict3MaxHashBits));
    if (d.width > kDict3MaxSlotWidth)
        panic(fmt::format("Dict3: a slot width of {} bytes is more than {}", d.width, kDict3MaxSlotWidth));
    d.slots = std::uint64_t{1} << d.bits;
    d.pairs = 18 + d.width * d.slots;
    if (d.pairs > d.total)
        panic(fmt::format("Dict3: the lookup list of {} slots of {} bytes does not fit in the total size {}", d.slots,
                          d.width, d.total));
    return d;
}

Dict3Fields Dict3Fields::of(const Dict3_& d) { return of(d.ptr()); }

std::uint64_t Dict3Fields::slot_value(std::uint64_t i) const noexcept { return read_le(p + slot_offset(i), width); }

bool Dict3Fields::slot_is_empty(std::uint64_t i) const noexcept {
    const std::uint8_t* s = p + slot_offset(i);
    for (unsigned j = 0; j < width; ++j)
        if (s[j] != 0xFF) return false;
    return true;
}

bool Dict3Fields::slot_is_tombstone(std::uint64_t i) const noexcept {
    const std::uint8_t* s = p + slot_offset(i);
    if (width == 0 || s[0] != 0xFE) return false;
    for (unsigned j = 1; j < width; ++j)
        if (s[j] != 0xFF) return false;
    return true;
}

bool Dict3Fields::offset_fits_slot(std::uint64_t offset) const noexcept {
    if (width == 0) return false;
    if (width >= 8) return offset < UINT64_MAX - 1;
    return offset < (std::uint64_t{1} << (8 * width)) - 2;
}

std::uint64_t Dict3Fields::pair_size(std::uint64_t pair_offset) const {
    if (pair_offset < pairs || pair_offset >= total)
        panic(fmt::format("Dict3: a pair at offset {} lies outside the pair region [{}, {})", pair_offset, pairs, total));
    const std::uint64_t key_size = size_of_qelvalue_at_ptr(p + pair_offset);
    if (key_size >= total - pair_offset)
        panic(fmt::format("Dict3: the pair at offset {} runs past the total size {}", pair_offset, total));
    const std::uint64_t value_size = size_of_qelvalue_at_ptr(p + pair_offset + key_size);
    if (value_size > total - pair_offset - key_size)
        panic(fmt::format("Dict3: the pair at offset {} runs past the total size {}", pair_offset, total));
    return key_size + value_size;
}

// ---- lookup -------------------------------------------------------------------------------

std::uint64_t home_slot(const Any0_& key, std::uint64_t slots) {
    const Any0_ compacted = collections::compact(key);
    return dict3_hash_bytes(compacted.to_bytes()) & (slots - 1);
}

std::optional<KeyPlace> locate_key(const Dict3Fields& d, const Any0_& key) {
    const Any0_ compacted = collections::compact(key);
    const ValueBytes probe = compacted.to_bytes();
    if (d.width == 0) return std::nullopt;
    const std::uint64_t mask = d.slots - 1;
    const std::uint64_t region = d.total - d.pairs;
    std::uint64_t i = dict3_hash_bytes(probe) & mask;
    for (std::uint64_t tried = 0; tried < d.slots; ++tried, i = (i + 1) & mask) {
        if (d.slot_is_empty(i)) return std::nullopt;
        if (d.slot_is_tombstone(i)) continue;
        const std::uint64_t o = d.slot_value(i);
        if (o >= region)
            panic(fmt::format("Dict3: slot {} points at offset {}, past the end of the {}-byte pair region", i, o,
                              region));
        if (size_of_qelvalue_at_ptr(d.p + d.pairs + o) > region - o)
            panic(fmt::format("Dict3: the key that slot {} points at runs past the total size {}", i, d.total));
        const Any0_ stored = qel_value_from_pointer_no_copy(d.p + d.pairs + o);
        bool found = various::lookup_key_equal(stored, key);
        if (!found && is_contiguous_array(stored)) {
            const Any0_ stored_compacted = collections::compact(stored);
            const ValueBytes c = stored_compacted.to_bytes();
            found = c.size() == probe.size() && std::memcmp(c.data(), probe.data(), c.size()) == 0;
        }
        if (found) return KeyPlace{d.slot_offset(i), d.pairs + o};
    }
    return std::nullopt;
}

ErrorWithoutUID_ key_not_found(const Any0_& key) {
    return mem::build_error_without_uid("KeyNotFound", [&](mem::DictMut_ f) { return std::move(f).insert(std::string_view("key"), key); });
}

Any0_ dict3_locate_key(const Dict3_& d, const Any0_& key) {
    const auto place = locate_key(Dict3Fields::of(d), key);
    if (!place) return Any0_::from(key_not_found(key));
    const Array_ result = mem::ArrayMut(mem::Shelf::Default)
                              .append(uint64_value(place->slot_offset))
                              .append(uint64_value(place->pair_offset))
                              .freeze();
    return to_any0(result);
}

// ---- patches ------------------------------------------------------------------------------

std::vector<std::uint8_t> le_bytes(std::uint64_t v, unsigned width) {
    std::vector<std::uint8_t> out(width);
    for (unsigned i = 0; i < width && i < 8; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return out;
}

void append_space_block(std::vector<std::uint8_t>& out, std::uint64_t n) {
    if (n == 0) return;
    if (n == 1) {
        out.push_back(1);
    } else if (n <= 255) {
        out.push_back(2);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), n - 2, 0);
    } else {
        out.push_back(3);
        const auto len = le_bytes(n, 8);
        out.insert(out.end(), len.begin(), len.end());
        out.insert(out.end(), n - 9, 0);
    }
}

std::vector<std::uint8_t> space_block(std::uint64_t n) {
    std::vector<std::uint8_t> out;
    append_space_block(out, n);
    return out;
}

namespace {

// A byte string value in the short form under 256 bytes and the long form from 256 on.
Any0_ bytes_short_or_long(ValueBytes data) {
    if (data.size() < 256) return to_any0(union_types::to_Bytes(data));
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, std::uint8_t{22});
    bc = mem::write_raw(bc, std::uint64_t{data.size()});
    bc = mem::write_raw(bc, data);
    mem::finalize_allocation(bc);
    return qel_value_from_pointer_no_copy(reinterpret_cast<const std::uint8_t*>(bc.start));
}

}  // namespace

Any0_ mem_write(std::uint64_t offset, ValueBytes data, DataForm form) {
    const Any0_ bytes = form == DataForm::ShortOrLong ? bytes_short_or_long(data) : to_any0(union_types::to_Bytes(data));
    const Any0_ at = uint64_value(offset);
    return Any0_::from(mem::EntityMut("MemWrite", mem::Shelf::Default)
                           .add_field("offset", at)
                           .add_field("data", bytes)
                           .freeze());
}

Any0_ write_constant_zero(std::uint64_t offset, std::uint64_t length) {
    const Any0_ at = uint64_value(offset), len = uint64_value(length);
    const Any0_ zero = inline_number<std::uint8_t>(79, 0);
    return Any0_::from(mem::EntityMut("WriteConstant", mem::Shelf::Default)
                           .add_field("offset", at)
                           .add_field("length", len)
                           .add_field("val", zero)
                           .freeze());
}

Array_ planner_result(const Dict3Plan& plan) {
    auto patches = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& patch : plan.patches) patches = std::move(patches).append(patch);
    const Array_ patch_array = std::move(patches).freeze();
    return mem::ArrayMut(mem::Shelf::Default).append(to_any0(patch_array)).append(uint64_value(plan.growth)).freeze();
}

Dict3Plan unpack_planner_result(const Array_& result) {
    ArrayIterator it = result.into_iter();
    const auto patches = it.next();
    const auto growth = it.next();
    if (!patches || !growth || it.next() || growth->variant() != Any0Variant::UInt64)
        panic("internal error: entered unreachable code");
    const auto patch_array = patches->narrow<Array_>();
    if (!patch_array) panic("internal error: entered unreachable code");
    Dict3Plan plan;
    ArrayIterator each = patch_array->into_iter();
    while (auto p = each.next()) plan.patches.push_back(*p);
    std::memcpy(&plan.growth, growth->to_bytes().data() + 1, 8);
    return plan;
}

}  // namespace qel::qel_functions::dict3_changes
