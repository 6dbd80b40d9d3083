// pretty_print_value: the indented, human-readable text of any value.
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "union_types/type_string.hpp"

namespace {

qel::layout_types::String_ pretty(const qel::layout_types::Any0_& data, std::int64_t indent, bool multiline) {
    // A negative indent would be read as an indentation of billions of levels.
    if (indent < 0) qel::panic("pretty_print_value: indent must not be negative, got " + std::to_string(indent));
    return qel::union_types::to_String(data.pretty_print(static_cast<std::size_t>(indent), multiline).first);
}

}  // namespace

QEL_COMPILED_METHOD(pretty_print_value, 02abe8c302697fcba8b3, 130f952b36c3d5e34a55, String_, (Any0_, data),
                    (Int_, indent), (Bool_, force_multiline)) {
    const auto i = indent.to_i64();
    if (!i) qel::panic("pretty_print_value: indent must fit a signed 64-bit integer");
    return pretty(data, *i, force_multiline.to_native());
}

QEL_COMPILED_METHOD(pretty_print_value, 02abe8c302697fcba8b3, 1bcc74fb696df9a7a346, String_, (Any0_, data),
                    (Bool_, force_multiline)) {
    return pretty(data, 2, force_multiline.to_native());
}
