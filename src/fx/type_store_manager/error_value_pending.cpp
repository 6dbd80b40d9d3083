#include "fx/type_store_manager/error_value_pending.hpp"

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"

namespace qel::fx::type_store_manager {

std::string ErrorValue::description() const {
    for (const auto& [k, v] : fields)
        if (k == "description") return v;
    return {};
}

std::string ErrorValue::printed() const {
    std::string out = "Error." + type_name + "({";
    bool first = true;
    for (const auto& [k, v] : fields) {
        if (!first) out += ", ";
        first = false;
        out += kit::debug_str(k) + ": " + kit::debug_str(v);
    }
    return out + "})";
}

ErrorValue make_error_value(std::string_view type_name, std::string description) {
    auto token = get_or_generate_encoding(type_name);
    if (!token) panic("ErrorType: Could not get or generate encoding in constructor");
    return ErrorValue{std::string(type_name), *token, {{"description", std::move(description)}}};
}

}  // namespace qel::fx::type_store_manager
