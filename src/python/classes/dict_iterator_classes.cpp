// IteratorKeysDict1, IteratorValuesDict1, IteratorItemsDict1: the dict iterators as Python
// objects. They cannot be constructed from Python and fill no iteration slots of their own.
#include <new>
#include <type_traits>

#include "python/class_kit.hpp"
#include "python/classes/dict_iterator_objects.hpp"
#include "python/conversion.hpp"
#include "python/scalar_protocol.hpp"

namespace qel::python {

using namespace layout_types;

namespace {

template <class Iterator>
struct IteratorObject {
    PyObject_HEAD
    PyObject* owner;  // the object whose bytes the iterator reads
    Iterator it;
};
// Objects are freed without running destructors.
static_assert(std::is_trivially_destructible_v<IteratorKeysDict1>);

template <class Iterator>
constexpr const char* kClassName = nullptr;
template <> constexpr const char* kClassName<IteratorKeysDict1> = "IteratorKeysDict1";
template <> constexpr const char* kClassName<IteratorValuesDict1> = "IteratorValuesDict1";
template <> constexpr const char* kClassName<IteratorItemsDict1> = "IteratorItemsDict1";

template <class Iterator>
PyRef make(PyObject* owner, const Iterator& it) {
    PyTypeObject* type = class_type(kClassName<Iterator>);
    auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
    PyObject* obj = alloc(type, 0);
    if (!obj) throw PythonErrorSet{};
    auto* o = reinterpret_cast<IteratorObject<Iterator>*>(obj);
    Py_INCREF(owner);
    o->owner = owner;
    new (&o->it) Iterator(it);
    return PyRef::steal(obj);
}

template <class Iterator>
void iterator_dealloc(PyObject* self) {
    Py_CLEAR(reinterpret_cast<IteratorObject<Iterator>*>(self)->owner);
    free_instance(self);
}

template <class Iterator>
Iterator& iterator_of(PyObject* self) {
    return reinterpret_cast<IteratorObject<Iterator>*>(self)->it;
}

[[noreturn]] void end_of_iterator() { raise(PyExc_StopIteration, "End of iterator"); }

PyRef next_key(PyObject* self, PyObject*) {
    auto key = iterator_of<IteratorKeysDict1>(self).next();
    if (!key) end_of_iterator();
    return into_py(*key);
}

PyRef keys_to_set(PyObject* self, PyObject*) { return into_py(to_any0(iterator_of<IteratorKeysDict1>(self).to_set())); }

PyRef keys_info(PyObject* self, PyObject*) { return scalar_protocol::str_object(iterator_of<IteratorKeysDict1>(self).info()); }

PyRef next_value(PyObject* self, PyObject*) {
    auto value = iterator_of<IteratorValuesDict1>(self).next();
    if (!value) end_of_iterator();
    return into_py(*value);
}

PyRef next_item(PyObject* self, PyObject*) {
    auto item = iterator_of<IteratorItemsDict1>(self).next();
    if (!item) end_of_iterator();
    PyRef key = into_py(item->first);
    PyRef value = into_py(item->second);
    return PyRef::checked(PyTuple_Pack(2, key.get(), value.get()));
}

template <class Iterator>
ClassKit& iterator_class(ClassKit& kit) {
    return kit.basic_size(sizeof(IteratorObject<Iterator>)).no_constructor().template dealloc<&iterator_dealloc<Iterator>>();
}

}  // namespace

PyRef new_iterator_object(PyObject* owner, const IteratorKeysDict1& it) { return make(owner, it); }
PyRef new_iterator_object(PyObject* owner, const IteratorValuesDict1& it) { return make(owner, it); }
PyRef new_iterator_object(PyObject* owner, const IteratorItemsDict1& it) { return make(owner, it); }

QEL_PY_CLASS(IteratorKeysDict1, kit) {
    iterator_class<IteratorKeysDict1>(kit)
        .method<&next_key>("_next_for_patching_", "_next_for_patching_($self)\n--\n\n")
        .method<&keys_to_set>("to_set", "to_set($self)\n--\n\n")
        .method<&keys_info>("info", "info($self)\n--\n\n");
}

QEL_PY_CLASS(IteratorValuesDict1, kit) {
    iterator_class<IteratorValuesDict1>(kit).method<&next_value>("_next_for_patching_",
                                                                  "_next_for_patching_($self)\n--\n\n");
}

QEL_PY_CLASS(IteratorItemsDict1, kit) {
    iterator_class<IteratorItemsDict1>(kit).method<&next_item>("_next_for_patching_",
                                                                "_next_for_patching_($self)\n--\n\n");
}

}  // namespace qel::python
