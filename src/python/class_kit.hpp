#pragma once
// The class kit: every class of the module is made from one `ClassKit` with `PyType_FromSpec`
// (a heap type that Python code may subclass). A class's behaviour is given from its own file:
//
//     QEL_PY_CLASS(UInt32_, kit) {
//         kit.basic_size(sizeof(UInt32Object)).new_<&uint32_new>().repr<&uint32_repr>();
//     }
//
// The module entry creates the classes in their fixed order and hands each kit to the
// definition registered under its name; a class without one answers every construction with
// the panic "not yet implemented".
#include <Python.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "layout_types/catalogue_generated.hpp"
#include "python/binding.hpp"

namespace qel::python {

class ClassKit {
public:
    // `qualified_name` is "module.Class", for example "qel.UInt32_".
    explicit ClassKit(std::string qualified_name);

    const std::string& qualified_name() const noexcept { return qualified_name_; }

    // Size of an instance, the PyObject header included.
    ClassKit& basic_size(std::size_t bytes);
    // A final class named "builtins.<Name>": its `__module__` is "builtins" and defining a
    // subclass of it fails.
    ClassKit& final_builtin();
    ClassKit& doc(std::string text);
    // Any type slot (a `Py_tp_*`, `Py_nb_*`, `Py_mp_*` or `Py_sq_*` id); pass
    // `entry_pointer<&f>()` so that a panic inside `f` reaches Python as the panic exception.
    ClassKit& slot(int slot_id, void* function);

    // The slots later classes fill, each through its panic-catching trampoline.
    // new_: PyRef(PyTypeObject*, PyObject* args, PyObject* kwargs)
    template <auto F> ClassKit& new_() { return slot(Py_tp_new, entry_pointer<F>()); }
    // A class that Python code cannot construct: calling it raises TypeError "No constructor
    // defined for " and the class name.
    ClassKit& no_constructor();
    // repr, str: PyRef(PyObject*)
    template <auto F> ClassKit& repr() { return slot(Py_tp_repr, entry_pointer<F>()); }
    template <auto F> ClassKit& str() { return slot(Py_tp_str, entry_pointer<F>()); }
    // hash: Py_hash_t(PyObject*)
    template <auto F> ClassKit& hash() { return slot(Py_tp_hash, entry_pointer<F>()); }
    // richcompare: PyRef(PyObject*, PyObject*, int op); answer `not_implemented()` when unsupported
    template <auto F> ClassKit& richcompare() { return slot(Py_tp_richcompare, entry_pointer<F>()); }
    // call: PyRef(PyObject*, PyObject* args, PyObject* kwargs)
    template <auto F> ClassKit& call() { return slot(Py_tp_call, entry_pointer<F>()); }
    // getitem: PyRef(PyObject*, PyObject* key); length: Py_ssize_t(PyObject*);
    // contains: int(PyObject*, PyObject*)
    template <auto F> ClassKit& getitem() { return slot(Py_mp_subscript, entry_pointer<F>()); }
    template <auto F> ClassKit& length() { return slot(Py_mp_length, entry_pointer<F>()); }
    template <auto F> ClassKit& contains() { return slot(Py_sq_contains, entry_pointer<F>()); }
    // iter: PyRef(PyObject*); next: PyRef(PyObject*), an empty PyRef with no error set ends it
    template <auto F> ClassKit& iter() { return slot(Py_tp_iter, entry_pointer<F>()); }
    template <auto F> ClassKit& next() { return slot(Py_tp_iternext, entry_pointer<F>()); }
    // dealloc: void(PyObject*); it must end with `free_instance(self)`.
    template <auto F> ClassKit& dealloc() { return slot(Py_tp_dealloc, entry_pointer<F>()); }

    // Methods. F is PyRef(PyObject* self, PyObject* args, PyObject* kwargs) for a method taking
    // arguments (bind them with `bind_arguments`), or PyRef(PyObject* self, PyObject* unused) for
    // one without. `doc` begins with the text signature: "name($self, a, b)\n--\n\n...".
    template <auto F> ClassKit& method(const char* name, const char* doc) {
        return add_method(name, method_pointer<F>(), method_flags<F>(), doc);
    }
    // Static methods: the same shapes, with a null `self`.
    template <auto F> ClassKit& static_method(const char* name, const char* doc) {
        return add_method(name, method_pointer<F>(), method_flags<F>() | METH_STATIC, doc);
    }
    // Read-only properties: F is PyRef(PyObject* self).
    template <auto F> ClassKit& property(const char* name, const char* doc) {
        return add_property(name, &property_getter<F>, doc);
    }

    // Makes the type object. The kit's tables live as long as the process (as the type does).
    PyRef build();

private:
    template <auto F> static PyCFunction method_pointer() {
        return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&Entry<F>::call));
    }
    template <auto F> static int method_flags() {
        if constexpr (requires { F(nullptr, nullptr, nullptr); }) return METH_VARARGS | METH_KEYWORDS;
        else return METH_NOARGS;
    }
    template <auto F> static PyObject* property_getter(PyObject* self, void*) {
        return Entry<F>::call(self);
    }
    ClassKit& add_method(const char* name, PyCFunction function, int flags, const char* doc);
    ClassKit& add_property(const char* name, getter get, const char* doc);

    std::string qualified_name_;
    std::string doc_;
    std::size_t basic_size_ = 0;
    bool final_ = false;
    std::vector<PyType_Slot> slots_;
    std::vector<PyMethodDef> methods_;
    std::vector<PyGetSetDef> properties_;
};

// Frees an instance of a heap type and drops the instance's reference to its type.
void free_instance(PyObject* self) noexcept;

// The answer of behaviour that a later part of the system fills in.
[[noreturn]] void not_yet_implemented();

using ClassDefinition = void (*)(ClassKit&);

// Registers the definition of the module class `class_name` (run before the module entry).
struct ClassRegistrar {
    ClassRegistrar(const char* class_name, ClassDefinition definition) noexcept;
};

#define QEL_PY_CLASS(ClassName, kit)                                                         \
    static void qel_py_class_definition_##ClassName(::qel::python::ClassKit& kit);          \
    static const ::qel::python::ClassRegistrar qel_py_class_registrar_##ClassName(          \
        #ClassName, &qel_py_class_definition_##ClassName);                                  \
    static void qel_py_class_definition_##ClassName(::qel::python::ClassKit& kit)

// The module's classes in registration order: the value classes in handle-variant order, then
// the iterator classes.
inline constexpr std::size_t kIteratorClassCount = 6;
inline constexpr std::size_t kClassCount = layout_types::kLayoutCount + kIteratorClassCount;
std::string_view class_name(std::size_t index);

// The class's type object (borrowed, alive for the process), made on first request under the
// interpreter lock from its kit and registered definition. Throws `PythonErrorSet` when that
// fails.
PyTypeObject* class_type(std::size_t index);
PyTypeObject* class_type(std::string_view name);
inline PyTypeObject* value_class(layout_types::Any0Variant variant) {
    return class_type(static_cast<std::size_t>(variant));
}

// Whether the type is one of the value classes or derives from one (its instances are
// `ValueObject`s).
bool is_value_class(PyTypeObject* type) noexcept;

// Adds every class to `module` in order (attribute and `__all__`).
void register_classes(PyObject* module);

}  // namespace qel::python
