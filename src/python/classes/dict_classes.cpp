// Dict1_ and Dict2_: the contiguous dicts as Python sees them. Keys are looked up by subscript
// and, for names that are no attribute, by attribute; pairs are walked through the iterator
// objects; == and != compare by meaning with anything that converts into a value.
#include <cstring>

#include "layout_types/container_walkers.hpp"
#include "python/class_kit.hpp"
#include "python/classes/dict_iterator_objects.hpp"
#include "python/conversion.hpp"
#include "python/key_attribute_error.hpp"
#include "python/py_value_to_dict.hpp"
#include "python/scalar_protocol.hpp"
#include "various/memory/write.hpp"

namespace qel::python {

using namespace layout_types;
namespace sp = scalar_protocol;
namespace mem = various::memory;

namespace {

template <class Handle>
Handle handle_of(PyObject* self) {
    return *sp::value_of(self).as<Handle>();
}

// A short dict written again in the long form: header 37, the payload length as u64, the same
// pair region.
Dict2_ rewritten_long(const Dict1_& d) {
    const std::uint8_t* p = d.ptr();
    const std::uint64_t n = p[1];
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, HeaderCode::Dict2);
    bc = mem::write_raw(bc, n);
    bc = mem::write_raw(bc, ValueBytes(p + 2, n));
    mem::finalize_allocation(bc);
    return Dict2_::at(reinterpret_cast<const std::uint8_t*>(bc.start));
}

template <class Handle>
PyRef dict_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"v"};
    constexpr bool kShort = std::is_same_v<Handle, Dict1_>;
    CallArguments a = bind_arguments(kShort ? "Dict1_" : "Dict2_", kParams, args, kwargs);
    const Dict_ made = py_value_to_dict(a[0]);
    if constexpr (kShort) {
        if (made.which() != DictMember::Dict1)
            raise_value_error("In Dict1 Python constructor: the value was too large for Dict1");
        return sp::new_object(type, to_any0(made));
    } else {
        if (made.which() == DictMember::Dict2) return sp::new_object(type, to_any0(made));
        const Dict1_ short_form = *to_any0(made).as<Dict1_>();
        return sp::new_object(type, Any0_::from(rewritten_long(short_form)));
    }
}

template <class Handle>
PyRef dict_keys(PyObject* self, PyObject*) { return new_iterator_object(self, handle_of<Handle>(self).keys()); }
template <class Handle>
PyRef dict_values(PyObject* self, PyObject*) { return new_iterator_object(self, handle_of<Handle>(self).values()); }
template <class Handle>
PyRef dict_items(PyObject* self, PyObject*) { return new_iterator_object(self, handle_of<Handle>(self).items()); }

template <class Handle>
Py_ssize_t dict_len(PyObject* self) { return static_cast<Py_ssize_t>(handle_of<Handle>(self).length()); }

template <class Handle>
PyRef dict_getitem(PyObject* self, PyObject* key) {
    const Any0_ probe = extract_value(key);
    auto value = handle_of<Handle>(self).get(probe);
    if (value) return into_py(*value);
    PyRef shown = PyRef::checked(PyObject_Repr(key));
    PyErr_Format(PyExc_KeyError, "Key %U not found", shown.get());
    throw PythonErrorSet{};
}

// Attributes come first (methods, and whatever a subclass adds); a name that is none is looked
// up as a string key.
template <class Handle>
PyRef dict_getattro(PyObject* self, PyObject* name) {
    if (auto found = own_attribute(self, name)) return std::move(*found);
    PyErr_Clear();
    auto value = handle_of<Handle>(self).get(attribute_name_text(name));
    if (!value) raise_key_attribute_error(name);
    return into_py(*value);
}

template <class Handle>
PyRef dict_repr(PyObject* self) { return sp::str_object(handle_of<Handle>(self).pretty_print(0, false).first); }

template <class Handle>
void define_dict_class(ClassKit& kit, const char* class_doc) {
    sp::add_common<Handle::kVariant, sp::OnConversionFailure::ValueError>(kit, class_doc);
    kit.new_<&dict_new<Handle>>()
        .template repr<&dict_repr<Handle>>()
        .template length<&dict_len<Handle>>()
        .template getitem<&dict_getitem<Handle>>()
        .slot(Py_tp_getattro, entry_pointer<&dict_getattro<Handle>>())
        .template method<&dict_keys<Handle>>("keys", "keys($self)\n--\n\n")
        .template method<&dict_values<Handle>>("values", "values($self)\n--\n\n")
        .template method<&dict_items<Handle>>("_items_for_monkey_patching_",
                                              "_items_for_monkey_patching_($self)\n--\n\n");
}

}  // namespace

QEL_PY_CLASS(Dict1_, kit) { define_dict_class<Dict1_>(kit, "Dict1_(v)\n--\n\n"); }
QEL_PY_CLASS(Dict2_, kit) { define_dict_class<Dict2_>(kit, "Dict2_(v)\n--\n\n"); }

}  // namespace qel::python
