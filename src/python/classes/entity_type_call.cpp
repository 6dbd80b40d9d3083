#include "python/classes/entity_type_call.hpp"

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "layout_types/any0.hpp"
#include "python/classes/field_slices.hpp"
#include "python/conversion.hpp"
#include "python/py_value_to_dict.hpp"
#include "python/scalar_protocol.hpp"
#include "qel_functions/entities/construct_entity.hpp"
#include "union_types/type_definitions.hpp"
#include "various/constructor_fields.hpp"
#include "various/memory/allocator.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/moves.hpp"

namespace qel::python {

using namespace layout_types;
namespace mem = various::memory;

namespace {

EntityType_ entity_type_of(PyObject* self) { return *scalar_protocol::value_of(self).as<EntityType_>(); }

}  // namespace

// The converted arguments and the normalised fields are temporaries: the entity is moved down
// over them to where the shelf stood on entry, so a loop of calls inside one outer call does not
// pile them up. Python code run by the conversions may have made value objects meanwhile; those
// hold their own copies, but when any was made the result is left where it is all the same, so
// nothing made during the call can be written over.
PyRef entity_type_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    const EntityType_ type = entity_type_of(self);
    const std::uint64_t frontier = mem::get_shelf_allocator_frontier_this_thread();
    const std::uint64_t made = value_objects_made_this_thread();
    auto positional = py_to_qel_enum(args);
    if (!positional) raise_value_error(positional.error());
    const Array_ array = *positional->narrow<Array_>();
    const Dict_ keywords = kwargs && PyDict_Size(kwargs) > 0 ? py_value_to_dict(kwargs)
                                                             : mem::DictMut(mem::Shelf::Default).freeze();
    auto fields = various::normalize_constructor_fields(keywords, true);
    if (!fields) raise_value_error(fields.error());
    auto entity = qel_functions::entities::try_construct_entity(type, array, *fields, false);
    if (!entity) raise_value_error(entity.error());
    Any0_ result = *entity;
    if (value_objects_made_this_thread() == made)
        result = mem::compact_value_to_shelf_frontier_this_thread(result, frontier);
    return into_py(result);
}

namespace {

constexpr const char* kLongForm =
    "arguments to ET.Foo[ARGS] must be of the form ET.Foo[UID, 'field1': Int, 'field2': Float, ...]. The last "
    "element can be '...' to indicate an open-ended type.";
constexpr const char* kShortForm =
    "arguments to ET.Foo[ARGS] must be of the form ET.Foo['field1': Int, 'field2': Float, ...]. The last element "
    "can be '...' to indicate an open-ended type.";

// A field pair is written without a step ('name': Type); the slice's attributes are read as such,
// since the limited API has no access to its fields.
bool stepless(PyObject* slice) {
    PyRef step = PyRef::checked(PyObject_GetAttrString(slice, "step"));
    return step.get() == Py_None;
}

bool same_type(const Type_& a, union_types::NamedType b) {
    const ValueBytes x = a.to_bytes(), y = union_types::named_type(b).to_bytes();
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size()) == 0;
}

// The UID requirement's code: 1 for none, the UID types 2, 4, 6 and their complements 3, 5, 7.
std::uint8_t requirement_code(const std::optional<Type_>& requirement) {
    using union_types::NamedType;
    static constexpr std::pair<NamedType, std::uint8_t> kCodes[] = {
        {NamedType::UID, 2}, {NamedType::SnapshotUID, 4}, {NamedType::AnyUID, 6}};
    if (!requirement) return 1;
    for (auto [named, code] : kCodes)
        if (same_type(*requirement, named)) return code;
    if (requirement->layout() == Any0Variant::ComplementType) {
        const Any0_ inner = qel_value_from_pointer_no_copy(requirement->to_bytes().data() + 2);
        if (auto t = inner.to_Type())
            for (auto [named, code] : kCodes)
                if (same_type(*t, named)) return code + 1;
        raise_value_error("Invalid AnyUID specification: ~" + debug_form(inner) +
                          ". Expected ~AnyUID, ~UID, or ~SnapshotUID");
    }
    raise_value_error("Invalid AnyUID specification: " + debug_form(to_any0(*requirement)) +
                      ". Expected AnyUID, UID, or SnapshotUID");
}

}  // namespace

// ET[...]: an optional UID requirement first, then 'name': Type pairs in order, then `...` marks
// for an open-ended type. The key's shape is checked first, the requirement's type after it.
PyRef entity_type_getitem(PyObject* self, PyObject* key) {
    const EntityType_ type = entity_type_of(self);
    std::optional<Type_> requirement;
    bool open = false;
    std::vector<std::pair<std::string, Any0_>> fields;
    if (key == Py_Ellipsis) {
        open = true;
    } else if (PyTuple_Check(key)) {
        const Py_ssize_t n = PyTuple_Size(key);
        Py_ssize_t i = 0;
        if (n > 0 && (requirement = subscript_type(PyTuple_GetItem(key, 0)))) i = 1;
        for (; i < n; ++i) {
            PyObject* item = PyTuple_GetItem(key, i);
            if (item == Py_Ellipsis) {
                open = true;
            } else if (PySlice_Check(item) && !open && stepless(item)) {
                fields.push_back(slice_to_pair_dict(item));
            } else {
                raise_value_error(kLongForm);
            }
        }
    } else if ((requirement = subscript_type(key))) {
    } else if (PySlice_Check(key)) {
        if (!stepless(key)) raise_value_error(kShortForm);
        fields.push_back(slice_to_pair_dict(key));
    } else {
        raise_value_error(kLongForm);
    }
    const std::uint8_t code = requirement_code(requirement);
    mem::DictMut_ builder = mem::DictMut(mem::Shelf::Default);
    for (const auto& [name, field_type] : fields) builder = std::move(builder).insert(std::string_view(name), field_type);
    const Dict_ dict = std::move(builder).freeze();
    auto refined = RefinedEntityType_::new_(type.bytes.data() + 1, open ? 1 : 0, code, dict);
    if (!refined) raise_value_error(refined.error());
    return into_py(Any0_::from(*refined));
}

}  // namespace qel::python
