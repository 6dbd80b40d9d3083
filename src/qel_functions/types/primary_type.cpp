#include "qel_functions/types/primary_type.hpp"

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/header_codes.hpp"
#include "union_types/type_definitions.hpp"
#include "various/pending_services.hpp"

namespace qel::qel_functions::types {

using layout_types::Any0_;
using layout_types::Type_;
namespace ut = union_types;

namespace {

// A type kept in the handle itself (six bytes: header and token).
Type_ token_type(std::uint8_t header, const std::uint8_t* token) {
    std::uint8_t enc[6] = {header, token[0], token[1], token[2], token[3], token[4]};
    return *layout_types::qel_value_from_pointer(enc).to_Type();
}

// Named unions by one-byte header code; 0 = none.
const Type_* named_for_one_byte(std::uint8_t c) {
    switch (c) {
        case 9: case 10: case 11: case 12: case 13: case 14: case 79: return &ut::Int();
        case 40: case 41: return &ut::Array();
        case 96: case 97: return &ut::Set();
        case 36: case 37: return &ut::Dict();
        case 17: case 18: case 19: return &ut::QelString();
        case 20: case 21: case 22: return &ut::Bytes();
        case 56: return &ut::Graph();
        case 24: case 25: case 85: return &ut::QelOp();
        case 30: case 31: case 48: case 49: case 53: case 54: case 55: case 60: case 61: case 63: case 73:
        case 91: return &ut::Type();
        default: return nullptr;
    }
}

const Type_* named_for_two_byte(std::uint8_t f, std::uint8_t s) {
    switch (f) {
        case 42: return (s == 16 || s == 32 || s == 33) ? &ut::Array() : nullptr;
        case 82: return s == 3 ? &ut::Dict() : nullptr;
        case 83: return s == 2 ? &ut::Graph() : nullptr;
        case 71: return (s >= 4 && s <= 7) ? &ut::QelOp() : nullptr;
        case 89: return (s >= 1 && s <= 3) ? &ut::Entity() : nullptr;
        case 6: return s == 10 ? &ut::Type() : nullptr;
        case 47: return (s == 0 || s == 1) ? &ut::Type() : nullptr;
        case 66: return (s >= 1 && s <= 12) ? &ut::Type() : nullptr;
        case 70: return (s >= 1 && s <= 22) ? &ut::Type() : nullptr;
        default: return nullptr;
    }
}

Type_ primary_type_of(const Any0_& value);

// A graph reference: header, the graph's 32-byte hash, the block's u64 offset in its buffer. The
// block's first byte says whether it is an entity, a relation or a value node.
Type_ graph_reference_type(const std::uint8_t* ref) {
    std::span<const std::uint8_t, 32> hash(ref + 1, 32);
    const auto graph = various::load_graph(hash);
    if (!graph) panic_unwrap_none();
    const std::uint64_t offset = layout_types::read_le_u64(ref + 33);
    if (offset >= graph->buffer.size()) panic_unwrap_none();
    const std::uint8_t* block = graph->buffer.data() + offset;
    if ((block[0] == 110 || block[0] == 33) && offset + 6 <= graph->buffer.size()) return token_type(30, block + 1);
    if (block[0] == 120 && offset + 6 <= graph->buffer.size()) return token_type(31, block + 1);
    const auto view = various::semantic_view(*graph, offset);
    if (!view) panic_unwrap_none();
    return primary_type_of(*view);
}

bool one_byte_header(std::uint8_t b) { return layout_types::header_code_try_from(b).has_value(); }

Type_ primary_type_of(const Any0_& value) { return primary_type(value); }

}  // namespace

const std::uint8_t* entity_type_token(const Any0_& value) {
    const auto v = value.to_bytes();
    if (v.empty()) return nullptr;
    switch (v[0]) {
        case 32: case 33: case 34: case 35: case 44: case 45: case 46: return v.data() + 1;
        case 89: return (v.size() >= 7 && v[1] >= 1 && v[1] <= 3) ? v.data() + 2 : nullptr;
        default: return nullptr;
    }
}

Type_ layout_type(const Any0_& value) {
    const auto v = value.to_bytes();
    if (v.empty()) panic("not yet implemented: layout_type of an empty encoding");
    if (one_byte_header(v[0]))
        return *Any0_::from(layout_types::LayoutTypeHeader1Byte_::from_raw(47, 0, v[0])).to_Type();
    return *Any0_::from(layout_types::LayoutTypeHeader2Byte_::from_raw(47, 1, v[0], v[1])).to_Type();
}

Type_ primary_type(const Any0_& value) {
    const auto v = value.to_bytes();
    if (v.empty()) panic("not yet implemented: primary_type of an empty encoding");
    const std::uint8_t c = v[0];
    if (one_byte_header(c)) {
        if (const Type_* t = named_for_one_byte(c)) return *t;
        switch (c) {
            case 32: case 33: case 34: case 35: case 44: case 45: case 46: return token_type(30, v.data() + 1);
            case 50: return token_type(31, v.data() + 1);
            case 101: return graph_reference_type(v.data());
            default: return layout_type(value);
        }
    }
    if (const Type_* t = named_for_two_byte(c, v[1])) return *t;
    return layout_type(value);
}

}  // namespace qel::qel_functions::types

QEL_COMPILED_METHOD(primary_type, 0b0c438e88344020f481, e75116db4f5926a8a8a1, Type_, (Any0_, data_flow_arg)) {
    return qel::qel_functions::types::primary_type(data_flow_arg);
}

QEL_COMPILED_METHOD(layout_type, 86cb8e47b519d7554d7e, 211c0d0181878d684847, Type_, (Any0_, data_flow_arg)) {
    return qel::qel_functions::types::layout_type(data_flow_arg);
}
