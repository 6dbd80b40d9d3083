#include "various/constructor_fields.hpp"

#include <cstring>
#include <string_view>

#include "layout_types/any1.hpp"
#include "layout_types/array_iterators.hpp"
#include "various/memory/builders.hpp"

namespace qel::various {
namespace {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::Any1Variant;

std::uint64_t read_u64(const std::uint8_t* p) noexcept {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The item region of a dict in any of its forms.
struct ItemRegion {
    const std::uint8_t* begin;
    const std::uint8_t* end;
};

ItemRegion item_region(const Any0_& dict) {
    const std::uint8_t* p = *dict.ptr_to_data();
    switch (dict.variant()) {
    case Any0Variant::Dict1: return {p + 2, p + 2 + p[1]};
    case Any0Variant::Dict2: return {p + 9, p + 9 + read_u64(p + 1)};
    default: {  // Dict3: a hash index in front of the items, which run to the value's end
        const std::uint64_t total = read_u64(p + 2);
        const std::uint64_t index = static_cast<std::uint64_t>(p[17]) << p[16];
        return {p + 18 + index, p + total};
    }
    }
}

bool dict_is_empty(const Any0_& dict) {
    if (dict.variant() == Any0Variant::Dict3) {
        const std::uint8_t* p = *dict.ptr_to_data();
        std::uint64_t count = 0;
        std::memcpy(&count, p + 10, 6);
        return count == 0;
    }
    auto [cursor, end] = item_region(dict);
    return !layout_types::next_element(cursor, end).has_value();
}

// The text of a string value of any length form.
std::string_view string_text(const Any0_& s) {
    const std::uint8_t* p = *s.ptr_to_data();
    std::uint64_t n;
    std::size_t head;
    switch (s.variant()) {
    case Any0Variant::StringShort: n = p[1], head = 2; break;
    case Any0Variant::StringMedium: {
        std::uint16_t m;
        std::memcpy(&m, p + 1, 2);
        n = m, head = 3;
        break;
    }
    default: n = read_u64(p + 1), head = 9; break;
    }
    return {reinterpret_cast<const char*>(p + head), n};
}

std::size_t trailing_underscores(std::string_view name) noexcept {
    std::size_t n = 0;
    while (n < name.size() && name[name.size() - 1 - n] == '_') ++n;
    return n;
}

// The empty set that replaces an empty dict, written in place in the new dict.
const auto write_empty_set = [](memory::BufferControl bc) { return memory::SetMut(bc).finalize(); };

}  // namespace

std::expected<layout_types::Dict_, std::string> normalize_constructor_fields(const layout_types::Dict_& fields,
                                                                             bool allow_symbolic_values) {
    memory::DictMut_ out = memory::DictMut(memory::Shelf::Default);
    auto [cursor, end] = item_region(layout_types::to_any0(fields));
    while (auto key_at = layout_types::next_element(cursor, end)) {
        auto value_at = layout_types::next_element(cursor, end);
        if (!value_at) break;  // a key without a value: the dict ends there
        const Any0_ key = layout_types::qel_value_from_pointer_no_copy(*key_at);
        const Any0_ value = layout_types::qel_value_from_pointer_no_copy(*value_at);

        if (layout_types::kKindOfVariant[key.variant_number] != Any1Variant::String)
            return std::unexpected(std::string("Field names must be strings"));
        const std::string_view name = string_text(key);
        const std::size_t underscores = trailing_underscores(name);
        if (underscores >= 2)
            return std::unexpected("Invalid field name '" + std::string(name) +
                                   "': field names can have at most one trailing underscore");
        if (underscores == 1) {
            switch (layout_types::to_Any1(value).variant()) {
            case Any1Variant::Array:
            case Any1Variant::Set: break;
            case Any1Variant::SymbolicExpression:
                if (allow_symbolic_values) break;
                [[fallthrough]];
            default:
                return std::unexpected("Field '" + std::string(name) +
                                       "' ends with '_' but has invalid value type. Underscore-suffixed fields "
                                       "must be Arrays, Sets, or empty Dicts.");
            case Any1Variant::Dict:
                if (!dict_is_empty(value))
                    return std::unexpected("Field '" + std::string(name) +
                                           "' ends with '_' but has non-empty Dict value. Underscore-suffixed "
                                           "fields must be Arrays, Sets, or empty Dicts.");
                out = std::move(out).insert(key, write_empty_set);
                continue;
            }
        }
        out = std::move(out).insert(key, value);
    }
    return std::move(out).freeze();
}

}  // namespace qel::various
