// A test-only extension that drives the binding layer from Python: argument binding, the lock
// hold count and its release guard, references dropped on other threads, the class kit's
// slots and the type-value registration rules; and operations without a Python surface yet.
#include <Python.h>

#include <fmt/format.h>

#include <cstdint>
#include <thread>

#include "kit/panic.hpp"
#include "python/arguments.hpp"
#include "python/binding.hpp"
#include "python/class_kit.hpp"
#include "python/classes/field_slices.hpp"
#include "python/conversion.hpp"
#include "qel_functions/fourier/fft.hpp"
#include "python/functions.hpp"
#include "python/gil.hpp"
#include "python/module_surface.hpp"
#include "python/python_method.hpp"
#include "python/type_values.hpp"
#include "various/bytes_to_qel_value.hpp"

namespace qel::python::probe {
namespace {

PyRef from_i64(std::int64_t v) { return PyRef::checked(PyLong_FromLongLong(v)); }

constexpr const char* kAB[] = {"a", "b"};
PyRef bind(PyObject*, PyObject* args, PyObject* kwargs) {
    const CallArguments bound = bind_arguments("bind", kAB, args, kwargs);
    return PyRef::checked(PyTuple_Pack(2, bound[0], bound[1]));
}

constexpr const char* kText[] = {"text"};
PyRef as_str(PyObject*, PyObject* args, PyObject* kwargs) {
    const std::string_view text = bind_arguments("as_str", kText, args, kwargs).str(0);
    return PyRef::checked(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}

constexpr const char* kN[] = {"n"};
PyRef as_i32(PyObject*, PyObject* args, PyObject* kwargs) {
    return from_i64(bind_arguments("as_i32", kN, args, kwargs).i32(0));
}

PyRef hold_count(PyObject*, PyObject*) { return from_i64(gil::hold_count()); }

PyRef release_then_panic(PyObject*, PyObject*) {
    gil::Release released;
    qel::panic(fmt::format("holds inside the release: {}", gil::hold_count()));
}

PyRef throw_std_exception(PyObject*, PyObject*) { throw std::runtime_error("plain C++ failure"); }

// Pops the last item of a list and drops it on a thread of our own that does not hold the lock.
constexpr const char* kList[] = {"items"};
PyRef drop_last_on_other_thread(PyObject*, PyObject* args, PyObject* kwargs) {
    PyObject* items = bind_arguments("drop_last_on_other_thread", kList, args, kwargs)[0];
    PyRef item = PyRef::checked(PyObject_CallMethod(items, "pop", nullptr));
    int holds_seen = -1;
    {
        gil::Release released;
        std::thread dropper([&holds_seen, owned = std::move(item)]() mutable {
            holds_seen = gil::hold_count();
            owned = PyRef();
        });
        dropper.join();
    }
    return from_i64(holds_seen);
}

// A small class made with the kit, exercising each slot it offers.
struct Thing {
    PyObject_HEAD
    std::int64_t value;
    std::int64_t cursor;
};

Thing* as_thing(PyObject* o) { return reinterpret_cast<Thing*>(o); }
PyTypeObject* g_thing = nullptr;

PyRef make_thing(PyTypeObject* type, std::int64_t value) {
    auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
    PyRef self = PyRef::checked(alloc(type, 0));
    as_thing(self.get())->value = value;
    as_thing(self.get())->cursor = value;
    return self;
}

constexpr const char* kValue[] = {"value"};
PyRef thing_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    const CallArguments bound = bind_arguments("Thing", kValue, args, kwargs);
    const std::int64_t value = bound.i64(0);
    if (value == 13) qel::panic("unlucky Thing");
    return make_thing(type, value);
}
PyRef thing_repr(PyObject* self) { return PyRef::checked(PyUnicode_FromString(fmt::format("Thing({})", as_thing(self)->value).c_str())); }
Py_hash_t thing_hash(PyObject* self) {
    if (as_thing(self)->value == 7) qel::panic("no hash for seven");
    return static_cast<Py_hash_t>(as_thing(self)->value);
}
PyRef thing_richcompare(PyObject* a, PyObject* b, int op) {
    const int is = PyObject_IsInstance(b, reinterpret_cast<PyObject*>(g_thing));
    if (is < 0) throw PythonErrorSet{};
    if (!is || (op != Py_EQ && op != Py_LT)) return not_implemented();
    const bool r = op == Py_EQ ? as_thing(a)->value == as_thing(b)->value : as_thing(a)->value < as_thing(b)->value;
    return PyRef::borrow(r ? Py_True : Py_False);
}
constexpr const char* kFactor[] = {"factor"};
PyRef thing_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    return from_i64(as_thing(self)->value * bind_arguments("Thing.__call__", kFactor, args, kwargs).i64(0));
}
PyRef thing_getitem(PyObject* self, PyObject* key) { return from_i64(as_thing(self)->value + argument_i64(key, "key")); }
Py_ssize_t thing_length(PyObject* self) { return static_cast<Py_ssize_t>(as_thing(self)->value); }
int thing_contains(PyObject* self, PyObject* item) {
    const std::int64_t v = argument_i64(item, "item");
    return v >= 0 && v < as_thing(self)->value;
}
PyRef thing_iter(PyObject* self) {
    as_thing(self)->cursor = as_thing(self)->value;
    return PyRef::borrow(self);
}
PyRef thing_next(PyObject* self) {
    if (as_thing(self)->cursor <= 0) return {};
    return from_i64(--as_thing(self)->cursor);
}
constexpr const char* kOther[] = {"other"};
PyRef thing_add(PyObject* self, PyObject* args, PyObject* kwargs) {
    return from_i64(as_thing(self)->value + bind_arguments("add", kOther, args, kwargs).i64(0));
}
PyRef thing_twice(PyObject* self, PyObject*) { return from_i64(2 * as_thing(self)->value); }
PyRef thing_make(PyObject*, PyObject* args, PyObject* kwargs) {
    return make_thing(g_thing, bind_arguments("make", kValue, args, kwargs).i64(0));
}
PyRef thing_boom(PyObject*, PyObject*) { qel::panic("💥 boom 💥"); }
PyRef thing_value(PyObject* self) { return from_i64(as_thing(self)->value); }

PyRef thing_class(PyObject*, PyObject*) {
    if (g_thing) return PyRef::borrow(reinterpret_cast<PyObject*>(g_thing));
    ClassKit kit("_qel_binding_probe.Thing");
    kit.basic_size(sizeof(Thing))
        .doc("Thing(value)\n--\n\nA probe class.")
        .new_<&thing_new>()
        .repr<&thing_repr>()
        .hash<&thing_hash>()
        .richcompare<&thing_richcompare>()
        .call<&thing_call>()
        .getitem<&thing_getitem>()
        .length<&thing_length>()
        .contains<&thing_contains>()
        .iter<&thing_iter>()
        .next<&thing_next>()
        .method<&thing_add>("add", "add($self, other)\n--\n\n")
        .method<&thing_twice>("twice", "twice($self)\n--\n\n")
        .method<&thing_boom>("boom", "boom($self)\n--\n\n")
        .static_method<&thing_make>("make", "make(value)\n--\n\n")
        .property<&thing_value>("value", "The value.");
    PyRef type = kit.build();
    g_thing = reinterpret_cast<PyTypeObject*>(PyRef(type).release());
    return type;
}

PyRef broken_class(PyObject*, PyObject*) {
    ClassKit kit("_qel_binding_probe.Broken");
    kit.slot(9999, reinterpret_cast<void*>(&thing_boom));  // no such slot: the type is refused
    return kit.build();
}

// Type-value registrations: the first fails after one value, the second succeeds, the third
// fails at once; a failure drops only the rest of its own registration.
bool first_registration(PyObject* m) {
    if (!add_type_value(m, "A1", Py_None)) return false;
    PyErr_SetString(PyExc_RuntimeError, "the second value could not be made");
    return false;
}
bool second_registration(PyObject* m) { return add_type_value(m, "B1", Py_None) && add_type_value(m, "B2", Py_None); }
bool third_registration(PyObject*) {
    PyErr_SetString(PyExc_RuntimeError, "nothing to add");
    return false;
}
bool panicking_registration(PyObject*) { qel::panic("registration panicked"); }

constexpr const char* kModule[] = {"module"};
PyRef run_registrations(PyObject*, PyObject* args, PyObject* kwargs) {
    PyObject* target = bind_arguments("run_registrations", kModule, args, kwargs)[0];
    run_type_value_registrations(target, {first_registration, second_registration, third_registration});
    return none();
}
PyRef run_panicking_registration(PyObject*, PyObject* args, PyObject* kwargs) {
    PyObject* target = bind_arguments("run_panicking_registration", kModule, args, kwargs)[0];
    run_type_value_registrations(target, {second_registration, panicking_registration});
    return none();
}

// The module entry's registration steps, given a target that refuses attributes.
constexpr const char* kTarget[] = {"target"};
PyRef register_classes_into(PyObject*, PyObject* args, PyObject* kwargs) {
    register_classes(bind_arguments("register_classes_into", kTarget, args, kwargs)[0]);
    return none();
}
PyRef register_functions_into(PyObject*, PyObject* args, PyObject* kwargs) {
    register_functions(bind_arguments("register_functions_into", kTarget, args, kwargs)[0]);
    return none();
}

// The field-slice rule of the field-typed subscripts: None for a slice that is no pair, else the
// field name and the encoding of the stop's value.
constexpr const char* kSlice[] = {"s"};
PyRef field_slice(PyObject*, PyObject* args, PyObject* kwargs) {
    PyObject* s = bind_arguments("field_slice", kSlice, args, kwargs)[0];
    if (!is_pair_slice_dict(s)) return PyRef::borrow(Py_None);
    auto [name, value] = slice_to_pair_dict(s);
    const auto bytes = value.to_bytes();
    PyRef text = PyRef::checked(PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size())));
    PyRef encoding = PyRef::checked(
        PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes.data()), static_cast<Py_ssize_t>(bytes.size())));
    return PyRef::checked(PyTuple_Pack(2, text.get(), encoding.get()));
}

