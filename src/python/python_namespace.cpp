// The interpreter's side of the effects on the user's Python namespace and of Python expression
// evaluation (fx/sync_namespace, qel_functions/evaluation/evaluate_python_expression.hpp),
// installed when the extension loads. Each entry takes the interpreter lock itself: effects may
// run on composer threads that do not hold it.
#include <fmt/format.h>

#include <expected>
#include <string>
#include <string_view>

#include "fx/sync_namespace/sync_namespace.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "python/binding.hpp"
#include "python/conversion.hpp"
#include "python/gil.hpp"
#include "qel_functions/evaluation/evaluate_python_expression.hpp"
#include "union_types/type_string.hpp"

namespace qel::python {
namespace {

namespace lt = layout_types;
namespace sn = fx::sync_namespace;
namespace ev = qel_functions::evaluation;

using Failure = ev::PythonEvaluationFailure;

std::expected<PyRef, std::string> main_module_dict(const PyRef& main) {
    PyObject* dict = PyModule_GetDict(main.get());  // borrowed
    if (!dict) return std::unexpected(take_python_error_text());
    return PyRef::borrow(dict);
}

// The user's namespace: the interactive shell's user namespace when a shell runs, else the dict
// of `__main__`. Looked up on every use, so a shell started later is found.
std::expected<PyRef, std::string> active_python_globals() {
    PyRef main = PyRef::steal(PyImport_ImportModule("__main__"));
    if (!main) return std::unexpected(take_python_error_text());
    PyRef get_ipython = PyRef::steal(PyObject_GetAttrString(main.get(), "get_ipython"));
    if (!get_ipython) {
        PyErr_Clear();
        PyRef builtins = PyRef::steal(PyImport_ImportModule("builtins"));
        if (builtins) get_ipython = PyRef::steal(PyObject_GetAttrString(builtins.get(), "get_ipython"));
        if (!get_ipython) {
            PyErr_Clear();
            return main_module_dict(main);
        }
    }
    PyRef shell = PyRef::steal(PyObject_CallNoArgs(get_ipython.get()));
    if (!shell) return std::unexpected(take_python_error_text());
    if (shell.get() == Py_None) return main_module_dict(main);
    PyRef user_ns = PyRef::steal(PyObject_GetAttrString(shell.get(), "user_ns"));
    if (!user_ns) return std::unexpected(take_python_error_text());
    if (!PyDict_Check(user_ns.get())) {
        PyRef type_name = PyRef::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(user_ns.get())),
                                                              "__name__"));
        const char* name = type_name ? PyUnicode_AsUTF8AndSize(type_name.get(), nullptr) : nullptr;
        if (!name) PyErr_Clear();
        return std::unexpected(fmt::format("TypeError: '{}' object cannot be converted to 'PyDict'",
                                           name ? name : "<unknown>"));
    }
    return user_ns;
}

std::string resolve_failure(const std::string& text) {
    return "Failed to resolve active Python namespace: " + text;
}

std::optional<sn::NamespaceFailure> set_globals(const lt::Dict_& key_vals) {
    gil::Acquire lock;
    gil::Held held;
    auto globals = active_python_globals();
    if (!globals) return sn::NamespaceFailure{resolve_failure(globals.error()), std::nullopt};
    auto items = key_vals.items();
    while (auto pair = items.next()) {
        auto key = pair->first.narrow<lt::String_>();
        if (!key) continue;  // only texts name variables
        const std::string name(key->as_str());
        try {
            PyRef value = into_py(pair->second);
            PyRef py_name = PyRef::checked(PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size())));
            check_status(PyObject_SetItem(globals->get(), py_name.get(), value.get()));
        } catch (const PythonErrorSet&) {
            return sn::NamespaceFailure{
                fmt::format("Failed to set global variable '{}': {}", name, take_python_error_text()), name};
        }
    }
    return std::nullopt;
}

std::optional<sn::NamespaceFailure> remove_globals(const lt::Array_& keys) {
    gil::Acquire lock;
    gil::Held held;
    auto globals = active_python_globals();
    if (!globals) return sn::NamespaceFailure{resolve_failure(globals.error()), std::nullopt};
    auto it = keys.into_iter();
    while (auto element = it.next()) {
        auto key = element->narrow<lt::String_>();
        if (!key) continue;
        const std::string name(key->as_str());
        try {
            PyRef py_name = PyRef::checked(PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size())));
            if (PyObject_DelItem(globals->get(), py_name.get()) < 0) {
                if (!PyErr_ExceptionMatches(PyExc_KeyError)) throw PythonErrorSet{};
                PyErr_Clear();  // a variable that is not there is already removed
            }
        } catch (const PythonErrorSet&) {
            return sn::NamespaceFailure{
                fmt::format("Failed to remove global variable '{}': {}", name, take_python_error_text()), name};
        }
    }
    return std::nullopt;
}

// ---- Expressions ----------------------------------------------------------------------------

