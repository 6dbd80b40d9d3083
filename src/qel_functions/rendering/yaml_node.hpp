#pragma once
// YAML nodes and the writer of the metadata headers: block style, two spaces per level,
// collections inside sequences in the compact notation ("- - a", "- k: v"), and strings quoted
// wherever a reader would take the plain scalar for something else.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qel::qel_functions::rendering {

struct YamlNode;
struct YamlMapEntry;
struct YamlNull {};
struct YamlReal { std::string text; };  // written unchanged
using YamlSequence = std::vector<YamlNode>;
// Insertion order. An entry type of our own rather than std::pair: a pair may not be named over
// the node type before the node is complete.
using YamlMapping = std::vector<YamlMapEntry>;

struct YamlNode {
    std::variant<YamlNull, bool, std::int64_t, YamlReal, std::string, YamlSequence, YamlMapping> value;
};

struct YamlMapEntry {
    std::string key;
    YamlNode value;
};

// The text of a node, without a document start line and without a trailing line break.
std::string write_yaml(const YamlNode& node);

// Whether a string must be quoted to read back as the same string.
bool yaml_needs_quotes(std::string_view text);

}  // namespace qel::qel_functions::rendering
