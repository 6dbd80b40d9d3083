#include "layout_types/graph2.hpp"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "kit/panic.hpp"
#include "layout_types/layout_handles_generated.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::layout_types {

namespace mem = various::memory;

std::string_view to_string(RelTypeEncoding e) noexcept {
    switch (e) {
    case RelTypeEncoding::UInt8: return "UInt8";
    case RelTypeEncoding::UInt16: return "UInt16";
    case RelTypeEncoding::UInt32: return "UInt32";
    }
    return "UInt32";
}

std::string_view to_string(RelListOffsetEncoding e) noexcept {
    static constexpr std::string_view kNames[] = {"UInt8", "UInt16", "UInt24", "UInt32", "UInt40", "UInt48",
                                                  "Int8",  "Int16",  "Int24",  "Int32",  "Int40",  "Int48"};
    return kNames[static_cast<std::size_t>(e) % 12];
}

DecodedRelListEncoding decode_from_byte(std::uint8_t byte) {
    if (byte >= 96) panic("Invalid offset encoding bits");
    // Bits 0..2 hold the count with bit 0 as its highest bit.
    const std::uint8_t count = static_cast<std::uint8_t>(((byte & 1) << 2) | (byte & 2) | ((byte >> 2) & 1));
    const std::uint8_t index = static_cast<std::uint8_t>((byte >> 4) + ((byte & 8) ? 6 : 0));
    return {count ? std::optional<std::uint8_t>(count) : std::nullopt, static_cast<RelListOffsetEncoding>(index)};
}

namespace {

Graph2BlockKind kind_of(std::uint8_t first) {
    switch (first) {
    case 1: case 2: case 3: return Graph2BlockKind::Space;
    case 33: case 35: return Graph2BlockKind::Entity;
    case 240: case 242: case 244: return Graph2BlockKind::InRels;
    case 241: case 243: case 245: return Graph2BlockKind::OutRels;
    case 246: case 247: case 248: return Graph2BlockKind::NextExtensionGroup;
    case 249: case 250: case 251: return Graph2BlockKind::Reference;
    case 252: return Graph2BlockKind::ExtensionGroup;
    default: return Graph2BlockKind::Value;
    }
}

std::uint64_t read_unsigned(const std::uint8_t* p, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v |= std::uint64_t{p[i]} << (8 * i);
    return v;
}

std::int64_t read_signed(const std::uint8_t* p, std::size_t width) {
    const std::uint64_t v = read_unsigned(p, width);
    const unsigned shift = static_cast<unsigned>(64 - 8 * width);
    return static_cast<std::int64_t>(v << shift) >> shift;
}

RelTypeEncoding rel_type_encoding_of(std::uint8_t first) {
    if (first <= 241) return RelTypeEncoding::UInt32;
    if (first <= 243) return RelTypeEncoding::UInt16;
    return RelTypeEncoding::UInt8;
}

std::size_t rel_type_width(RelTypeEncoding e) { return e == RelTypeEncoding::UInt8 ? 1 : e == RelTypeEncoding::UInt16 ? 2 : 4; }

// The entries of one relation-list column, widened to the element type the inspection shows.
template <class T>
std::vector<T> column(const std::uint8_t* p, std::uint64_t n, std::size_t width, bool is_signed) {
    std::vector<T> out;
    out.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i, p += width)
        out.push_back(is_signed ? static_cast<T>(read_signed(p, width)) : static_cast<T>(read_unsigned(p, width)));
    return out;
}

}  // namespace

Graph2Block to_graph2_block(ValueBytes graph, std::size_t offset) {
    if (offset >= graph.size())
        panic(fmt::format("Graph2 block at offset {} lies past the end of the value ({} bytes)", offset, graph.size()));
    const std::uint8_t first = graph[offset];
    if (first == 0) panic("internal error: entered unreachable code: 💥 we should never reach a block header with value 0");
    return Graph2Block(kind_of(first), graph, offset);
}

// `count` bytes starting `relative` bytes into the block; a block that would run past the value
// stops here, before anything is read.
const std::uint8_t* Graph2Block::at(std::size_t relative, std::size_t count) const {
    const std::size_t room = graph_.size() - offset_;
    if (relative > room || count > room - relative)
        panic(fmt::format("Graph2 block at offset {} runs past the end of the value ({} bytes)", offset_, graph_.size()));
    return graph_.data() + offset_ + relative;
}

struct Graph2Block::RelList {
    RelTypeEncoding rel_types;
    RelListOffsetEncoding offsets;
    std::uint64_t length;
    std::size_t entries_at;  // from the block's first byte
    std::uint64_t size;
};

Graph2Block::RelList Graph2Block::rel_list(bool for_inspection) const {
    const char* name = kind_ == Graph2BlockKind::OutRels ? "OutRelsBlock" : "InRelsBlock";
    const RelTypeEncoding rel_types = rel_type_encoding_of(*at(0, 1));
    const DecodedRelListEncoding decoded = decode_from_byte(*at(1, 1));
    std::uint64_t n = 0;
    std::size_t entries_at = 2;
    if (decoded.inline_count) {
        n = *decoded.inline_count;
    } else {
        at(2, 1);
        const ValueBytes rest = graph_.subspan(offset_ + 2);
        const auto length_size = checked_size_of_value(rest);
        std::optional<Int_> length;
        if (length_size) length = qel_value_from_pointer_no_copy(rest.data()).narrow<Int_>();
        if (!length) panic(fmt::format("invalid {} state: length must be a qel value int", name));
        const auto u = length->to_u64();
        if (!u)
            panic(fmt::format("invalid {} state: length must be convertible {}a u64", name,
                              for_inspection && kind_ == Graph2BlockKind::InRels ? "to " : ""));
        n = *u;
        entries_at += *length_size;
    }
    const std::uint64_t per_entry = rel_type_width(rel_types) + offset_width(decoded.offset_encoding);
    std::uint64_t body = 0, size = 0;
    if (__builtin_mul_overflow(n, per_entry, &body) || __builtin_add_overflow(body, std::uint64_t{entries_at}, &size) ||
        size > graph_.size() - offset_)
        panic(fmt::format("Graph2 block at offset {} runs past the end of the value ({} bytes)", offset_, graph_.size()));
    return {rel_types, decoded.offset_encoding, n, entries_at, size};
}

