// remove_lines: lines start_line to end_line (1-based, counted at every line feed, so a text
// ending in a line feed has an empty last line) removed with their line feeds.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "qel_functions/operation_arguments.hpp"

using namespace qel::layout_types;

namespace {

std::int64_t line_number(const Int_& n, const char* name) {
    try {
        return qel::qel_functions::signed_64(n);
    } catch (const qel::Panic&) {
        qel::panic(fmt::format("Failed to convert {} to integer", name));
    }
}

}  // namespace

QEL_COMPILED_METHOD(remove_lines, e3b0ec7a420cf5b24e76, 3185c625608c0040f88a, String_, (String_, s), (Int_, start_line),
                    (Int_, end_line)) {
    const std::int64_t start = line_number(start_line, "start_line");
    const std::int64_t end = line_number(end_line, "end_line");
    constexpr std::int64_t kMax = 2147483647;
    if (start < 1 || start > kMax)
        qel::panic(fmt::format("start_line must be a positive integer starting from 1, got: {}", start));
    if (end < 1 || end > kMax) qel::panic(fmt::format("end_line must be a positive integer starting from 1, got: {}", end));
    if (start > end)
        qel::panic(fmt::format("Invalid range: start_line ({}) cannot be greater than end_line ({})", start, end));
    const std::string_view text = s.as_str();
    // Where each line starts: line k at starts[k - 1].
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts.push_back(i + 1);
    const auto count = static_cast<std::int64_t>(starts.size());
    if (start > count) qel::panic(fmt::format("start_line ({}) is out of bounds. Text has only {} line(s)", start, count));
    if (end > count) qel::panic(fmt::format("end_line ({}) is out of bounds. Text has only {} line(s)", end, count));
    std::string out(text.substr(0, starts[static_cast<std::size_t>(start - 1)]));
    if (end < count) out.append(text.substr(starts[static_cast<std::size_t>(end)]));
    return String_::new_(out);
}
