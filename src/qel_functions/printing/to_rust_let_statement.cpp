// to_rust_let_statement: one line of source that rebuilds a value from its encoded bytes. The
// value's layout is announced on standard output first, as ">Layout<".
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/types/primary_type.hpp"
#include "union_types/type_string.hpp"

namespace {

void write_all_to_stdout(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(1, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nowhere to announce it; the statement is still the result
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

QEL_COMPILED_METHOD(to_rust_let_statement, 4249d59a6d86b5586625, 4f1ccad9f128b97dd868, String_,
                    (Any0_, qel_expression), (String_, rs_var_name)) {
    using namespace qel::layout_types;
    const std::string type = to_any0(qel::qel_functions::types::layout_type(qel_expression)).repr();
    write_all_to_stdout(">" + type + "<\n");
    std::string list = "[";
    bool first = true;
    for (std::uint8_t byte : qel_expression.to_bytes()) {
        if (!first) list += ',';
        first = false;
        list += std::to_string(byte);
    }
    list += ']';
    std::string out = "let ";
    out += rs_var_name.as_str();
    out += ": " + type + "_ = unsafe{ " + type + "_::new_from_ptr_no_copy(" + list + ".as_ptr()) };";
    return qel::union_types::to_String(std::move(out));
}
