// describe_layout and describe_graph_blocks: the stored bytes of a hashed dict, a Graph2 header or
// a Graph1 block run as ordinary values a person or a test can read. Every read is checked
// against the value's own size first: a malformed value stops the call with the reason, never
// with a read past its end.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/dict3.hpp"
#include "layout_types/graph1.hpp"
#include "layout_types/graph2.hpp"
#include "layout_types/header_codes.hpp"
#include "qel_functions/inspection/describe_layout.hpp"
#include "qel_functions/inspection/validation_support.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::qel_functions::inspection {

using namespace layout_types;
namespace mem = various::memory;

namespace {

struct Dict3Extent {
    std::uint64_t total;
    std::uint8_t bits;
    std::uint8_t width;
    std::uint64_t data;  // P
};

// The header fields of the hashed dict at `p`, which must lie inside the dict's own size.
Dict3Extent dict3_extent(const std::uint8_t* p) {
    const std::uint64_t total = read_le_u64(p + 2);
    if (total < 18) panic(fmt::format("Dict3 of {} bytes is shorter than its 18-byte header", total));
    const std::uint8_t bits = p[16], width = p[17];
    if (bits > kDict3MaxHashBits) panic(fmt::format("Dict3 has {} hash bits, more than {}", bits, kDict3MaxHashBits));
    // A slot value is an offset of at most eight bytes.
    if (width > kDict3MaxSlotWidth) panic(fmt::format("Dict3 slots of {} bytes are wider than {}", width, kDict3MaxSlotWidth));
    const std::uint64_t list = std::uint64_t{width} << bits;
    if (list > total - 18)
        panic(fmt::format("Dict3 lookup list of {} bytes runs past its size of {} bytes", list, total));
    return {total, bits, width, 18 + list};
}

// A field-less entity: header 35 and the type's token.
Any0_ plain_entity(std::string_view type) {
    const mem::EntityToken token = mem::entity_token_or_panic(type);
    std::uint8_t bytes[6] = {35};
    std::memcpy(bytes + 1, token.data(), 5);
    return qel_value_from_pointer(bytes);
}

mem::WriteResult lookup_list(mem::BufferControl bc, const std::uint8_t* p, const Dict3Extent& d, const Any0_& tombstone) {
    mem::ArrayMut_ a = mem::ArrayMut(bc);
    const std::uint64_t slots = std::uint64_t{1} << d.bits;
    for (std::uint64_t i = 0; i < slots; ++i) {
        const std::uint8_t* s = p + 18 + i * d.width;
        bool rest_ff = true;
        for (std::uint8_t j = 1; j < d.width; ++j) rest_ff = rest_ff && s[j] == 0xFF;
        if (d.width == 0 || (rest_ff && s[0] == 0xFF)) {
            a = std::move(a).append(mem::Nil{});
        } else if (rest_ff && s[0] == 0xFE) {
            a = std::move(a).append(tombstone);
        } else {
            std::uint64_t v = 0;
            std::memcpy(&v, s, d.width);
            a = std::move(a).append(v);
        }
    }
    return std::move(a).finalize();
}

mem::WriteResult pair_items(mem::BufferControl bc, const std::uint8_t* p, const Dict3Extent& d, const mem::EntityToken& space) {
    mem::ArrayMut_ a = mem::ArrayMut(bc);
    std::int32_t index = 0;
    for (std::uint64_t x = d.data; x < d.total;) {
        const std::uint8_t* at = p + x;
        const std::uint64_t left = d.total - x;
        if (is_filler(at[0])) {
            const std::uint64_t n = filler_length(at, left);
            if (at[0] == 2 && n < 2) panic(fmt::format("invalid SpaceU8 block size: {}", n));
            if (at[0] == 3 && n <= 8 && left >= 9) panic(fmt::format("invalid SpaceU64 block size: {}", n));
            if (n == 0 || n > left) panic(fmt::format("Dict3 space block at offset {} extends beyond its size of {} bytes", x, d.total));
            a = std::move(a).append([&](mem::BufferControl inner) {
                return mem::EntityMut(space, inner).add_field("size", n).finalize();
            });
            x += n;
            continue;
        }
        auto n = declared_size(at, left);
        if (!n) panic("💥 Unknown header code in size_of_qelvalue_at_ptr 💥");
        if (*n > left) panic(fmt::format("Dict3 item at offset {} extends beyond its size of {} bytes", x, d.total));
        const Any0_ item = qel_value_from_pointer_no_copy(at);
        a = std::move(a).append(std::tuple<std::int32_t, std::uint64_t, Any0_>{index++, x - d.data, item});
        x += *n;
    }
    return std::move(a).finalize();
}

// A copy of the hashed dict embedded at `offset` of a graph of `size` bytes.
Any0_ embedded_dict3(const std::uint8_t* g, std::uint64_t size, std::uint64_t offset, std::string_view field) {
    if (offset > size || size - offset < 18)
        panic(fmt::format("Graph2 {} at offset {} does not fit in the graph's {} bytes", field, offset, size));
    const std::uint8_t* t = g + offset;
    if (t[0] != 0x52 || t[1] != 3) panic(fmt::format("Graph2 {} at offset {} is not a Dict3", field, offset));
    if (read_le_u64(t + 2) > size - offset)
        panic(fmt::format("Graph2 {} at offset {} runs past the graph's {} bytes", field, offset, size));
    return Any0_::from(Dict3_::at(t));
}

}  // namespace