template <auto F>
PyCFunction fn() {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&Entry<F>::call));
}

// The Fourier-transform operations, which have no Python surface of their own: a sequence of
// numbers in, the encoding of the resulting array out.
constexpr const char* kItemsInverse[] = {"items", "inverse"};
PyRef fourier(PyObject*, PyObject* args, PyObject* kwargs) {
    const CallArguments a = bind_arguments("fourier", kItemsInverse, args, kwargs);
    const layout_types::Array_ input = py_iterable_to_array(a[0]);
    const int inverse = PyObject_IsTrue(a[1]);
    if (inverse < 0) throw PythonErrorSet{};
    const auto result = inverse ? qel_functions::fourier::ifft(input) : qel_functions::fourier::fft(input);
    const auto bytes = layout_types::to_any0(result).to_bytes();
    return PyRef::checked(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<Py_ssize_t>(bytes.size())));
}

// The checked decoder for bytes from a peer, with the caller's limits: the number of bytes the
// decoded value re-encodes to, or ValueError with the refusal's text form.
constexpr const char* kPeerDecode[] = {"data", "max_bytes", "max_depth", "max_values"};
PyRef peer_decode(PyObject*, PyObject* args, PyObject* kwargs) {
    const CallArguments a = bind_arguments("peer_decode", kPeerDecode, args, kwargs);
    const std::string_view data = a.bytes(0);
    const various::BinaryDecodeLimits limits{static_cast<std::size_t>(a.i64(1)), static_cast<std::size_t>(a.i64(2)),
                                             static_cast<std::size_t>(a.i64(3))};
    auto v = various::bytes_to_qel_value_nested_checked(
        {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}, limits);
    if (!v) raise_value_error(v.error().to_string());
    return from_i64(static_cast<std::int64_t>(v->to_bytes().size()));
}

