// FXType_ and FXInstance_: effect types are called to describe one effect and subscripted to
// refine them; effect instances print as their entity with "FX" for "ET", give their fields as
// attributes, and compare by meaning.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/errors.hpp"
#include "layout_types/hashing.hpp"
#include "python/class_kit.hpp"
#include "python/classes/field_slices.hpp"
#include "python/classes/type_protocol.hpp"
#include "python/conversion.hpp"
#include "python/key_attribute_error.hpp"
#include "python/py_value_to_dict.hpp"
#include "python/scalar_protocol.hpp"
#include "qel_functions/collections/field_access.hpp"
#include "various/equality.hpp"
#include "various/memory/allocator.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/moves.hpp"

namespace qel::python {

using namespace layout_types;
namespace sp = scalar_protocol;
namespace mem = various::memory;

namespace {

FXType_ fx_type_of(PyObject* self) { return *sp::value_of(self).as<FXType_>(); }
FXInstance_ fx_instance_of(PyObject* self) { return *sp::value_of(self).as<FXInstance_>(); }

// ---- FXType_ ---------------------------------------------------------------------------------

PyRef fx_type_new(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"error_type_name"};
    CallArguments a = bind_arguments("new", kParams, args, kwargs);
    auto t = FXType_::new_(a.str(0));
    if (!t) raise_value_error(t.error());
    return into_py(Any0_::from(*t));
}

// The first six bytes of x, which must begin with the effect type's header.
PyRef fx_type_from_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    CallArguments a = bind_arguments("from_bytes", kParams, args, kwargs);
    std::string_view x = a.bytes(0);
    if (x.size() < 6 || static_cast<std::uint8_t>(x[0]) != static_cast<std::uint8_t>(HeaderCode::FXType))
        raise_value_error("the bytes do not begin with the 6 bytes of an FXType_");
    return into_py(Any0_::from(FXType_::from_token(reinterpret_cast<const std::uint8_t*>(x.data()) + 1)));
}

// As an entity type's call: the instance is moved down over the converted arguments and fields to
// where the shelf stood on entry, unless value objects were made meanwhile (by Python code the
// conversions ran), in which case it stays where it was built.
PyRef fx_type_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    const FXType_ t = fx_type_of(self);
    const std::uint64_t frontier = mem::get_shelf_allocator_frontier_this_thread();
    const std::uint64_t made = value_objects_made_this_thread();
    if (PyTuple_Size(args) > 1)
        raise_value_error("FX.TYPENAME can only be called with a UID as a single positional argument. It was called "
                          "with multiple positional arguments.");
    auto positional = py_to_qel_enum(args);
    if (!positional) raise_value_error(positional.error());
    const Array_ array = *positional->narrow<Array_>();
    const Dict_ fields = kwargs && PyDict_Size(kwargs) > 0 ? py_value_to_dict(kwargs)
                                                           : mem::DictMut(mem::Shelf::Default).freeze();
    auto instance = t.construct(array, fields);
    if (!instance) raise_value_error(instance.error());
    Any0_ result = *instance;
    if (value_objects_made_this_thread() == made) {
        result = mem::compact_value_to_shelf_frontier_this_thread(result, frontier);
        if (!result.as<FXInstance_>()) panic("FXType __call__: compacted result was not an FXInstance");
    }
    return into_py(result);
}

constexpr const char* kForm =
    "arguments to FX.Foo[ARGS] must be of the form FX.Foo['field1': Int, 'field2': Float, ...]. The last "
    "element can be '...' to indicate an open-ended type.";

std::pair<std::string, Any0_> field_pair(PyObject* slice) {
    if (!is_pair_slice_dict(slice)) raise_value_error(kForm);
    return slice_to_pair_dict(slice);
}