EntityUnidentifiedFields_ describe_dict3(const Dict3_& dict) {
    const std::uint8_t* p = dict.ptr();
    const Dict3Extent d = dict3_extent(p);
    const Any0_ tombstone = plain_entity("Tombstone");
    const mem::EntityToken space = mem::entity_token_or_panic("SpaceBlock");
    const std::array<std::int32_t, 2> header{82, 3};
    return mem::EntityMut("Dict3", mem::Shelf::Default)
        .add_field("header_code", header)
        .add_field("size", d.total)
        .add_field("num_keys_present", read_le_u48(p + 10))
        .add_field("num_hash_bits", d.bits)
        .add_field("lookup_list_pointer_size", std::uint64_t{d.width})
        .add_field("lookup_list", [&](mem::BufferControl bc) { return lookup_list(bc, p, d, tombstone); })
        .add_field("fields", [&](mem::BufferControl bc) { return pair_items(bc, p, d, space); })
        .freeze();
}

EntityUnidentifiedFields_ describe_graph2(const Graph2_& graph) {
    const std::uint8_t* g = graph.ptr();
    const std::uint64_t size = read_le_u48(g + kGraph2TotalSizeAt);
    if (size < 64) panic(fmt::format("Graph2 of {} bytes is shorter than its 64-byte header", size));
    const std::uint64_t blocks_at = read_le_u48(g + 40);
    if (blocks_at < 6 || blocks_at >= size)
        panic(fmt::format("Graph2 blocks_start_offset {} lies outside the graph's {} bytes", blocks_at, size));
    const std::uint64_t inv = read_le_u48(g + 46), list = read_le_u48(g + 52), hashmap = read_le_u48(g + 58);
    const Any0_ tables[4] = {embedded_dict3(g, size, 64, "relation_type_encodings"),
                             embedded_dict3(g, size, inv, "relation_type_encodings_inv"),
                             embedded_dict3(g, size, list, "entity_list"),
                             embedded_dict3(g, size, hashmap, "entity_hashmap")};

    // The block entities first: each is built on the shelf before the dict that holds them.
    std::vector<std::pair<std::array<std::uint64_t, 2>, Any0_>> blocks;
    const ValueBytes whole{g, static_cast<std::size_t>(size)};
    std::uint64_t o = 0;
    while (blocks_at + o < size && g[blocks_at + o] != 0) {
        const Graph2Block block = to_graph2_block(whole, blocks_at + o);
        const std::uint64_t n = block.size();
        if (n == 0 || n > size - blocks_at - o)
            panic(fmt::format("Graph2 block at offset {} runs past the graph's {} bytes", blocks_at + o, size));
        blocks.push_back({{o, n}, block.to_entity()});
        o += n;
    }
    const Any0_ stop = Any0_::from(mem::EntityMut("StopBlock", mem::Shelf::Default).add_field("size", std::int32_t{1}).freeze());
    mem::DictMut_ dict = mem::DictMut(mem::Shelf::Default);
    for (const auto& [key, entity] : blocks) dict = std::move(dict).insert(key, entity);
    const Dict_ block_dict = std::move(dict).insert(std::tuple<std::uint64_t, std::int32_t>{o, 1}, stop).freeze();

    std::array<std::uint8_t, 2> header{g[0], g[1]};
    std::array<std::uint8_t, 32> hash;
    std::memcpy(hash.data(), g + 2, 32);
    return mem::EntityMut("Graph2", mem::Shelf::Default)
        .add_field("header_code", header)
        .add_field("partial_hash", hash)
        .add_field("size", size)
        .add_field("blocks_start_offset", blocks_at)
        .add_field("relation_type_encodings_inv_offset", inv)
        .add_field("entity_list_offset", list)
        .add_field("entity_hashmap_offset", hashmap)
        .add_field("relation_type_encodings", tables[0])
        .add_field("relation_type_encodings_inv", tables[1])
        .add_field("entity_list", tables[2])
        .add_field("entity_hashmap", tables[3])
        .add_field("offset_to_graph_start", read_le_u48(g + blocks_at - 6))
        .add_field("blocks", to_any0(block_dict))
        .freeze();
}

