#include "python/type_values.hpp"

#include <string>

#include "python/binding.hpp"
#include "python/conversion.hpp"
#include "python/module_surface.hpp"
#include "union_types/type_definitions.hpp"

namespace qel::python {

namespace {

// A type value as the Python object of its layout's class, added under `name`.
bool add_type(PyObject* module, const char* name, const layout_types::Type_& type) {
    PyRef object;
    try {
        object = into_py(layout_types::to_any0(type));
    } catch (const PythonErrorSet&) {
        return false;
    }
    return add_type_value(module, name, object.get());
}

}  // namespace

// The layout type objects, in handle-variant order: "FlacSound", ..., "MultiIndexTable".
bool add_layout_types(PyObject* module) {
    for (std::size_t v = 0; v < layout_types::kLayoutCount; ++v) {
        const layout_types::LayoutInfo& l = layout_types::kLayouts[v];
        layout_types::Any0_ object =
            l.two_byte ? layout_types::Any0_::from(layout_types::LayoutTypeHeader2Byte_::from_raw(47, 1, l.header0, l.header1))
                       : layout_types::Any0_::from(layout_types::LayoutTypeHeader1Byte_::from_raw(47, 0, l.header0));
        if (!add_type(module, std::string(l.name).c_str(), *object.to_Type())) return false;
    }
    return true;
}

bool add_union_types(PyObject* module) {
    for (std::size_t i = 0; i < layout_types::k_register_unions.size(); ++i) {
        std::string_view attribute = layout_types::k_register_unions[i];
        // The registration order is the named unions' order; each attribute names its constant.
        for (std::size_t u = 0; u < layout_types::kNamedUnions.size(); ++u) {
            if (layout_types::kNamedUnions[u].attribute != attribute) continue;
            if (!add_type(module, std::string(attribute).c_str(),
                          union_types::named_type(static_cast<union_types::NamedType>(u))))
                return false;
        }
    }
    return true;
}

bool add_other_types(PyObject* module) {
    using union_types::NamedType;
    for (NamedType t : {NamedType::UID, NamedType::SnapshotUID, NamedType::AnyUID})
        if (!add_type(module, std::string(union_types::named_type_text(t)).c_str(), union_types::named_type(t)))
            return false;
    return true;
}

bool add_type_value(PyObject* module, const char* name, PyObject* value) noexcept {
    try {
        add_to_module(module, name, value);
        return true;
    } catch (const PythonErrorSet&) {
        return false;
    }
}

void run_type_value_registrations(PyObject* module,
                                  std::initializer_list<TypeValueRegistration> registrations) {
    for (TypeValueRegistration registration : registrations) {
        if (!registration(module)) PyErr_Clear();
    }
}

}  // namespace qel::python