PyRef builtin(const char* name) {
    PyRef builtins = PyRef::checked(PyImport_ImportModule("builtins"));
    return PyRef::checked(PyObject_GetAttrString(builtins.get(), name));
}

PyRef text_object(std::string_view text) {
    return PyRef::checked(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}

void ensure_builtins(PyObject* globals) {
    if (PyDict_GetItemString(globals, "__builtins__")) return;
    check_status(PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins()));
}

// compile(source, "<string>", mode): source is a text or a syntax tree.
PyRef compile(PyObject* source, const char* mode) {
    PyRef compile_fn = builtin("compile");
    return PyRef::checked(PyObject_CallFunction(compile_fn.get(), "Oss", source, "<string>", mode));
}

PyRef run_code(const char* how, PyObject* code, PyObject* globals) {
    PyRef fn = builtin(how);
    return PyRef::checked(PyObject_CallFunctionObjArgs(fn.get(), code, globals, globals, nullptr));
}

ev::PythonEvaluation in_main(std::string_view text) {
    gil::Acquire lock;
    gil::Held held;
    PyRef result;
    try {
        PyRef main = PyRef::checked(PyImport_ImportModule("__main__"));
        PyObject* globals = PyModule_GetDict(main.get());  // borrowed
        if (!globals) throw PythonErrorSet{};
        ensure_builtins(globals);
        PyRef source = text_object(text);
        PyRef code = compile(source.get(), "eval");
        result = run_code("eval", code.get(), globals);
    } catch (const PythonErrorSet&) {
        return std::unexpected(Failure{Failure::Kind::Evaluation, take_python_error_text()});
    }
    auto value = py_to_qel_enum_detached(result.get());
    if (!value) return std::unexpected(Failure{Failure::Kind::Conversion, value.error()});
    return *value;
}

// The environment's String keys become the variables of a fresh namespace. The statements before
// a final expression run there first, so a text may prepare what its expression reads; the
// expression's value is the answer.
ev::PythonEvaluation in_env(std::string_view text, const lt::Dict_& env) {
    gil::Acquire lock;
    gil::Held held;
    try {
        PyRef globals = PyRef::checked(PyDict_New());
        auto items = env.items();
        while (auto pair = items.next()) {
            auto key = pair->first.narrow<lt::String_>();
            if (!key) raise(PyExc_ValueError, "All keys in 'env' passed to must be strings");
            PyRef value = into_py(pair->second);
            PyRef name = text_object(key->as_str());
            check_status(PyDict_SetItem(globals.get(), name.get(), value.get()));
        }
        ensure_builtins(globals.get());
        PyRef ast = PyRef::checked(PyImport_ImportModule("ast"));
        PyRef parse = PyRef::checked(PyObject_GetAttrString(ast.get(), "parse"));
        PyRef source = text_object(text);
        PyRef module = PyRef::checked(PyObject_CallFunctionObjArgs(parse.get(), source.get(), nullptr));
        PyRef body = PyRef::checked(PyObject_GetAttrString(module.get(), "body"));
        // An empty text has no last statement: the list's IndexError is the answer.
        PyRef last = PyRef::checked(PySequence_GetItem(body.get(), -1));
        PyRef expr_class = PyRef::checked(PyObject_GetAttrString(ast.get(), "Expr"));
        const int is_expression = PyObject_IsInstance(last.get(), expr_class.get());
        check_status(is_expression);
        PyRef result;
        if (is_expression) {
            const Py_ssize_t count = PySequence_Size(body.get());
            check_status(static_cast<int>(count < 0 ? -1 : 0));
            check_status(PySequence_DelItem(body.get(), count - 1));
            if (count > 1) {
                PyRef statements = compile(module.get(), "exec");
                PyRef done = run_code("exec", statements.get(), globals.get());
            }
            PyRef expression_class = PyRef::checked(PyObject_GetAttrString(ast.get(), "Expression"));
            PyRef node = PyRef::checked(PyObject_GetAttrString(last.get(), "value"));
            PyRef expression = PyRef::checked(PyObject_CallFunctionObjArgs(expression_class.get(), node.get(), nullptr));
            PyRef code = compile(expression.get(), "eval");
            result = run_code("eval", code.get(), globals.get());
        } else {
            // Not an expression: compiling the whole text as one gives the interpreter's own
            // syntax error.
            PyRef code = compile(source.get(), "eval");
            result = run_code("eval", code.get(), globals.get());
        }
        auto value = py_to_qel_enum_detached(result.get());
        if (!value) raise(PyExc_ValueError, value.error().c_str());
        return *value;
    } catch (const PythonErrorSet&) {
        return std::unexpected(Failure{Failure::Kind::Evaluation, take_python_error_text()});
    }
}

const bool g_hooks_installed = [] {
    sn::install_python_namespace_hooks({&set_globals, &remove_globals});
    ev::install_python_expression_hooks({&in_main, &in_env});
    return true;
}();

}  // namespace
}  // namespace qel::python