// FX.Foo[...]: 'name': Type slices in order, optionally ending in `...` (open-ended).
PyRef fx_type_getitem(PyObject* self, PyObject* key) {
    const FXType_ t = fx_type_of(self);
    bool open = false;
    std::vector<std::pair<std::string, Any0_>> fields;
    if (key == Py_Ellipsis) {
        open = true;
    } else if (PySlice_Check(key)) {
        fields.push_back(field_pair(key));
    } else if (PyTuple_Check(key)) {
        for (Py_ssize_t i = 0, n = PyTuple_Size(key); i < n; ++i) {
            PyObject* element = PyTuple_GetItem(key, i);
            if (element == Py_Ellipsis) {
                open = true;
            } else if (PySlice_Check(element) && !open) {
                fields.push_back(field_pair(element));
            } else {
                raise_value_error(kForm);
            }
        }
    } else {
        raise_value_error(kForm);
    }
    mem::DictMut_ builder = mem::DictMut(mem::Shelf::Default);
    for (const auto& [name, type] : fields) builder = std::move(builder).insert(std::string_view(name), type);
    const Dict_ dict = std::move(builder).freeze();
    auto refined = RefinedFXType_::new_(t.token(), open ? 1 : 0, dict);
    if (!refined) raise_value_error(refined.error());
    return into_py(Any0_::from(*refined));
}

// ---- FXInstance_ -----------------------------------------------------------------------------

// One whole encoded instance whose content is an entity.
PyRef fx_instance_from_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    CallArguments a = bind_arguments("from_bytes", kParams, args, kwargs);
    std::string_view x = a.bytes(0);
    const ValueBytes bytes(reinterpret_cast<const std::uint8_t*>(x.data()), x.size());
    auto copy = sp::checked_copy_of(Any0Variant::FXInstance, bytes);
    if (!copy) raise_value_error(copy.error());
    if (copy->to_bytes().size() != bytes.size())
        raise_value_error(fmt::format("FXInstance_ claims {} bytes, received {}", copy->to_bytes().size(), bytes.size()));
    if (!qel_value_from_pointer_no_copy(copy->to_bytes().data() + 1).to_Entity())
        raise_value_error("the content of FXInstance_ is not an entity");
    return into_py(*copy);
}

// Only the entity forms whose classes exist as such; records and hashed partial entities are not
// wrapped here.
PyRef fx_instance_new_from_entity(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"ent"};
    CallArguments a = bind_arguments("new_from_entity", kParams, args, kwargs);
    static constexpr Any0Variant kAccepted[] = {Any0Variant::EntityUid,        Any0Variant::EntityUidFields,
                                                Any0Variant::EntitySnapshot,   Any0Variant::EntityUnidentified,
                                                Any0Variant::EntityUnidentifiedFields, Any0Variant::EntityLocalName,
                                                Any0Variant::EntityLocalNameFields};
    PyObject* ent = a[0];
    for (Any0Variant v : kAccepted) {
        if (PyObject_TypeCheck(ent, value_class(v))) {
            const Entity_ entity = *sp::value_of(ent).to_Entity();
            return into_py(Any0_::from(FXInstance_::new_from_entity(entity)));
        }
    }
    raise_value_error("FXInstance constructor 'new_from_entity' requires an Entity-like object as input");
}

PyRef fx_instance_extract_entity(PyObject* self, PyObject*) {
    return into_py(to_any0(fx_instance_of(self).extract_entity()));
}
PyRef fx_instance_entity_type(PyObject* self, PyObject*) {
    return into_py(Any0_::from(fx_instance_of(self).entity_type()));
}
PyRef fx_instance_get(PyObject* self, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"key"};
    CallArguments a = bind_arguments("get", kParams, args, kwargs);
    auto value = fx_instance_of(self).get(a.str(0));
    if (!value) return PyRef::borrow(Py_None);
    return into_py(*value);
}
PyRef fx_instance_uid(PyObject* self, PyObject*) {
    auto uid = fx_instance_of(self).uid();
    if (!uid) return PyRef::borrow(Py_None);
    return sp::str_object(*uid);
}

