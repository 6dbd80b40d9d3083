// number_lines: a text with its line number in front of each line.
#include <string>
#include <string_view>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/printing/text_lines.hpp"
#include "various/memory/builders.hpp"

QEL_COMPILED_METHOD(number_lines, 08349cd69b4305a03587, 5c68350ecf6072d127fb, String_, (String_, s)) {
    const std::vector<std::string_view> lines = qel::qel_functions::printing::split_lines(s.as_str());
    const std::size_t width = std::to_string(lines.size()).size();
    namespace mem = qel::various::memory;
    mem::StringMut_ out = mem::StringMut(mem::Shelf::Default);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string number = std::to_string(i + 1);
        std::string prefix(width - number.size(), ' ');
        if (i) prefix.insert(prefix.begin(), '\n');
        prefix += number;
        prefix += " \xF0\x9F\x86\x94 ";
        out = std::move(out).push(prefix).push(lines[i]);
    }
    return std::move(out).freeze();
}
