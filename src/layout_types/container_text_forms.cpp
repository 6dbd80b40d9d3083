#include "layout_types/container_text_forms.hpp"

#include <vector>

#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"

namespace qel::layout_types {
namespace {

template <class Next>
std::vector<TextItem> render(Next&& next, std::size_t depth) {
    std::vector<TextItem> items;
    while (auto v = next()) {
        auto [text, multiline] = v->pretty_print(depth + 1, false);
        items.push_back({std::move(text), multiline});
    }
    return items;
}

}  // namespace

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
    std::vector<TextItem> items;
    IteratorItemsDict1 it(dict_item_region_at(dict));
    while (auto kv = it.next()) {
        auto [key, km] = kv->first.pretty_print(depth + 1, false);
        auto [value, vm] = kv->second.pretty_print(depth + 1, false);
        std::string bare = key.size() >= 2 ? key.substr(1, key.size() - 2) : key;
        items.push_back({bare + "=" + value, km || vm});
    }
    return items;
}

std::pair<std::string, bool> array_pretty_print(const Array_& array, std::size_t depth, bool force_multiline) {
    ArrayIterator it = array.into_iter();
    return lay_out_items(render([&] { return it.next(); }, depth), "[", "[\n", "]", depth, force_multiline);
}

std::pair<std::string, bool> dict_pretty_print(const Dict_& dict, std::size_t depth, bool force_multiline) {
    std::vector<TextItem> items;
    IteratorItemsDict1 it = dict_items(dict);
    while (auto kv = it.next()) {
        auto [k, km] = kv->first.pretty_print(depth + 1, false);
        auto [v, vm] = kv->second.pretty_print(depth + 1, false);
        items.push_back({k + ": " + v, km || vm});
    }
    return lay_out_items(items, "{", "{\n", "}", depth, force_multiline);
}

std::pair<std::string, bool> set_pretty_print(const Set_& set, std::size_t depth, bool force_multiline) {
    ValueBytes b = set.to_bytes();
    const std::size_t head = b[0] == 96 ? 2 : 9;
    IteratorArray1 it(b.data() + head, b.data() + b.size());
    std::vector<TextItem> items = render([&] { return it.next(); }, depth);
    if (items.empty()) return {"set()", false};
    return lay_out_items(items, "{", "{\n", "}", depth, force_multiline);
}

}  // namespace qel::layout_types
