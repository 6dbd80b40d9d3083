#include "qel_functions/string_deltas/string_deltas.hpp"

#include <fmt/format.h>

#include <array>
#include <cstring>

#include "layout_types/array_iterators.hpp"
#include "layout_types/entity_fields.hpp"
#include "layout_types/entity_text_forms.hpp"
#include "layout_types/inline_number.hpp"
#include "union_types/type_bytes.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::qel_functions::string_deltas {

using namespace layout_types;
namespace mem = various::memory;

namespace {

// The three operation types have fixed tokens: compared and written without the type store.
constexpr mem::EntityToken kRetain{0x15, 0xc9, 0x7e, 0x22, 0xb7};
constexpr mem::EntityToken kDelete{0x51, 0xd4, 0xbc, 0xe5, 0x85};
constexpr mem::EntityToken kInsert{0x65, 0xdd, 0x61, 0x39, 0x80};

DeltaFailure fail(std::uint64_t index, std::string what) { return DeltaFailure{index, std::move(what)}; }

std::expected<std::uint64_t, DeltaFailure> read_byte_count(const std::optional<Dict_>& fields, bool retain,
                                                           std::uint64_t index, CountWording wording) {
    std::optional<Any0_> v;
    if (fields) v = fields->get(std::string_view("byte_count"));
    if (!v)
        return std::unexpected(fail(index, retain ? "string delta retain operation is missing required field 'byte_count'"
                                                  : "string delta delete operation is missing required field 'byte_count'"));
    const auto n = v->narrow<Int_>();
    if (!n) return std::unexpected(fail(index, "string delta field 'byte_count' must be an integer"));
    const auto count = n->to_u64();
    if (!count)
        return std::unexpected(fail(index, wording == CountWording::U64
                                               ? "string delta field 'byte_count' must be non-negative and representable as u64"
                                               : "string delta field 'byte_count' must be non-negative and representable as usize"));
    return *count;
}

// The encoding of a byte string written as it stands (the short-or-long form of the line diff).
auto raw_writer(const std::vector<std::uint8_t>& encoding) {
    return [&encoding](mem::BufferControl n) {
        n = mem::write_raw(n, std::span<const std::uint8_t>(encoding));
        return mem::WriteResult{n.current - n.start, n.total_data_shift, n.end};
    };
}

template <class Count>
Array_ write_ops(const std::vector<DeltaOp>& ops, bool short_or_long_data) {
    mem::ArrayMut_ array = mem::ArrayMut(mem::Shelf::Default);
    for (const DeltaOp& op : ops) {
        if (const auto* r = std::get_if<Retain>(&op)) {
            array = std::move(array).append([&](mem::BufferControl bc) {
                return mem::EntityMut(kRetain, bc).add_field("byte_count", static_cast<Count>(r->count)).finalize();
            });
        } else if (const auto* d = std::get_if<Delete>(&op)) {
            array = std::move(array).append([&](mem::BufferControl bc) {
                return mem::EntityMut(kDelete, bc).add_field("byte_count", static_cast<Count>(d->count)).finalize();
            });
        } else {
            const auto& data = std::get<Insert>(op).data;
            if (short_or_long_data) {
                const std::vector<std::uint8_t> encoding = union_types::encode_bytes_short_or_long(data);
                array = std::move(array).append([&](mem::BufferControl bc) {
                    return mem::EntityMut(kInsert, bc).add_field("data", raw_writer(encoding)).finalize();
                });
            } else {
                array = std::move(array).append([&](mem::BufferControl bc) {
                    return mem::EntityMut(kInsert, bc).add_field("data", mem::ByteSlice{data}).finalize();
                });
            }
        }
    }
    return std::move(array).freeze();
}

}  // namespace

std::expected<DeltaOp, DeltaFailure> read_operation(const Any0_& element, std::uint64_t index, CountWording wording) {
    const auto entity = element.to_Entity();
    if (!entity) return std::unexpected(fail(index, "every string delta operation must be an entity"));
    const EntityType_ type = entity->_entity_type();
    mem::EntityToken token;
    std::memcpy(token.data(), type.bytes.data() + 1, 5);
    const bool retain = token == kRetain;
    if (retain || token == kDelete) {
        auto count = read_byte_count(entity_fields(*entity), retain, index, wording);
        if (!count) return std::unexpected(std::move(count.error()));
        if (retain) return DeltaOp{Retain{*count}};
        return DeltaOp{Delete{*count}};
    }
    if (token == kInsert) {
        const auto fields = entity_fields(*entity);
        std::optional<Any0_> v;
        if (fields) v = fields->get(std::string_view("data"));
        if (!v) return std::unexpected(fail(index, "string delta insert operation is missing required field 'data'"));
        const auto bytes = v->narrow<Bytes_>();
        if (!bytes) return std::unexpected(fail(index, "string delta field 'data' must be Bytes"));
        const ValueBytes data = bytes->data_as_bytes();
        return DeltaOp{Insert{std::vector<std::uint8_t>(data.begin(), data.end())}};
    }
    return std::unexpected(fail(index, "unknown string delta operation type: " + entity_type_text(token.data())));
}

