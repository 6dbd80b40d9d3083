#pragma once
// Argument extraction by name for functions that take positional and keyword arguments (the
// stable ABI has no fast-call convention). Every parameter is required; a missing, surplus or
// unknown argument is a TypeError raised before the function body runs. A conversion failure
// that is a TypeError is re-raised as "argument '<name>': <message>".
#include <Python.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "python/binding.hpp"

namespace qel::python {

// The bound arguments of one call, in parameter order (borrowed references).
class CallArguments {
public:
    CallArguments(std::span<const char* const> names, std::vector<PyObject*> values)
        : names_(names), values_(std::move(values)) {}

    std::size_t size() const noexcept { return values_.size(); }
    PyObject* operator[](std::size_t i) const noexcept { return values_[i]; }
    const char* name(std::size_t i) const noexcept { return names_[i]; }

    // Typed views of one argument; each failure names the parameter.
    std::string_view str(std::size_t i) const;
    std::string_view bytes(std::size_t i) const;
    std::int64_t i64(std::size_t i) const;
    std::int32_t i32(std::size_t i) const;
    // The argument itself when it is an instance of `type` (or a subclass).
    PyObject* instance(std::size_t i, PyTypeObject* type) const;

private:
    std::span<const char* const> names_;
    std::vector<PyObject*> values_;
};

// Binds `args` (a tuple) and `kwargs` (a dict or null) to `names`; throws `PythonErrorSet` with
// the interpreter's TypeError for a missing, surplus, duplicated or unknown argument.
CallArguments bind_arguments(const char* function_name, std::span<const char* const> names,
                             PyObject* args, PyObject* kwargs);

// With a Python error set: a TypeError becomes "argument '<name>': <message>" (the first error
// its cause); other errors stay. Always throws `PythonErrorSet`.
[[noreturn]] void raise_argument_error(const char* name);

// The short name of a class ("UInt32_").
std::string type_name(PyTypeObject* type);

// Conversions of one argument, named `name` in their errors.
std::string_view argument_str(PyObject* o, const char* name);
std::string_view argument_bytes(PyObject* o, const char* name);
std::int64_t argument_i64(PyObject* o, const char* name);
std::int32_t argument_i32(PyObject* o, const char* name);
PyObject* argument_instance(PyObject* o, PyTypeObject* type, const char* name);

}  // namespace qel::python
