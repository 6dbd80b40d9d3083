#include "python/class_kit.hpp"

#include <fmt/format.h>

#include <array>
#include <memory>
#include <unordered_map>
#include <utility>

#include "kit/panic.hpp"
#include "python/conversion.hpp"
#include "python/module_surface.hpp"

namespace qel::python {
namespace {

constexpr std::array<std::string_view, kIteratorClassCount> kIteratorClasses = {
    "IteratorArray1",    "IteratorArray4",    "IteratorArray5",
    "IteratorItemsDict1", "IteratorKeysDict1", "IteratorValuesDict1",
};

struct Registered {
    const char* class_name;
    ClassDefinition definition;
};

std::vector<Registered>& registered_definitions() {
    static std::vector<Registered> list;  // filled by static registrars before any entry
    return list;
}

// What a kit hands to PyType_FromSpec must outlive the type; types live for the process.
struct KeptSpec {
    std::string name;
    std::string doc;
    std::vector<PyType_Slot> slots;
    std::vector<PyMethodDef> methods;
    std::vector<PyGetSetDef> properties;
    PyType_Spec spec{};
};

PyRef construction_not_yet_implemented(PyTypeObject*, PyObject*, PyObject*) {
    not_yet_implemented();
}

PyRef no_constructor_defined(PyTypeObject* type, PyObject*, PyObject*) {
    PyRef name = PyRef::checked(PyObject_GetAttrString(reinterpret_cast<PyObject*>(type), "__name__"));
    PyErr_Format(PyExc_TypeError, "No constructor defined for %U", name.get());
    throw PythonErrorSet{};
}

std::array<PyTypeObject*, kClassCount> g_types{};  // created once, never released
std::unordered_map<PyTypeObject*, std::size_t> g_value_class_index;  // value classes only

ClassDefinition definition_of(std::string_view name) {
    ClassDefinition found = nullptr;
    for (const auto& r : registered_definitions()) {
        if (name != r.class_name) continue;
        if (found) qel::panic(fmt::format("the class {} is defined twice", name));
        found = r.definition;
    }
    return found;
}

void check_definitions_name_classes() {
    for (const auto& r : registered_definitions()) {
        bool known = false;
        for (std::size_t i = 0; i < kClassCount && !known; ++i) known = class_name(i) == r.class_name;
        if (!known) qel::panic(fmt::format("a definition names the unknown class {}", r.class_name));
    }
}

// Every value class holds one value handle and the block its bytes live in.
void prepare_value_class(ClassKit& kit) {
    kit.basic_size(sizeof(ValueObject)).dealloc<&value_object_dealloc>();
}

}  // namespace

void not_yet_implemented() { qel::panic("not yet implemented"); }

ClassRegistrar::ClassRegistrar(const char* name, ClassDefinition definition) noexcept {
    registered_definitions().push_back({name, definition});
}

ClassKit::ClassKit(std::string qualified_name) : qualified_name_(std::move(qualified_name)) {
    new_<&construction_not_yet_implemented>();
}

ClassKit& ClassKit::no_constructor() { return new_<&no_constructor_defined>(); }

ClassKit& ClassKit::basic_size(std::size_t bytes) {
    basic_size_ = bytes;
    return *this;
}

ClassKit& ClassKit::final_builtin() {
    const auto dot = qualified_name_.rfind('.');
    qualified_name_ = "builtins." + qualified_name_.substr(dot == std::string::npos ? 0 : dot + 1);
    final_ = true;
    return *this;
}

ClassKit& ClassKit::doc(std::string text) {
    doc_ = std::move(text);
    return *this;
}

ClassKit& ClassKit::slot(int slot_id, void* function) {
    for (auto& s : slots_) {
        if (s.slot == slot_id) {
            s.pfunc = function;
            return *this;
        }
    }
    slots_.push_back({slot_id, function});
    return *this;
}

ClassKit& ClassKit::add_method(const char* name, PyCFunction function, int flags, const char* doc) {
    methods_.push_back({name, function, flags, doc});
    return *this;
}

ClassKit& ClassKit::add_property(const char* name, getter get, const char* doc) {
    properties_.push_back({name, get, nullptr, doc, nullptr});
    return *this;
}

PyRef ClassKit::build() {
    auto kept = std::make_unique<KeptSpec>();
    kept->name = qualified_name_;
    kept->doc = doc_;
    kept->slots = slots_;
    kept->methods = methods_;
    kept->properties = properties_;
    if (!kept->methods.empty()) {
        kept->methods.push_back({nullptr, nullptr, 0, nullptr});
        kept->slots.push_back({Py_tp_methods, kept->methods.data()});
    }
    if (!kept->properties.empty()) {
        kept->properties.push_back({nullptr, nullptr, nullptr, nullptr, nullptr});
        kept->slots.push_back({Py_tp_getset, kept->properties.data()});
    }
    if (!kept->doc.empty()) kept->slots.push_back({Py_tp_doc, const_cast<char*>(kept->doc.c_str())});
    kept->slots.push_back({0, nullptr});
    kept->spec.name = kept->name.c_str();
    kept->spec.basicsize = static_cast<int>(basic_size_);
    kept->spec.itemsize = 0;
    kept->spec.flags = Py_TPFLAGS_DEFAULT | (final_ ? 0 : Py_TPFLAGS_BASETYPE);
    kept->spec.slots = kept->slots.data();
    PyRef type = PyRef::checked(PyType_FromSpec(&kept->spec));
    kept.release();  // referenced by the type for the rest of the process
    return type;
}

void free_instance(PyObject* self) noexcept {
    PyTypeObject* type = Py_TYPE(self);
    auto free_fn = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
    free_fn(self);
    Py_DECREF(type);
}

std::string_view class_name(std::size_t index) {
    if (index < layout_types::kLayoutCount) {
        // Value classes carry the layout name with a trailing underscore.
        static const auto names = [] {
            std::array<std::string, layout_types::kLayoutCount> out;
            for (std::size_t i = 0; i < out.size(); ++i)
                out[i] = std::string(layout_types::kLayouts[i].name) + "_";
            return out;
        }();
        return names[index];
    }
    return kIteratorClasses.at(index - layout_types::kLayoutCount);
}

PyTypeObject* class_type(std::size_t index) {
    if (index >= kClassCount) qel::panic(fmt::format("no module class number {}", index));
    if (PyTypeObject* made = g_types[index]) return made;
    const std::string_view name = class_name(index);
    ClassKit kit(fmt::format("qel.{}", name));
    if (index < layout_types::kLayoutCount) prepare_value_class(kit);
    if (ClassDefinition definition = definition_of(name)) definition(kit);
    g_types[index] = reinterpret_cast<PyTypeObject*>(kit.build().release());
    if (index < layout_types::kLayoutCount) g_value_class_index.emplace(g_types[index], index);
    return g_types[index];
}

bool is_value_class(PyTypeObject* type) noexcept {
    // Subclasses made in Python inherit from exactly one value class somewhere up the chain.
    for (int depth = 0; type && depth < 64; ++depth) {
        if (g_value_class_index.contains(type)) return true;
        type = static_cast<PyTypeObject*>(PyType_GetSlot(type, Py_tp_base));
    }
    return false;
}

PyTypeObject* class_type(std::string_view name) {
    for (std::size_t i = 0; i < kClassCount; ++i)
        if (class_name(i) == name) return class_type(i);
    qel::panic(fmt::format("no module class named {}", name));
}

void register_classes(PyObject* module) {
    check_definitions_name_classes();
    for (std::size_t i = 0; i < kClassCount; ++i) {
        PyObject* type = reinterpret_cast<PyObject*>(class_type(i));
        add_to_module(module, std::string(class_name(i)).c_str(), type);
    }
}

}  // namespace qel::python
