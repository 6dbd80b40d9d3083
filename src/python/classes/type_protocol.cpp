#include "python/classes/type_protocol.hpp"

#include "layout_types/any0.hpp"

namespace qel::python::type_protocol {

layout_types::Type_ extract_type(PyObject* obj, const char* argument) {
    layout_types::Any0_ v = extract_value(obj);
    if (auto t = v.to_Type()) return *t;
    const std::string message = "argument '" + std::string(argument) + "': Cannot convert " + layout_types::debug_form(v) +
                                " to Type_. Expected a Qel type value.";
    raise(PyExc_TypeError, message.c_str());
}

}  // namespace qel::python::type_protocol
