#include "layout_types/error_text_forms.hpp"

#include <fmt/format.h>

#include <vector>

#include "fx/type_store_manager/type_names.hpp"
#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/uids.hpp"

namespace qel::layout_types {

std::string error_type_text(const std::uint8_t* token) {
    fx::type_store_manager::EntityTypeToken t;
    std::memcpy(t.data(), token, 5);
    auto name = fx::type_store_manager::entity_type_name_text(t);
    if (!name)
        panic(fmt::format("💥💥 EntityType not found in map: [{}, {}, {}, {}, {}] 💥💥", t[0], t[1], t[2], t[3], t[4]));
    return "Error." + *name;
}

std::pair<std::string, bool> error_pretty_print(const Error_& error, std::size_t depth, bool force_multiline) {
    ValueBytes b = error.to_bytes();
    const bool with_uid = error.which() == ErrorMember::ErrorWithUID;
    std::string head = error_type_text(b.data() + 2) + "(";
    if (with_uid) {
        PlatonicUID_ uid;
        std::memcpy(uid.bytes.data(), b.data() + 7, 10);
        head += "'" + uid.to_string() + "'";
    }
    struct Item {
        std::string text;
        bool multiline;
    };
    std::vector<Item> items;
    IteratorItemsDict1 it(dict_item_region_at(b.data() + (with_uid ? 17 : 7)));
    while (auto kv = it.next()) {
        auto [key, km] = kv->first.pretty_print(depth + 1, false);
        auto [value, vm] = kv->second.pretty_print(depth + 1, false);
        // The key's form without its quotes.
        std::string bare = key.size() >= 2 ? key.substr(1, key.size() - 2) : key;
        items.push_back({bare + "=" + value, km || vm});
    }
    if (items.empty()) return {head + ")", false};
    if (with_uid) head += ",";
    bool any_multiline = false;
    for (const auto& i : items) any_multiline |= i.multiline;
    if (!force_multiline && !any_multiline) {
        std::string line = head + (with_uid ? " " : "");
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (k) line += ", ";
            line += items[k].text;
        }
        line += ")";
        if (line.size() <= 80) return {line, false};
    }
    const std::string inner(2 * (depth + 1), ' ');
    std::string out = head + "\n";
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k) out += ",\n";
        out += inner + items[k].text;
    }
    out += "\n" + std::string(2 * depth, ' ') + ")";
    return {out, true};
}

}  // namespace qel::layout_types
