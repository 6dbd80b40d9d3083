// parse_names_comment_line_in_qel_function: the names of a "names:" comment line, a comma-separated
// list, possibly in brackets, whose names may stand in single quotes (then commas belong to them).
#include <string_view>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/strings/white_space.hpp"
#include "various/memory/builders.hpp"

namespace strs = qel::qel_functions::strings;
namespace mem = qel::various::memory;
using namespace qel::layout_types;

namespace {

// Pieces between commas outside single quotes, each trimmed; the text after the last separating
// comma is always a piece.
std::vector<std::string_view> split_outside_quotes(std::string_view s) {
    std::vector<std::string_view> pieces;
    bool quoted = false;
    std::size_t from = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\'') quoted = !quoted;
        else if (s[i] == ',' && !quoted) {
            pieces.push_back(strs::trim(s.substr(from, i - from)));
            from = i + 1;
        }
    }
    pieces.push_back(strs::trim(s.substr(from)));
    return pieces;
}

}  // namespace

QEL_COMPILED_METHOD(parse_names_comment_line_in_qel_function, ae7943f0852f5e0a8e32, c78c35271a80a69bad0a, Array_,
                    (String_, s)) {
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    std::string_view rest = strs::trim(s.as_str());
    if (!rest.starts_with("names:")) return std::move(builder).freeze();
    rest = strs::trim(rest.substr(6));
    if (rest.size() >= 2 && rest.front() == '[' && rest.back() == ']') rest = rest.substr(1, rest.size() - 2);
    for (std::string_view piece : split_outside_quotes(rest)) {
        piece = strs::trim(piece);
        while (!piece.empty() && piece.front() == '\'') piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == '\'') piece.remove_suffix(1);
        if (!piece.empty()) builder = std::move(builder).append(piece);
    }
    return std::move(builder).freeze();
}
