#pragma once
// Letter case and the naming styles of identifiers. The conversions walk grapheme clusters, so a
// letter and its combining marks move as one unit; the style tests of snake and kebab case are
// ASCII rules, the Pascal test is a Unicode one.
#include <string>
#include <string_view>

namespace qel::qel_functions::strings {

// Full Unicode case mappings (one character can become several: "ß" upper-cases to "SS");
// lower-casing applies the final-sigma rule.
std::string upper_case(std::string_view text);
std::string lower_case(std::string_view text);

std::string camel_case(std::string_view text);
std::string pascal_case(std::string_view text);
std::string snake_case(std::string_view text);
std::string kebab_case(std::string_view text);

bool is_pascal_case(std::string_view text);
bool is_kebab_case(std::string_view text) noexcept;

}  // namespace qel::qel_functions::strings
