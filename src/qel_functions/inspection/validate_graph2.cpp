// The checks of a Graph2 value's header and of its two relation-type encoding tables. The header
// fields and the tables' extents are checked before anything is read through them: a graph from
// outside may claim any offsets and sizes, and nothing past its own size is read.
#include <fmt/format.h>

#include <string>

#include "layout_types/container_walkers.hpp"
#include "layout_types/header_codes.hpp"
#include "qel_functions/inspection/validate_layout.hpp"
#include "qel_functions/inspection/validation_support.hpp"
#include "qel_functions/sequences/nth.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::qel_functions::inspection {

using namespace layout_types;
using various::memory::build_error_without_uid;
using various::memory::DictMut_;

namespace {

Any0_ failed(std::string_view kind, const std::string& what) {
    return Any0_::from(build_error_without_uid(kind, "what", what));
}
Any0_ metadata(const std::string& what) { return failed("MetadataValidationFailed", what); }
Any0_ encodings(const std::string& what) { return failed("RelationEncodingsValidationFailed", what); }

// One entry of either table, its key read as [is_out_rel, et, third] and its value.
struct Entry {
    Bool_ is_out_rel;
    EntityType_ et;
    Any0_ third;
    Any0_ value;
};

std::optional<Entry> entry_of(const Any0_& key, const Any0_& value) {
    auto array = key.narrow<Array_>();
    if (!array || array->length() < 3) return std::nullopt;
    auto is_out_rel = sequences::nth(*array, 0).as<Bool_>();
    auto et = sequences::nth(*array, 1).as<EntityType_>();
    if (!is_out_rel || !et || is_out_rel->bytes[1] > 1) return std::nullopt;
    return Entry{*is_out_rel, *et, sequences::nth(*array, 2), value};
}

// An encoding as the unsigned 32-bit integer the tables compare; none for another kind of value
// or one outside that range.
std::optional<std::uint32_t> encoding_of(const Any0_& v) {
    auto n = v.to_Int();
    if (!n) return std::nullopt;
    const __int128 x = n->to_i128();
    if (x < 0 || x > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(x);
}

std::optional<String_> text_of(const Any0_& v) { return v.narrow<String_>(); }

std::string bool_text(const Bool_& b) { return b.bytes[1] ? "True" : "False"; }

Any0_ lookup_key(const Entry& e, const Any0_& third) {
    return to_any0(various::memory::ArrayMut(various::memory::Shelf::Default)
                       .append(Any0_::from(e.is_out_rel))
                       .append(Any0_::from(e.et))
                       .append(third)
                       .freeze());
}

// The embedded table at `offset` must be a Dict3 lying inside the graph and passing the hashed
// dict's own checks, or no lookup and no walk over it is safe.
std::optional<Any0_> table_refusal(const std::uint8_t* g, std::uint64_t size, std::uint64_t offset, std::string_view field) {
    if (size - offset < 18) return metadata(fmt::format("{} at offset {} does not fit in graph size ({})", field, offset, size));
    const std::uint8_t* t = g + offset;
    if (t[0] != 0x52 || t[1] != 3) return metadata(fmt::format("{} at offset {} is not a Dict3", field, offset));
    const std::uint64_t total = read_le_u64(t + 2);
    if (total > size - offset)
        return metadata(fmt::format("{} at offset {} with size {} extends beyond graph size ({})", field, offset, total, size));
    const Any0_ checked = validate_dict3(Dict3_::at(t));
    if (checked.variant() == Any0Variant::Nil) return std::nullopt;
    std::string what;
    if (auto e = checked.as<ErrorWithoutUID_>())
        if (auto w = e->get("what"))
            if (auto s = text_of(*w)) what = fmt::format(": {}", s->as_str());
    return metadata(fmt::format("{} at offset {} is not a valid Dict3{}", field, offset, what));
}

}  // namespace

Any0_ validate_graph2(const Graph2_& graph) {
    const std::uint8_t* g = graph.ptr();
    if (g[0] != 83 || g[1] != 2) return metadata(fmt::format("Invalid header code: ({}, {}), expected (83, 2)", g[0], g[1]));
    const std::uint64_t size = read_le_u48(g + 34);
    if (size < 64) return metadata(fmt::format("size ({}) is less than the 64-byte graph header", size));
    const std::uint64_t blocks = read_le_u48(g + 40), inv = read_le_u48(g + 46), entity_list = read_le_u48(g + 52),
                        hashmap = read_le_u48(g + 58);
    const std::pair<const char*, std::uint64_t> offsets[] = {{"blocks_start_offset", blocks},
                                                             {"relation_type_encodings_inv_offset", inv},
                                                             {"entity_list_offset", entity_list},
                                                             {"entity_hashmap_offset", hashmap}};
    for (const auto& [name, offset] : offsets)
        if (offset >= size) return metadata(fmt::format("{} ({}) exceeds graph size ({})", name, offset, size));
    if (!(64 < inv && inv < entity_list && entity_list < hashmap && hashmap < blocks))
        return metadata("Offset ordering is incorrect");
    if (auto refused = table_refusal(g, size, 64, "relation_type_encodings")) return *refused;
    if (auto refused = table_refusal(g, size, inv, "relation_type_encodings_inv")) return *refused;
    const Dict3_ forward = Dict3_::at(g + 64), inverse = Dict3_::at(g + inv);

    std::uint64_t index = 0;
    for (auto it = forward.items(); auto kv = it.next(); ++index) {
        auto e = entry_of(kv->first, kv->second);
        auto rel_type = e ? text_of(e->third) : std::nullopt;
        auto encoding = e ? encoding_of(e->value) : std::nullopt;
        if (!rel_type || !encoding)
            return encodings(fmt::format("Malformed entry {} in rt_encodings: expected [is_out_rel, et, rel_type] mapping to "
                                         "an encoding below 2^32", index));
        const std::uint32_t number = encoding.value_or(0);
        const std::uint8_t enc[5] = {13, static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                                     static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
        const Any0_ key = lookup_key(*e, qel_value_from_pointer_no_copy(enc));
        const std::string et = e->et.pretty_print().first;
        auto found = inverse.get(key);
        if (!found)
            return encodings(fmt::format("Missing inverse entry: key [is_out_rel={}, et={}, rel_type={}] maps to {} in "
                                         "rt_encodings, but no corresponding entry in rt_encodings_inv",
                                         bool_text(e->is_out_rel), et, rel_type->as_str(), number));
        if (auto s = text_of(*found); s && s->as_str() != rel_type->as_str())
            return encodings(fmt::format("Inconsistent relation type encodings: key [is_out_rel={}, et={}, rel_type={}] maps "
                                         "to {} in rt_encodings, but inverse key maps to {} in rt_encodings_inv",
                                         bool_text(e->is_out_rel), et, rel_type->as_str(), number, s->as_str()));
    }

    index = 0;
    for (auto it = inverse.items(); auto kv = it.next(); ++index) {
        auto e = entry_of(kv->first, kv->second);
        auto encoding = e ? encoding_of(e->third) : std::nullopt;
        auto rel_type = e ? text_of(e->value) : std::nullopt;
        if (!encoding || !rel_type)
            return encodings(fmt::format("Malformed entry {} in rt_encodings_inv: expected [is_out_rel, et, encoding] mapping "
                                         "to a relation type", index));
        const std::uint32_t stored = encoding.value_or(0);
        const Any0_ key = lookup_key(*e, e->value);
        const std::string et = e->et.pretty_print().first;
        auto found = forward.get(key);
        if (!found)
            return encodings(fmt::format("Missing original entry: inverse key [is_out_rel={}, et={}, encoding={}] maps to {} "
                                         "in rt_encodings_inv, but no corresponding entry in rt_encodings",
                                         bool_text(e->is_out_rel), et, stored, rel_type->as_str()));
        auto found_encoding = encoding_of(*found);
        if (!found_encoding || *found_encoding != stored) {
            const std::string shown = found_encoding ? std::to_string(*found_encoding) : found->to_Int() ? found->to_Int()->repr() : "?";
            return encodings(fmt::format("Inconsistent relation encodings: inverse key [is_out_rel={}, et={}, encoding={}] "
                                         "maps to {}, but original key maps to {} in rt_encodings",
                                         bool_text(e->is_out_rel), et, stored, rel_type->as_str(), shown));
        }
    }
    return nil_value();
}

}  // namespace qel::qel_functions::inspection
