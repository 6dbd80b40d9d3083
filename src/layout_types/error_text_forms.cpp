#include "layout_types/error_text_forms.hpp"

#include <fmt/format.h>

#include <vector>

#include "fx/type_store_manager/type_names.hpp"
#include "kit/panic.hpp"
#include "layout_types/container_text_forms.hpp"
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
    std::vector<TextItem> items = field_items(b.data() + (with_uid ? 17 : 7), depth);
    if (items.empty()) return {head + ")", false};
    if (with_uid) return lay_out_items(items, head + ", ", head + ",\n", ")", depth, force_multiline);
    return lay_out_items(items, head, head + "\n", ")", depth, force_multiline);
}

}  // namespace qel::layout_types