// Methods first; any other name is a field. A missing field is answered with the false error
// value that says so, returned rather than raised.
PyRef fx_instance_getattro(PyObject* self, PyObject* name) {
    if (auto found = own_attribute(self, name)) return std::move(*found);
    PyErr_Clear();
    const std::string_view key = argument_str(name, "field_name");
    if (key == "_ipython_canary_method_should_not_exist_") raise_key_attribute_error(name);
    return into_py(qel_functions::field(fx_instance_of(self).extract_entity_no_copy(),
                                                     String_::new_(key)));
}

// Equality compares the effect type, the identity and the fields as a dict, whatever their
// stored order; so the hash covers only the token and the sorted field names, which equal
// instances share.
Py_hash_t fx_instance_hash(PyObject* self) {
    const FXInstance_ instance = fx_instance_of(self);
    std::vector<std::string> names;
    auto it = entity_items(instance.extract_entity_no_copy());
    while (auto pair = it.next()) names.push_back(pair->first.pretty_print(0, false).first);
    std::sort(names.begin(), names.end());
    SipHasher13 h;
    h.write(instance.fx_type().bytes.data(), 6);
    for (const auto& n : names) {
        const std::uint64_t len = n.size();
        h.write(reinterpret_cast<const std::uint8_t*>(&len), 8);
        h.write(reinterpret_cast<const std::uint8_t*>(n.data()), n.size());
    }
    const auto v = static_cast<Py_hash_t>(h.finish());
    return v == -1 ? -2 : v;
}

PyRef fx_instance_richcompare(PyObject* self, PyObject* other, int op) {
    if (op != Py_EQ && op != Py_NE) return PyRef::borrow(Py_NotImplemented);
    auto value = py_to_qel_enum(other);
    if (!value) {
        PyErr_Clear();
        return PyRef::borrow(Py_NotImplemented);
    }
    const bool equal = various::semantic_equal(sp::value_of(self), *value);
    return PyRef::borrow((equal == (op == Py_EQ)) ? Py_True : Py_False);
}

PyRef fx_instance_repr(PyObject* self) { return sp::str_object(sp::value_of(self).repr()); }

}  // namespace

QEL_PY_CLASS(FXType_, kit) {
    kit.basic_size(sizeof(ValueObject))
        .no_constructor()
        .repr<&type_protocol::repr>()
        .hash<&sp::hash>()
        .richcompare<&type_protocol::richcompare<Any0Variant::FXType>>()
        .call<&fx_type_call>()
        .getitem<&fx_type_getitem>()
        .slot(Py_nb_invert, entry_pointer<&type_protocol::invert>())
        .method<&sp::to_bytes>("to_bytes", "to_bytes($self)\n--\n\n")
        .method<&sp::size>("size", "size($self)\n--\n\n")
        .static_method<&fx_type_from_bytes>("from_bytes", "from_bytes(x)\n--\n\n")
        .static_method<&fx_type_new>("new", "new(error_type_name)\n--\n\n");
}

QEL_PY_CLASS(FXInstance_, kit) {
    kit.basic_size(sizeof(ValueObject))
        .no_constructor()
        .repr<&fx_instance_repr>()
        .hash<&fx_instance_hash>()
        .richcompare<&fx_instance_richcompare>()
        .slot(Py_tp_getattro, entry_pointer<&fx_instance_getattro>())
        .method<&sp::to_bytes>("to_bytes", "to_bytes($self)\n--\n\n")
        .method<&sp::size>("size", "size($self)\n--\n\n")
        .static_method<&fx_instance_from_bytes>("from_bytes", "from_bytes(x)\n--\n\n")
        .static_method<&fx_instance_new_from_entity>("new_from_entity", "new_from_entity(ent)\n--\n\n")
        .method<&fx_instance_extract_entity>("extract_entity", "extract_entity($self)\n--\n\n")
        .method<&fx_instance_entity_type>("entity_type", "entity_type($self)\n--\n\n")
        .method<&fx_instance_get>("get", "get($self, key)\n--\n\n")
        .method<&fx_instance_uid>("uid", "uid($self)\n--\n\n");
}

}  // namespace qel::python