std::uint64_t Graph2Block::size() const {
    switch (kind_) {
    case Graph2BlockKind::ExtensionGroup: return 1;
    case Graph2BlockKind::NextExtensionGroup: {
        const std::uint8_t first = *at(0, 1);
        const std::uint64_t size = first == 246 ? 2 : first == 247 ? 3 : 7;
        at(0, size);
        return size;
    }
    case Graph2BlockKind::Entity:
    case Graph2BlockKind::Value: {
        const auto size = checked_size_of_value(graph_.subspan(offset_));
        if (!size) panic(fmt::format("Graph2 block at offset {}: {}", offset_, size.error()));
        return *size;
    }
    case Graph2BlockKind::InRels:
    case Graph2BlockKind::OutRels: return rel_list(false).size;
    case Graph2BlockKind::Space:
    case Graph2BlockKind::Reference: break;
    }
    panic("not yet implemented");
}

Any0_ Graph2Block::to_entity() const {
    switch (kind_) {
    case Graph2BlockKind::ExtensionGroup:
        return Any0_::from(mem::EntityMut("ExtensionGroup", mem::Shelf::Default).add_field("size", std::int32_t{1}).freeze());
    case Graph2BlockKind::NextExtensionGroup: {
        const std::uint8_t first = *at(0, 1);
        auto e = mem::EntityMut("NextExtensionGroup", mem::Shelf::Default);
        if (first == 246)
            return Any0_::from(std::move(e).add_field("offset_encoding", "UInt8").add_field("offset", *at(1, 1)).freeze());
        if (first == 247)
            return Any0_::from(std::move(e)
                                   .add_field("offset_encoding", "UInt16")
                                   .add_field("offset", static_cast<std::uint32_t>(read_unsigned(at(1, 2), 2)))
                                   .freeze());
        return Any0_::from(
            std::move(e).add_field("offset_encoding", "UInt48").add_field("offset", read_unsigned(at(1, 6), 6)).freeze());
    }
    case Graph2BlockKind::Entity:
    case Graph2BlockKind::Value: {
        // The value goes into the entity and on to printers and callers: every level of it must
        // lie inside the graph, not only its outer size.
        const ValueBytes rest = graph_.subspan(offset_);
        const auto size = checked_nested_sizes(rest);
        if (!size) panic(fmt::format("Graph2 block at offset {}: {}", offset_, size.error()));
        const Any0_ value = qel_value_from_pointer_no_copy(rest.data());
        const char* type = kind_ == Graph2BlockKind::Entity ? "EntityBlock" : "ValueBlock";
        return Any0_::from(mem::EntityMut(type, mem::Shelf::Default).add_field("value", value).freeze());
    }
    case Graph2BlockKind::InRels:
    case Graph2BlockKind::OutRels: {
        const RelList r = rel_list(true);
        const std::size_t a = rel_type_width(r.rel_types), w = offset_width(r.offsets);
        const std::uint8_t* types = at(r.entries_at, r.length * a);
        const std::uint8_t* offsets = at(r.entries_at + r.length * a, r.length * w);
        const bool out = kind_ == Graph2BlockKind::OutRels;
        auto fields = mem::EntityMut(out ? "OutRelsBlock" : "InRelsBlock", mem::Shelf::Default)
                          .add_field("length", r.length)
                          .add_field("rel_type_encoding", to_string(r.rel_types))
                          .add_field("offset_encoding", to_string(r.offsets));
        if (a == 1)
            fields = std::move(fields).add_field("rel_types", column<std::uint8_t>(types, r.length, 1, false));
        else
            fields = std::move(fields).add_field("rel_types", column<std::uint32_t>(types, r.length, a, false));
        const char* key = out ? "offsets" : "sources";
        const bool s = is_signed(r.offsets);
        if (w == 1 && !s) fields = std::move(fields).add_field(key, column<std::uint8_t>(offsets, r.length, w, s));
        else if (w == 1) fields = std::move(fields).add_field(key, column<std::int8_t>(offsets, r.length, w, s));
        else if (w <= 4 && !s) fields = std::move(fields).add_field(key, column<std::uint32_t>(offsets, r.length, w, s));
        else if (w <= 4) fields = std::move(fields).add_field(key, column<std::int32_t>(offsets, r.length, w, s));
        else if (!s) fields = std::move(fields).add_field(key, column<std::uint64_t>(offsets, r.length, w, s));
        else fields = std::move(fields).add_field(key, column<std::int64_t>(offsets, r.length, w, s));
        return Any0_::from(std::move(fields).freeze());
    }
    case Graph2BlockKind::Space:
    case Graph2BlockKind::Reference: break;
    }
    panic("not yet implemented");
}

}  // namespace qel::layout_types