Dict_ describe_graph1_blocks(const Graph1_& graph) {
    const std::uint8_t* g = graph.ptr();
    const std::uint64_t total = 9 + read_le_u64(g + 1);
    struct Listed {
        std::uint64_t offset;
        std::uint64_t size;
        std::string text;
    };
    std::vector<Listed> listed;
    for (std::uint64_t o = 41; o < total && g[o] != 0;) {
        const std::uint64_t n = block_size(g, o);
        if (n == 0 || n > total - o) panic(fmt::format("Graph1 block at offset {} runs past the graph's {} bytes", o, total));
        std::string text;
        if (g[o] == 33) {
            text = pretty_print(GRef{g, o}.to_GraphRef(), 0, false).first;
        } else {
            std::string bytes = "[";
            for (std::uint64_t i = 0; i < n; ++i) bytes += fmt::format("{}{}", i ? ", " : "", g[o + i]);
            bytes += "]";
            text = fmt::format("Block(graph_addr={}, offset={}, bytes={})", reinterpret_cast<std::uintptr_t>(g), o - 41, bytes);
        }
        listed.push_back({o, n, std::move(text)});
        o += n;
    }
    mem::DictMut_ dict = mem::DictMut(mem::Shelf::Default);
    for (const Listed& l : listed) {
        const bool node = g[l.offset] == 33;
        dict = std::move(dict).insert(static_cast<std::int64_t>(l.offset), [&](mem::BufferControl bc) {
            mem::DictMut_ entry = mem::DictMut(bc);
            if (node)
                return std::move(entry).insert("size", l.size).insert("type", "EntityNode").insert("val", l.text).finalize();
            return std::move(entry)
                .insert("size", static_cast<std::int64_t>(l.size))
                .insert("note", "todo")
                .insert("repr", l.text)
                .finalize();
        });
    }
    return std::move(dict).freeze();
}

}  // namespace qel::qel_functions::inspection

namespace ins = qel::qel_functions::inspection;

QEL_COMPILED_METHOD(describe_layout, 077c5e69a3ca0741abc3, c03f52b50b84cc1545e5, EntityUnidentifiedFields_, (Dict3_, d)) {
    return ins::describe_dict3(d);
}
QEL_COMPILED_METHOD(describe_layout, 077c5e69a3ca0741abc3, df9c7937a21a9644152d, EntityUnidentifiedFields_, (Graph2_, g)) {
    return ins::describe_graph2(g);
}
QEL_COMPILED_METHOD(describe_graph_blocks, 88527fc3578908307c05, fc08b7743b6154b37d14, Dict_, (Graph_, data_flow_arg)) {
    using namespace qel::layout_types;
    const Any0_ g = to_any0(data_flow_arg);
    if (auto g1 = g.as<Graph1_>()) return ins::describe_graph1_blocks(*g1);
    qel::panic("not yet implemented: Graph2_::all_blocks");
}
