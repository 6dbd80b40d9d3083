// drop_leading_blank_lines and drop_trailing_blank_lines: the blank lines (empty once white space
// is trimmed) at one end removed. The text is rebuilt from its lines, so every line end becomes a
// single "\n" and the result never ends with one.
#include <string>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/printing/text_lines.hpp"
#include "qel_functions/strings/white_space.hpp"

namespace strs = qel::qel_functions::strings;
using namespace qel::layout_types;

namespace {

String_ joined(const std::vector<std::string_view>& lines, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) out.push_back('\n');
        out.append(lines[i]);
    }
    return String_::new_(out);
}

}  // namespace

QEL_COMPILED_METHOD(drop_leading_blank_lines, f2bda40e2a5e265fa1c3, 2929c172f9434d43c35a, String_,
                    (String_, data_flow_arg)) {
    const std::vector<std::string_view> lines = qel::qel_functions::printing::split_lines(data_flow_arg.as_str());
    std::size_t first = 0;
    while (first < lines.size() && strs::is_blank(lines[first])) ++first;
    return joined(lines, first, lines.size());
}
QEL_COMPILED_METHOD(drop_trailing_blank_lines, 7c03d81316050be5caef, a37e67339f8ee13837ad, String_,
                    (String_, data_flow_arg)) {
    const std::vector<std::string_view> lines = qel::qel_functions::printing::split_lines(data_flow_arg.as_str());
    std::size_t end = lines.size();
    while (end > 0 && strs::is_blank(lines[end - 1])) --end;
    return joined(lines, 0, end);
}
