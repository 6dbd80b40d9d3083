// Module functions over texts.
#include "python/conversion.hpp"
#include "python/functions.hpp"
#include "union_types/type_string.hpp"
#include "various/indented_string.hpp"

namespace qel::python {

QEL_PY_FUNCTION(parse_indented_string, "parse_indented_string", module, args) {
    std::string_view indented = args.str(0);
    std::optional<std::string_view> linebreak;
    if (args[1] != Py_None) {
        Py_ssize_t n = 0;
        const char* s = PyUnicode_Check(args[1]) ? PyUnicode_AsUTF8AndSize(args[1], &n) : nullptr;
        if (!s) {
            PyErr_Clear();
            raise_value_error("'linebreak' argument must be a string or None");
        }
        linebreak = std::string_view(s, static_cast<std::size_t>(n));
    }
    auto text = various::parse_indented_string(indented, linebreak);
    if (!text) raise_value_error(text.error());
    return into_py(layout_types::to_any0(layout_types::String_::new_(*text)));
}

}  // namespace qel::python
