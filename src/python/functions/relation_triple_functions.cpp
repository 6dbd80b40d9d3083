// The relation triple shorthand map from Python.
#include <cstdio>

#include "layout_types/relation_triple_shorthand.hpp"
#include "python/class_kit.hpp"
#include "python/conversion.hpp"
#include "python/functions.hpp"

namespace qel::python {

using layout_types::Any0Variant;

QEL_PY_FUNCTION(get_or_generate_relation_triple_type_encoding_py, "get_or_generate_relation_triple_type_encoding_py",
                module, args) {
    PyObject* obj = args.instance(0, value_class(Any0Variant::RelationTripleType));
    auto triple = reinterpret_cast<ValueObject*>(obj)->value.as<layout_types::RelationTripleType_>();
    auto code = layout_types::get_or_generate_relation_triple_type_encoding(*triple);
    PyRef list = PyRef::checked(PyList_New(5));
    for (Py_ssize_t i = 0; i < 5; ++i)
        PyList_SetItem(list.get(), i, PyRef::checked(PyLong_FromLong(code[i])).release());
    return list;
}

QEL_PY_FUNCTION(show_current_relation_triple_shorthand_map, "show_current_relation_triple_shorthand_map", module,
                args) {
    const std::string text = layout_types::relation_triple_shorthand_map_text();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return none();
}

}  // namespace qel::python
