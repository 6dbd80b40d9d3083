#include "various/constructor_fields.hpp"

#include <cstring>
#include <string_view>

#include "layout_types/any1.hpp"
#include "layout_types/container_walkers.hpp"
#include "various/memory/builders.hpp"

namespace qel::various {
namespace {

using layout_types::Any0_;
using layout_types::Any1Variant;

bool dict_is_empty(const Any0_& value) {
    const auto dict = value.narrow<layout_types::Dict_>();
    if (dict->which() == layout_types::DictMember::Dict3) {
        // A Dict3 keeps its number of entries (48 bits at offset 10).
        std::uint64_t count = 0;
        std::memcpy(&count, dict->to_bytes().data() + 10, 6);
        return count == 0;
    }
    return !layout_types::dict_items(*dict).next().has_value();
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
    layout_types::IteratorItemsDict1 items = layout_types::dict_items(fields);
    while (auto item = items.next()) {
        const auto& [key, value] = *item;
        if (layout_types::to_Any1(key).variant() != Any1Variant::String)
            return std::unexpected(std::string("Field names must be strings"));
        const std::string_view name = key.narrow<layout_types::String_>()->as_str();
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
