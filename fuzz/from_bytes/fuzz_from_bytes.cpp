// Fuzz target of the entries that take bytes from outside: the check behind every class's
// `from_bytes` (for the layout the input names, and for a layout chosen apart from the input's
// header) and the layout decoder behind `bytes_to_qel_value_`. Whatever they accept is then
// printed, hashed, compared and iterated, as Python code would right after. A panic is an
// ordinary refusal; a read outside the value, a runaway allocation or a sanitizer report is a
// failure.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "checked_decoder/fuzz_shelf.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/checked_value.hpp"
#include "layout_types/hashing.hpp"
#include "layout_types/entity_store.hpp"
#include "layout_types/entity_table.hpp"
#include "layout_types/multi_index_table.hpp"
#include "qel_functions/collections/dict_shelf_copies.hpp"
#include "qel_functions/inspection/describe_layout.hpp"
#include "qel_functions/inspection/validate_layout.hpp"
#include "various/bytes_to_qel_value.hpp"
#include "various/equality.hpp"
#include "various/memory/allocator.hpp"
#include "various/memory/builders.hpp"

using namespace qel::layout_types;

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

std::uint8_t variant_named_by(ValueBytes b) {
    if (b.empty()) return 0;
    std::uint8_t v = kVariantOfHeader1[b[0]];
    if (v == 255 && b.size() > 1) v = variant_of_header2(b[0], b[1]);
    return v == 255 ? 0 : v;
}

// What Python does with an accepted object: repr, str, hash, ==, and iterating an array.
void use(const Any0_& v) {
    (void)pretty_print_form(v);
    (void)v.repr();
    (void)debug_form(v);
    (void)qel_hash(v);
    const ValueBytes bytes = v.to_bytes();
    auto again = checked_value_of_layout(static_cast<Any0Variant>(v.variant_number), bytes);
    require(again.has_value());
    // Equality pairs unordered members at a cost of up to n³ comparisons (a known cost, bounded
    // by callers), so only small values are compared here; a NaN inside makes a value unequal
    // to itself, so the answer is not checked.
    if (bytes.size() <= 512) (void)qel::various::semantic_equal(v, *again);
    require(qel_hash(v) == qel_hash(*again));
    if (auto array = v.narrow<Array_>()) {
        ArrayIterator it = array->into_iter();
        while (auto element = it.next()) (void)qel_hash(*element);
    }
    if (auto table = v.as<MultiIndexTable_>()) {
        // Every declared index looked up with the first row's cells, as far as there are any.
        const auto cells = mit_row_values(*table, 0).value_or(std::vector<Any0_>{});
        for (const IndexSpec& spec : mit_index_specs(*table)) {
            const std::size_t n = spec.selector.names.size();
            Any0_ key = cells.empty() ? v : cells[0];
            if (n > 1 && cells.size() >= n) key = to_any0(qel::various::memory::array_from_iter(std::span(cells.data(), n)));
            (void)mit_matching_row_ids_by_index(*table, spec.selector, key);
            (void)mit_row_id_by(*table, spec.selector, key);
        }
        (void)mit_row_dicts_by(*table, IndexSelector::single("missing"), v);
    }
    if (auto table = v.as<EntityTable_>()) {
        // Each row by position and by its local id, every declared index with the row's fields.
        namespace et = entity_table;
        (void)et::next_local_id(*table);
        (void)et::identities(*table);
        const std::uint64_t n = std::min<std::uint64_t>(et::entity_count(*table), 4);
        for (std::uint64_t p = 0; p < n; ++p) {
            (void)et::extracted_entity_at(*table, p);
            if (auto id = et::local_id_at(*table, p)) (void)et::get_local(*table, *id);
            auto fields = et::fields_at(*table, p);
            auto specs = et::declared_indexes(*table);
            if (!fields || !specs) continue;
            for (const et::EntityIndexSpec& spec : *specs) {
                std::vector<Any0_> cells;
                for (const std::string& name : spec.selector.names)
                    if (auto c = fields->get(std::string_view(name))) cells.push_back(*c);
                if (cells.size() != spec.selector.names.size()) continue;
                const Any0_ key = cells.size() == 1 ? cells[0] : to_any0(qel::various::memory::array_from_iter(cells));
                (void)et::entities_by(*table, spec.selector, key);
            }
        }
    }
    // The layout checks answer Nil or an error value; descriptions and the repack may stop.
    namespace ins = qel::qel_functions::inspection;
    auto checked = [](const Any0_& r) {
        require(r.variant() == Any0Variant::Nil || r.variant() == Any0Variant::ErrorWithoutUID);
    };
    if (auto d = v.as<Dict3_>()) {
        checked(ins::validate_dict3(*d));
        (void)qel::qel_functions::collections::copy_dict_to_shelf(*d);
        try { (void)ins::describe_dict3(*d); } catch (const qel::Panic&) {}
        try { (void)qel::qel_functions::collections::repack_dict3(*d); } catch (const qel::Panic&) {}
    }
    if (auto g = v.as<Graph2_>()) {
        checked(ins::validate_graph2(*g));
        try { (void)ins::describe_graph2(*g); } catch (const qel::Panic&) {}
    }
    if (auto a = v.as<Array1_>()) checked(ins::validate_array1(*a));
    if (auto a = v.as<Array2_>()) checked(ins::validate_array2(*a));
    if (auto s = v.as<Set1_>()) checked(ins::validate_set1(*s));
    if (auto s = v.as<Set2_>()) checked(ins::validate_set2(*s));
    if (auto d = v.as<Dict1_>()) checked(ins::validate_dict1(*d));
    if (auto d = v.as<Dict2_>()) checked(ins::validate_dict2(*d));
    if (auto store = v.as<EntityStore_>()) {
        if (auto entries = entity_store::entries(*store))
            for (const auto& [type, table] : *entries) (void)entity_store::table(*store, type);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint64_t frontier = qel::various::memory::get_shelf_allocator_frontier_this_thread();
    const ValueBytes input(data + 2, size - 2);
    try {
        std::expected<Any0_, std::string> accepted;
        switch (data[0] % 3) {
        case 0: accepted = qel::various::decode_qel_value_layout(input); break;
        case 1: accepted = checked_value_of_layout(static_cast<Any0Variant>(variant_named_by(input)), input); break;
        default: accepted = checked_value_of_layout(static_cast<Any0Variant>(data[1] % kLayoutCount), input); break;
        }
        if (accepted) use(*accepted);
    } catch (const qel::Panic&) {
    }
    fuzz_shelf_release();
    qel::various::memory::set_shelf_allocator_frontier_and_clear_this_thread(frontier);
    return 0;
}
