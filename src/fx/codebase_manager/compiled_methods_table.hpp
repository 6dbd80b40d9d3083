#pragma once
// The tables that the build generates from the registrations of the compiled methods
// (tools/gen_compiled_methods.py): one row per method, functions by ascending UID and each
// function's methods in declaration order, which is also the order in which a call tries them.
// The rows, the method pointer lookup and the function specifications all read these arrays, so
// they hold the same methods under the same UIDs and signature codes.
#include <cstdint>
#include <span>
#include <string_view>

namespace qel::fx::codebase_manager {

// The address of a compiled method's function; it is called only through its row's code.
using EntryPoint = void (*)();

// The last twelve bytes of every UID of the compiled code base, as text.
inline constexpr std::string_view kCodeBasePart = "547665765756754367657671";

struct GeneratedMethodRow {
    std::string_view uid;  // "🧊-", 20 lowercase hex digits, "-", the code-base part: 50 bytes
    std::uint32_t signature_code;
    EntryPoint entry;
};

// How a kind is stored in a function specification: `Any`, one of the named union constants
// (index: `union_types::NamedType`) or one layout type (index: the layout's variant).
enum class KindForm : std::uint8_t { Any, Union, Layout };
struct KindRef {
    KindForm form;
    std::uint8_t index;
};

struct GeneratedParameter {
    std::string_view name;
    KindRef kind;
};
struct GeneratedMethodSpec {  // parallel to the rows
    std::uint32_t first_parameter;
    std::uint32_t parameter_count;
    KindRef result;
};
struct GeneratedFunction {  // ascending UID; its methods are rows [first_method, first_method + method_count)
    std::string_view uid;
    std::uint32_t first_method;
    std::uint32_t method_count;
};

// The parameter kinds (call order, `arity` of them) and the result kind of one signature code.
struct SignatureKinds {
    std::uint8_t arity;
    KindRef params[5];
    KindRef result;
};

extern const std::span<const GeneratedMethodRow> kGeneratedMethodRows;
extern const std::span<const GeneratedParameter> kGeneratedParameters;
extern const std::span<const GeneratedMethodSpec> kGeneratedMethodSpecs;
extern const std::span<const GeneratedFunction> kGeneratedFunctions;
// Indexed by signature code, 0 to kMethodSignatureCount - 1.
extern const std::span<const SignatureKinds> kSignatureKinds;

}  // namespace qel::fx::codebase_manager