std::expected<void, DeltaFailure> push_operation(std::vector<DeltaOp>& ops, DeltaOp op, std::uint64_t index) {
    if (op_length(op) == 0) return {};
    DeltaOp* last = ops.empty() ? nullptr : &ops.back();
    if (last && last->index() == op.index()) {
        if (auto* r = std::get_if<Retain>(last)) {
            if (__builtin_add_overflow(r->count, std::get<Retain>(op).count, &r->count))
                return std::unexpected(fail(index, "adjacent retain byte counts overflow usize"));
        } else if (auto* d = std::get_if<Delete>(last)) {
            if (__builtin_add_overflow(d->count, std::get<Delete>(op).count, &d->count))
                return std::unexpected(fail(index, "adjacent delete byte counts overflow usize"));
        } else {
            auto& into = std::get<Insert>(*last).data;
            const auto& more = std::get<Insert>(op).data;
            into.insert(into.end(), more.begin(), more.end());
        }
        return {};
    }
    ops.push_back(std::move(op));
    return {};
}

std::expected<std::vector<DeltaOp>, DeltaFailure> parse_and_normalize(const Array_& delta) {
    std::vector<DeltaOp> ops;
    ArrayIterator it = delta.into_iter();
    std::uint64_t index = 0;
    while (auto element = it.next()) {
        auto op = read_operation(*element, index);
        if (!op) return std::unexpected(std::move(op.error()));
        if (auto pushed = push_operation(ops, std::move(*op), index); !pushed) return std::unexpected(std::move(pushed.error()));
        ++index;
    }
    return ops;
}

std::vector<DeltaOp> normalize(std::vector<DeltaOp> ops) {
    std::vector<DeltaOp> out;
    out.reserve(ops.size());
    for (DeltaOp& op : ops) (void)push_operation(out, std::move(op), 0);
    return out;
}

std::uint64_t op_length(const DeltaOp& op) noexcept {
    if (const auto* r = std::get_if<Retain>(&op)) return r->count;
    if (const auto* d = std::get_if<Delete>(&op)) return d->count;
    return std::get<Insert>(op).data.size();
}

ErrorWithoutUID_ invalid(std::uint64_t index, std::string_view what) {
    return mem::build_error_without_uid("ValueError", [&](mem::DictMut_ f) {
        return std::move(f).insert(std::string_view("operation_index"), index).insert(std::string_view("what"), what);
    });
}

Array_ build_delta(const std::vector<DeltaOp>& ops) { return write_ops<std::uint64_t>(ops, false); }

Array_ build_diff_delta(const std::vector<DeltaOp>& ops) { return write_ops<std::int64_t>(ops, true); }

std::uint64_t encoded_diff_delta_size(const std::vector<DeltaOp>& ops) {
    // A container's header is a code and a one-byte length up to 255 payload bytes, else a code
    // and eight length bytes; an entity is its header, its token and its fields dict.
    const auto container = [](std::uint64_t payload) { return payload + (payload <= 255 ? 2 : 9); };
    constexpr std::uint64_t kEntityHead = 1 + 5;
    constexpr std::uint64_t kCountField = (2 + 10) + (1 + 8);  // "byte_count", an Int64
    std::uint64_t payload = 0;
    for (const DeltaOp& op : ops) {
        if (const auto* ins = std::get_if<Insert>(&op)) {
            const std::uint64_t n = ins->data.size();
            const std::uint64_t data = n < 256 ? 2 + n : 9 + n;
            payload += kEntityHead + container((2 + 4) + data);
        } else {
            payload += kEntityHead + container(kCountField);
        }
    }
    return container(payload);
}

std::optional<std::string> utf8_error_text(std::span<const std::uint8_t> s) {
    const std::size_t n = s.size();
    std::size_t i = 0;
    const auto cont = [](std::uint8_t b) { return (b & 0xC0) == 0x80; };
    const auto invalid_len = [](std::size_t len, std::size_t at) {
        return fmt::format("invalid utf-8 sequence of {} bytes from index {}", len, at);
    };
    const auto incomplete = [](std::size_t at) { return fmt::format("incomplete utf-8 byte sequence from index {}", at); };
    while (i < n) {
        const std::uint8_t first = s[i];
        if (first < 0x80) {
            ++i;
            continue;
        }
        const std::size_t at = i;
        if (first >= 0xC2 && first <= 0xDF) {
            if (i + 1 >= n) return incomplete(at);
            if (!cont(s[i + 1])) return invalid_len(1, at);
            i += 2;
        } else if (first >= 0xE0 && first <= 0xEF) {
            if (i + 1 >= n) return incomplete(at);
            const std::uint8_t b1 = s[i + 1];
            const bool ok = (first == 0xE0 && b1 >= 0xA0 && b1 <= 0xBF) || (first >= 0xE1 && first <= 0xEC && cont(b1)) ||
                            (first == 0xED && b1 >= 0x80 && b1 <= 0x9F) || (first >= 0xEE && cont(b1));
            if (!ok) return invalid_len(1, at);
            if (i + 2 >= n) return incomplete(at);
            if (!cont(s[i + 2])) return invalid_len(2, at);
            i += 3;
        } else if (first >= 0xF0 && first <= 0xF4) {
            if (i + 1 >= n) return incomplete(at);
            const std::uint8_t b1 = s[i + 1];
            const bool ok = (first == 0xF0 && b1 >= 0x90 && b1 <= 0xBF) || (first >= 0xF1 && first <= 0xF3 && cont(b1)) ||
                            (first == 0xF4 && b1 >= 0x80 && b1 <= 0x8F);
            if (!ok) return invalid_len(1, at);
            if (i + 2 >= n) return incomplete(at);
            if (!cont(s[i + 2])) return invalid_len(2, at);
            if (i + 3 >= n) return incomplete(at);
            if (!cont(s[i + 3])) return invalid_len(3, at);
            i += 4;
        } else {
            return invalid_len(1, at);
        }
    }
    return std::nullopt;
}

}  // namespace qel::qel_functions::string_deltas
