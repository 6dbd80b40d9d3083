#include "layout_types/container_text_forms.hpp"

#include <vector>

#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/element_adapters.hpp"

namespace qel::layout_types {

std::pair<std::string, bool> lay_out_items(const std::vector<TextItem>& items, std::string_view one_line_open,
                                           std::string_view multi_line_open, std::string_view close,
                                           std::size_t depth, bool force_multiline) {
    bool any_multiline = false;
    for (const auto& i : items) any_multiline |= i.multiline;
    if (!force_multiline && !any_multiline) {
        std::string line(one_line_open);
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (k) line += ", ";
            line += items[k].text;
        }
        line += close;
        if (line.size() <= 80) return {line, false};
    }
    const std::string inner(2 * (depth + 1), ' ');
    std::string out(multi_line_open);
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k) out += ",\n";
        out += inner + items[k].text;
    }
    out += '\n';
    out += std::string(2 * depth, ' ');
    out += close;
    return {out, true};
}

std::vector<TextItem> field_items(const std::uint8_t* dict, std::size_t depth) {
    return rendered_field_items(IteratorItemsDict1(dict_item_region_at(dict)), depth);
}

std::pair<std::string, bool> array_pretty_print(const Array_& array, std::size_t depth, bool force_multiline) {
    return lay_out_items(rendered_elements(array.into_iter(), depth), "[", "[\n", "]", depth, force_multiline);
}

std::pair<std::string, bool> dict_pretty_print(const Dict_& dict, std::size_t depth, bool force_multiline) {
    return lay_out_items(rendered_dict_entries(dict_items(dict), depth), "{", "{\n", "}", depth, force_multiline);
}

std::pair<std::string, bool> set_pretty_print(const Set_& set, std::size_t depth, bool force_multiline) {
    ValueBytes b = set.to_bytes();
    const std::size_t head = b[0] == 96 ? 2 : 9;
    std::vector<TextItem> items = rendered_elements(IteratorArray1(b.data() + head, b.data() + b.size()), depth);
    if (items.empty()) return {"set()", false};
    return lay_out_items(items, "{", "{\n", "}", depth, force_multiline);
}

}  // namespace qel::layout_types
