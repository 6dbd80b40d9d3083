#include "layout_types/expression_nodes.hpp"

#include <fmt/format.h>

#include <atomic>
#include <cstring>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "various/memory/entity_builders.hpp"
#include "various/memory/writable.hpp"

namespace qel::layout_types::expression_nodes {

namespace mem = various::memory;

namespace {

constexpr std::array<std::string_view, kNodeCount> kNames = {
    "Variable", "Value", "Z",
    "Add", "Subtract", "Multiply", "Divide", "FloorDivide", "Modulo", "Power",
    "Pipe", "Ampersand", "Caret", "LeftShift", "RightShift", "At",
    "Equal", "NotEqual", "LessThan", "LessThanOrEqual", "GreaterThan", "GreaterThanOrEqual",
    "SquareBracket", "Dot", "UnaryPlus", "UnaryMinus", "UnaryTilde",
    "FunctionCall", "Call",
};

// A kept token: its five bytes in the low 40 bits and the presence bit on top, so that a reader
// sees either nothing or the whole token.
constexpr std::uint64_t kPresent = std::uint64_t{1} << 63;
std::array<std::atomic<std::uint64_t>, kNodeCount> g_kept{};

Token store_token(std::string_view name) {
    auto token = fx::type_store_manager::get_or_generate_encoding(name);
    if (!token) panic_unwrap_err(kit::debug_str(token.error()));
    Token out;
    std::memcpy(out.data(), token->data(), out.size());
    return out;
}

// The "Value" node around `v`, written on a nested cursor.
mem::WriteResult write_value_node(const Any0_& v, mem::BufferControl bc) {
    return mem::EntityMut(node_token(Node::Value), bc).add_field("value", v).finalize();
}

mem::WriteResult write_node(const Token& token, std::span<const Field> fields, mem::BufferControl bc) {
    auto b = mem::EntityMut(token, bc).change_type_to_entity_unidentified_fields();
    for (const Field& f : fields) {
        if (f.wrap_in_value_node) {
            const Any0_& v = f.value;
            b = std::move(b).add_field(f.key, [&v](mem::BufferControl n) { return write_value_node(v, n); });
        } else {
            b = std::move(b).add_field(f.key, f.value);
        }
    }
    return std::move(b).finalize();
}

// The width of the UTF-8 sequence that begins with `lead` (1 for anything that is no lead byte).
std::size_t sequence_width(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The character that straddles byte `index` of `text`, with its byte range.
[[noreturn]] void not_a_char_boundary(const std::string& text, std::size_t index) {
    std::size_t begin = index;
    while (begin > 0 && is_continuation(static_cast<unsigned char>(text[begin]))) --begin;
    const std::size_t end = begin + sequence_width(static_cast<unsigned char>(text[begin]));
    panic(fmt::format("byte index {} is not a char boundary; it is inside '{}' (bytes {}..{}) of `{}`", index,
                      text.substr(begin, end - begin), begin, end, text));
}

}  // namespace

std::string_view node_name(Node n) noexcept { return kNames[static_cast<std::size_t>(n)]; }

Token node_token(Node n) {
    std::atomic<std::uint64_t>& kept = g_kept[static_cast<std::size_t>(n)];
    std::uint64_t bits = kept.load(std::memory_order_acquire);
    Token out;
    if (!(bits & kPresent)) {
        out = store_token(node_name(n));
        bits = kPresent;
        for (std::size_t i = 0; i < out.size(); ++i) bits |= std::uint64_t{out[i]} << (8 * i);
        kept.store(bits, std::memory_order_release);
        return out;
    }
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return out;
}

Token token_of_name(std::string_view type_name) {
    for (std::size_t i = 0; i < kNodeCount; ++i)
        if (kNames[i] == type_name) return node_token(static_cast<Node>(i));
    return store_token(type_name);
}

const std::uint8_t* write_expression(std::uint8_t header, const Token& token, std::span<const Field> fields) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, header);
    mem::write_into(bc, [&](mem::BufferControl n) { return write_node(token, fields, n); });
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

const std::uint8_t* write_with_header(std::uint8_t header, const Any0_& root) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, header);
    mem::write_into(bc, root);
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

bool is_node(const Any0_& entity, Node n) {
    const Token t = node_token(n);
    return std::memcmp(entity.to_bytes().data() + 1, t.data(), t.size()) == 0;
}

std::optional<Any0_> field_of(const Any0_& entity, std::string_view key) {
    auto e = entity.to_Entity();
    if (!e) return std::nullopt;
    IteratorItemsDict1 items = entity_items(*e);
    while (auto pair = items.next()) {
        auto k = pair->first.narrow<String_>();
        if (k && k->as_str() == key) return pair->second;
    }
    return std::nullopt;
}

Any0_ root_at(const std::uint8_t* expression) {
    Any0_ root = qel_value_from_pointer_no_copy(expression + 1);
    if (!root.to_Entity()) panic_unwrap_none();
    return root;
}

std::string without_first_and_last_byte(const std::string& text) {
    const std::size_t n = text.size();
    if (n == 0) panic("byte index 1 is out of bounds of ``");
    if (n == 1) panic(fmt::format("begin <= end (1 <= 0) when slicing `{}`", text));
    if (is_continuation(static_cast<unsigned char>(text[1]))) not_a_char_boundary(text, 1);
    if (is_continuation(static_cast<unsigned char>(text[n - 1]))) not_a_char_boundary(text, n - 1);
    return text.substr(1, n - 2);
}

}  // namespace qel::layout_types::expression_nodes