// A Python method as the dispatch store keeps it: `set_python_method` makes the record,
// `call_python_method` runs it on the converted items and answers the encoding of its result,
// or None when the method was skipped.
std::shared_ptr<fx::codebase_manager::PythonMethodRecord> g_python_method;
constexpr const char* kFn[] = {"fn"};
PyRef set_python_method(PyObject*, PyObject* args, PyObject* kwargs) {
    PyObject* fn = bind_arguments("set_python_method", kFn, args, kwargs)[0];
    PyRef globals = PyRef::checked(PyDict_New());
    g_python_method = make_python_method(globals.get(), fn);
    return none();
}
PyRef call_python_method(PyObject*, PyObject* args, PyObject* kwargs) {
    PyObject* items = bind_arguments("call_python_method", kList, args, kwargs)[0];
    auto values = py_iterable_to_vec_of_enum(items);
    if (!values) raise_value_error(values.error());
    auto record = g_python_method;
    auto out = record->call(*values);
    if (!out) return none();
    const auto bytes = out->to_bytes();
    return PyRef::checked(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<Py_ssize_t>(bytes.size())));
}

PyMethodDef g_methods[] = {
    {"set_python_method", fn<&set_python_method>(), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"call_python_method", fn<&call_python_method>(), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"peer_decode", fn<&peer_decode>(), METH_VARARGS | METH_KEYWORDS, "peer_decode(data, max_bytes, max_depth, max_values)\n--\n\n"},
    {"field_slice", fn<&field_slice>(), METH_VARARGS | METH_KEYWORDS, "field_slice(s)\n--\n\n"},
    {"fourier", fn<&fourier>(), METH_VARARGS | METH_KEYWORDS, "fourier(items, inverse)\n--\n\n"},
    {"bind", fn<&bind>(), METH_VARARGS | METH_KEYWORDS, "bind(a, b)\n--\n\n"},
    {"as_str", fn<&as_str>(), METH_VARARGS | METH_KEYWORDS, "as_str(text)\n--\n\n"},
    {"as_i32", fn<&as_i32>(), METH_VARARGS | METH_KEYWORDS, "as_i32(n)\n--\n\n"},
    {"hold_count", fn<&hold_count>(), METH_NOARGS, nullptr},
    {"release_then_panic", fn<&release_then_panic>(), METH_NOARGS, nullptr},
    {"throw_std_exception", fn<&throw_std_exception>(), METH_NOARGS, nullptr},
    {"drop_last_on_other_thread", fn<&drop_last_on_other_thread>(), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"thing_class", fn<&thing_class>(), METH_NOARGS, nullptr},
    {"broken_class", fn<&broken_class>(), METH_NOARGS, nullptr},
    {"run_registrations", fn<&run_registrations>(), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"run_panicking_registration", fn<&run_panicking_registration>(), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"register_classes_into", fn<&register_classes_into>(), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"register_functions_into", fn<&register_functions_into>(), METH_VARARGS | METH_KEYWORDS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef g_def = {PyModuleDef_HEAD_INIT, "_qel_binding_probe", "", -1, g_methods,
                     nullptr, nullptr, nullptr, nullptr};

PyRef probe_entry() {
    PyRef module = PyRef::checked(PyModule_Create(&g_def));
    PyObject* panic_type = create_panic_exception_type();
    if (!panic_type) throw PythonErrorSet{};
    check_status(PyModule_AddObjectRef(module.get(), "PanicException", panic_type));
    return module;
}

}  // namespace
}  // namespace qel::python::probe

extern "C" __attribute__((visibility("default"))) PyObject* PyInit__qel_binding_probe() {
    return qel::python::Entry<&qel::python::probe::probe_entry>::call();
}
