// The interpreter's side of the comment-header check (qel_functions/strings/comment_header.hpp):
// the expression is read by Python's parser in `qel.header_arguments`, installed when the
// extension loads. Takes the interpreter lock itself, as the evaluation does.
#include <optional>
#include <string>
#include <string_view>

#include "python/binding.hpp"
#include "python/conversion.hpp"
#include "python/gil.hpp"
#include "qel_functions/strings/comment_header.hpp"

namespace qel::python {
namespace {

std::optional<std::string> header_expression_refusal(std::string_view expression) {
    gil::Acquire lock;
    gil::Held held;
    try {
        PyRef module = PyRef::checked(PyImport_ImportModule("qel.header_arguments"));
        PyRef check = PyRef::checked(PyObject_GetAttrString(module.get(), "refusal"));
        PyRef text = PyRef::checked(
            PyUnicode_FromStringAndSize(expression.data(), static_cast<Py_ssize_t>(expression.size())));
        PyRef why = PyRef::checked(PyObject_CallFunctionObjArgs(check.get(), text.get(), nullptr));
        if (why.get() == Py_None) return std::nullopt;
        Py_ssize_t size = 0;
        const char* utf8 = PyUnicode_AsUTF8AndSize(why.get(), &size);
        if (!utf8) throw PythonErrorSet{};
        return std::string(utf8, static_cast<std::size_t>(size));
    } catch (const PythonErrorSet&) {
        return take_python_error_text();
    }
}

const bool g_check_installed = [] {
    qel_functions::strings::install_header_expression_check(&header_expression_refusal);
    return true;
}();

}  // namespace
}  // namespace qel::python
