// Dict3_: the hashed dict as Python sees it. Built from anything that converts into a dict, pairs
// kept in their order; keys are found by hashing (subscript, `in`, and attribute names that are
// no attribute); pairs are walked through the dict iterator objects.
#include "layout_types/container_walkers.hpp"
#include "python/class_kit.hpp"
#include "python/classes/dict3_new.hpp"
#include "python/classes/dict_iterator_objects.hpp"
#include "python/conversion.hpp"
#include "python/key_attribute_error.hpp"
#include "python/py_value_to_dict.hpp"
#include "python/scalar_protocol.hpp"
#include "various/memory/dict3_builder.hpp"

namespace qel::python {

using namespace layout_types;
namespace sp = scalar_protocol;

Dict3_ dict3_from_py(PyObject* v) {
    const Dict_ pairs = py_value_to_dict(v);
    various::memory::Dict3Builder builder;
    IteratorItemsDict1 it = dict_items(pairs);
    while (auto kv = it.next())
        if (auto added = builder.add_key_val_no_duplicate_key_check(kv->first, kv->second); !added)
            raise_value_error(added.error());
    return std::move(builder).build();
}

namespace {

Dict3_ handle_of(PyObject* self) { return *sp::value_of(self).as<Dict3_>(); }

PyRef dict3_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"v"};
    CallArguments a = bind_arguments("Dict3_", kParams, args, kwargs);
    return sp::new_object(type, Any0_::from(dict3_from_py(a[0])));
}

PyRef dict3_getitem(PyObject* self, PyObject* key) {
    auto value = handle_of(self).get(extract_value(key));
    if (!value) {
        PyErr_SetString(PyExc_KeyError, "Key not found");
        throw PythonErrorSet{};
    }
    return into_py(*value);
}

// An error value without identity stored under a key does not make the key present.
int dict3_contains(PyObject* self, PyObject* key) {
    auto value = handle_of(self).get(extract_value(key));
    return value && value->variant() != Any0Variant::ErrorWithoutUID ? 1 : 0;
}

PyRef dict3_getattro(PyObject* self, PyObject* name) {
    if (auto found = own_attribute(self, name)) return std::move(*found);
    PyErr_Clear();
    auto value = handle_of(self).get(attribute_name_text(name));
    if (!value) raise_key_attribute_error(name);
    return into_py(*value);
}

Py_ssize_t dict3_len(PyObject* self) { return static_cast<Py_ssize_t>(handle_of(self).num_keys_present()); }
PyRef dict3_length(PyObject* self, PyObject*) {
    return PyRef::checked(PyLong_FromUnsignedLongLong(handle_of(self).num_keys_present()));
}
PyRef dict3_keys(PyObject* self, PyObject*) { return new_iterator_object(self, handle_of(self).keys()); }
PyRef dict3_values(PyObject* self, PyObject*) { return new_iterator_object(self, handle_of(self).values()); }
PyRef dict3_items(PyObject* self, PyObject*) { return new_iterator_object(self, handle_of(self).items()); }
PyRef dict3_repr(PyObject* self) { return sp::str_object(handle_of(self).pretty_print(0, false).first); }

}  // namespace

QEL_PY_CLASS(Dict3_, kit) {
    sp::add_common<Dict3_::kVariant, sp::OnConversionFailure::ValueError>(kit, "Dict3_(v)\n--\n\n");
    kit.new_<&dict3_new>()
        .repr<&dict3_repr>()
        .length<&dict3_len>()
        .getitem<&dict3_getitem>()
        .contains<&dict3_contains>()
        .slot(Py_tp_getattro, entry_pointer<&dict3_getattro>())
        .method<&dict3_length>("length", "length($self)\n--\n\n")
        .method<&dict3_keys>("keys", "keys($self)\n--\n\n")
        .method<&dict3_values>("values", "values($self)\n--\n\n")
        .method<&dict3_items>("items", "items($self)\n--\n\n");
}

}  // namespace qel::python
