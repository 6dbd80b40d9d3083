#include "qel_functions/strings/comment_header.hpp"

#include <atomic>
#include <string>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "qel_functions/evaluation/evaluate_python_expression.hpp"
#include "qel_functions/printing/text_lines.hpp"
#include "qel_functions/strings/white_space.hpp"
#include "qel_functions/strings/text_values.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::qel_functions::strings {

namespace {

namespace mem = various::memory;
using namespace layout_types;

std::atomic<HeaderExpressionCheck> g_check{nullptr};

bool is_comment_line(std::string_view line) {
    const std::string_view t = trim(line);
    return t.starts_with("#") || t.starts_with("//");
}

// The line without its comment marker and the white space after it; leading white space stays,
// trailing white space goes. Only one marker is removed ("## c" gives "# c").
std::string uncommented(std::string_view line) {
    const std::string_view rest = trim_start(line);
    const std::string_view indent = line.substr(0, line.size() - rest.size());
    const std::size_t marker = rest.starts_with("//") ? 2 : 1;
    std::string out(indent);
    out.append(trim_start(rest.substr(marker)));
    return std::string(trim_end(out));
}

Any0_ refused(std::string_view why, std::string_view expression) {
    return Any0_::from(mem::build_error_without_uid("PythonExpressionEvaluationError", [&](mem::DictMut_ d) {
        return std::move(d).insert(std::string_view("what"), why).insert(std::string_view("expression"), expression);
    }));
}

Any0_ unchanged(std::string_view text) {
    return to_any0(mem::ArrayMut(mem::Shelf::Default).append(mem::Nil{}).append(text).freeze());
}

}  // namespace

void install_header_expression_check(HeaderExpressionCheck check) noexcept {
    g_check.store(check, std::memory_order_release);
}

Any0_ split_comment_header(std::string_view text) {
    const std::vector<std::string_view> lines = printing::split_lines(text);
    std::size_t blank = 0;
    while (blank < lines.size() && !is_blank(lines[blank])) ++blank;
    if (blank == lines.size() || blank == 0) return unchanged(text);
    for (std::size_t i = 0; i < blank; ++i)
        if (!is_comment_line(lines[i])) return unchanged(text);

    std::string body;
    for (std::size_t i = blank + 1; i < lines.size(); ++i) {
        if (i > blank + 1) body.push_back('\n');
        body.append(lines[i]);
    }
    std::string expression = "dict(";
    for (std::size_t i = 0; i < blank; ++i) {
        if (i > 0) expression.push_back('\n');
        expression.append(uncommented(lines[i]));
    }
    expression.push_back(')');

    const HeaderExpressionCheck check = g_check.load(std::memory_order_acquire);
    if (!check) return refused("no Python interpreter is loaded", expression);
    if (auto why = check(expression)) return refused(*why, expression);

    static constexpr std::uint8_t kEntityTypeLayout = 30;
    const Any0_ entity_type = Any0_::from(LayoutTypeHeader1Byte_::from_raw(47, 0, kEntityTypeLayout));
    const Dict_ env = mem::DictMut(mem::Shelf::Default).insert(std::string_view("ET"), entity_type).freeze();
    const Any0_ evaluated = evaluation::evaluate_python_expression(expression, env);
    if (evaluated.narrow<Error_>()) return evaluated;
    const auto dict = evaluated.narrow<Dict_>();
    if (!dict) panic("internal error: entered unreachable code");
    return to_any0(mem::ArrayMut(mem::Shelf::Default).append(*dict).append(std::string_view(body)).freeze());
}

}  // namespace qel::qel_functions::strings

QEL_COMPILED_METHOD(split_comment_header, 9f0cc785ef9849a9b0a0, f100eb4b17706f3934ec, Any0_, (String_, text)) {
    return qel::qel_functions::strings::split_comment_header(text.as_str());
}
