#include "python/functions.hpp"

#include <fmt/format.h>

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/panic.hpp"
#include "python/class_kit.hpp"
#include "python/module_surface.hpp"

namespace qel::python {
namespace {

struct FunctionDescriptor {
    const char* submodule;  // nullptr for a function of `qel` itself
    const char* name;
    std::span<const char* const> params;  // empty: the "no arguments" convention
    const char* body;                     // docstring text after the signature lines
};

constexpr const char* kB[] = {"b"};
constexpr const char* kUidString[] = {"uid_string"};
constexpr const char* kPyVal[] = {"py_val"};
constexpr const char* kValue[] = {"value"};
constexpr const char* kIndented[] = {"indented", "linebreak"};
constexpr const char* kObject[] = {"object"};
constexpr const char* kRelationTripleType[] = {"relation_triple_type"};
constexpr const char* kConfig[] = {"config"};
constexpr const char* kV[] = {"v"};
constexpr const char* kM[] = {"m"};
constexpr const char* kFillInMissing[] = {"v", "vals_to_fill", "required_by_keyword"};
constexpr const char* kCallMethod[] = {"self_", "args", "kwargs"};
constexpr const char* kKey[] = {"key"};
constexpr const char* kOther[] = {"other"};
constexpr const char* kKeyValue[] = {"key", "value"};
constexpr const char* kOps[] = {"op1", "op2"};
constexpr std::span<const char* const> kNone{};

constexpr const char* kStore = "function_specification_store";
constexpr const char* kPatching = "monkey_patching_rs";

// In registration order: the module's functions, then each submodule's.
constexpr FunctionDescriptor kFunctions[] = {
    {nullptr, "bytes_to_qel_value_", kB,
     "Takes the raw bytes of a value and returns the value; its type is inferred from the data."},
    {nullptr, "parse_platonic_uid", kUidString, ""},
    {nullptr, "parse_snapshot_uid", kUidString, ""},
    {nullptr, "show_current_relation_triple_shorthand_map", kNone, ""},
    {nullptr, "to_qel_value", kPyVal, ""},
    {nullptr, "qel_value_to_py", kValue, ""},
    {nullptr, "parse_indented_string", kIndented, ""},
    {nullptr, "inspect", kObject, ""},
    {nullptr, "get_or_generate_relation_triple_type_encoding_py", kRelationTripleType, ""},
    {nullptr, "as_bytes_for_real_no_shenanigans", kValue, ""},
    {nullptr, "_initialize_default_local_process", kNone,
     "Apply normal local-process startup policy after the public Python module is\n"
     "initialized. Failures remain observable through Pelmarix status and do not\n"
     "prevent local-only use of the library."},
    {nullptr, "_load_user_namespace", kConfig,
     "Import-time loading shares the actual mutation boundary with\n"
     "FX.SetInPyGlobalsNamespace; no independent Python namespace publisher."},
    {nullptr, "_graceful_shutdown", kNone,
     "Called by Python's exit handling: joins the background threads that may take the\n"
     "interpreter lock, so that the interpreter does not crash while it finalises."},
    {nullptr, "_py_iterable_to_array", kV,
     "Used as a constructor for Array from any iterable Python object.\n"
     "The iterable object may contain only values that are convertible to Qel Values.\n"
     "This function is also used in the UnionType_.__call__ method."},
    {nullptr, "construct_variable_length_array_for_benchmark", kM, ""},
    {nullptr, "fill_in_missing_list", kFillInMissing, ""},
    {nullptr, "qelop_empty_uid_call_method", kCallMethod, ""},
    {kStore, "get", kKey, ""},
    {kStore, "snapshot", kNone, ""},
    {kStore, "merge", kOther, ""},
    {kStore, "insert", kKeyValue, ""},
    {kPatching, "combine_qelopchain_qelopchain", kOps, ""},
};
constexpr std::size_t kFunctionCount = std::size(kFunctions);
constexpr const char* kSubmodules[] = {kStore, kPatching};

std::string qualified_name(const FunctionDescriptor& d) {
    return d.submodule ? fmt::format("{}.{}", d.submodule, d.name) : std::string(d.name);
}

struct Registered {
    const char* qualified_name;
    FunctionBody body;
};

std::vector<Registered>& registered_bodies() {
    static std::vector<Registered> list;  // filled by static registrars before any entry
    return list;
}

PyRef body_not_yet_implemented(PyObject*, const CallArguments&) { not_yet_implemented(); }

std::array<FunctionBody, kFunctionCount> g_bodies{};

void resolve_bodies() {
    g_bodies.fill(&body_not_yet_implemented);
    std::array<bool, kFunctionCount> given{};
    for (const auto& r : registered_bodies()) {
        std::size_t i = 0;
        while (i < kFunctionCount && qualified_name(kFunctions[i]) != r.qualified_name) ++i;
        if (i == kFunctionCount)
            qel::panic(fmt::format("a body names the unknown function {}", r.qualified_name));
        if (given[i]) qel::panic(fmt::format("the function {} has two bodies", r.qualified_name));
        given[i] = true;
        g_bodies[i] = r.body;
    }
}

// One trampoline per function, so that each knows its descriptor.
template <std::size_t I>
PyRef call_with_arguments(PyObject* module, PyObject* args, PyObject* kwargs) {
    const FunctionDescriptor& d = kFunctions[I];
    const CallArguments bound = bind_arguments(d.name, d.params, args, kwargs);
    return g_bodies[I](module, bound);
}

template <std::size_t I>
PyRef call_without_arguments(PyObject* module, PyObject*) {
    return g_bodies[I](module, CallArguments(kNone, {}));
}

template <std::size_t I>
PyCFunction trampoline() {
    void (*generic)() = nullptr;
    if constexpr (kFunctions[I].params.empty())
        generic = reinterpret_cast<void (*)()>(&Entry<&call_without_arguments<I>>::call);
    else
        generic = reinterpret_cast<void (*)()>(&Entry<&call_with_arguments<I>>::call);
    return reinterpret_cast<PyCFunction>(generic);
}

template <std::size_t... I>
std::array<PyCFunction, kFunctionCount> make_trampolines(std::index_sequence<I...>) {
    return {trampoline<I>()...};
}

// The method definitions the function objects point at, kept for the process.
struct KeptDefinitions {
    std::vector<std::string> docs;
    std::vector<PyMethodDef> defs;
};

KeptDefinitions& kept_definitions() {
    static KeptDefinitions* kept = [] {
        auto* k = new KeptDefinitions;
        const auto trampolines = make_trampolines(std::make_index_sequence<kFunctionCount>{});
        k->docs.reserve(kFunctionCount);
        k->defs.reserve(kFunctionCount);
        for (std::size_t i = 0; i < kFunctionCount; ++i) {
            const FunctionDescriptor& d = kFunctions[i];
            // The signature line lets the interpreter give `__text_signature__`.
            k->docs.push_back(fmt::format("{}({})\n--\n\n{}", d.name, fmt::join(d.params, ", "), d.body));
            const int flags = d.params.empty() ? METH_NOARGS : METH_VARARGS | METH_KEYWORDS;
            k->defs.push_back({d.name, trampolines[i], flags, k->docs.back().c_str()});
        }
        return k;
    }();
    return *kept;
}

void add_functions(PyObject* target, const char* submodule) {
    KeptDefinitions& kept = kept_definitions();
    PyRef module_name = PyRef::checked(PyModule_GetNameObject(target));
    for (std::size_t i = 0; i < kFunctionCount; ++i) {
        const char* owner = kFunctions[i].submodule;
        if ((owner == nullptr) != (submodule == nullptr)) continue;
        if (owner && std::string_view(owner) != submodule) continue;
        PyRef function = PyRef::checked(PyCFunction_NewEx(&kept.defs[i], target, module_name.get()));
        add_to_module(target, kFunctions[i].name, function.get());
    }
}

}  // namespace

FunctionRegistrar::FunctionRegistrar(const char* name, FunctionBody body) noexcept {
    registered_bodies().push_back({name, body});
}

void register_functions(PyObject* module) {
    resolve_bodies();
    add_functions(module, nullptr);
    for (const char* name : kSubmodules) {
        // A plain attribute of `qel`: not entered in the table of loaded modules.
        PyRef submodule = PyRef::checked(PyModule_New(name));
        add_functions(submodule.get(), name);
        add_to_module(module, name, submodule.get());
    }
}

}  // namespace qel::python
