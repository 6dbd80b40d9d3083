#include "fx/type_store_manager/error_values.hpp"

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/error_text_forms.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::fx::type_store_manager {

namespace mem = various::memory;

ErrorWithoutUID_ make_error_value(std::string_view type_name, std::string_view description) {
    return mem::build_error_without_uid(type_name, "description", description);
}

std::string error_description(const ErrorWithoutUID_& error) {
    // Header (two bytes) and token (five), then the fields dict.
    layout_types::IteratorItemsDict1 items(layout_types::dict_item_region_at(error.to_bytes().data() + 7));
    while (auto kv = items.next()) {
        auto key = kv->first.narrow<layout_types::String_>();
        if (!key || key->as_str() != "description") continue;
        if (auto text = kv->second.narrow<layout_types::String_>()) return std::string(text->as_str());
        return {};
    }
    return {};
}

std::string error_value_text(const ErrorWithoutUID_& error) {
    auto as_error = layout_types::Any0_::from(error).narrow<layout_types::Error_>();
    return layout_types::error_pretty_print(*as_error, 0, false).first;
}

}  // namespace qel::fx::type_store_manager
