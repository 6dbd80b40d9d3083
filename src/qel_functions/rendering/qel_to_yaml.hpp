#pragma once
// Plain data (nil, booleans, integers, floats, strings, arrays and dicts keyed by strings) as YAML
// nodes; any other value is a failure text.
#include <expected>
#include <string>

#include "layout_types/any0.hpp"
#include "qel_functions/rendering/yaml_node.hpp"

namespace qel::qel_functions::rendering {

std::expected<YamlNode, std::string> qel_to_yaml(const layout_types::Any0_& value);

}  // namespace qel::qel_functions::rendering
