// The effects that query and change the dispatch store by hand and install a Python method
// definition. Each checks its fields completely and answers a bad field with an error value;
// a request whose fields pass reaches the step that is not built yet and stops there, before
// anything has been read or changed.
#include <fmt/format.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fx/effect_dispatch/handler_convention.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/entity_text_forms.hpp"

namespace qel::fx::codebase_manager_interface {
namespace {

using effect_dispatch::EffectRequest;
using layout_types::Any0_;

void write_stdout_line(const std::string& text) {
    const std::string line = text + '\n';
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(1, line.data() + done, line.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// The function hash field: present and a String.
std::optional<Any0_> check_function_hash(const EffectRequest& request) {
    const auto hash = request.field("qel_function_hash");
    if (!hash) return request.required("qel_function_hash");
    if (!effect_dispatch::string_text(*hash)) return request.wrong_kind("qel_function_hash", "a String", "String", *hash);
    return std::nullopt;
}

// What an insertion into the dispatch store carries, read off the method details.
struct MethodDetails {
    std::string method_hash;
    std::vector<Any0_> args_types;
    std::optional<Any0_> return_type;
    std::optional<Any0_> metadata;
};

[[noreturn]] void insert_into_dispatch_store(std::string_view /*function_hash*/, const MethodDetails& /*details*/) {
    panic("not yet implemented: insert_into_dispatch_store: implement the actual insertion logic");
}

}  // namespace

Any0_ list_in_dispatch_store_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "ListInDispatchStore");
    if (auto refusal = check_function_hash(request)) return *refusal;
    if (auto refusal = request.unexpected_field({"qel_function_hash"})) return *refusal;
    panic("not yet implemented: list_in_dispatch_store: implement listing all methods for a function");
}

Any0_ get_from_dispatch_store_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "GetFromDispatchStore");
    if (auto refusal = check_function_hash(request)) return *refusal;
    const auto args = request.field("args");
    if (!args) return request.required("args");
    if (!args->narrow<layout_types::Array_>()) return request.wrong_kind("args", "an Array", "Array", *args);
    if (auto refusal = request.unexpected_field({"qel_function_hash", "args"})) return *refusal;
    panic("not yet implemented: get_from_dispatch_store: implement the lookup logic with type matching");
}

Any0_ insert_into_dispatch_store_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "InsertIntoDispatchStore");
    if (auto refusal = check_function_hash(request)) return *refusal;
    const auto field = request.field("method_details");
    if (!field) return request.required("method_details");
    const auto details = field->narrow<layout_types::Dict_>();
    if (!details) return request.wrong_kind("method_details", "a Dict", "Dict", *field);
    if (auto refusal = request.unexpected_field({"qel_function_hash", "method_details"})) return *refusal;

    const auto hash = details->get(std::string_view("method_hash"));
    const auto hash_text = hash ? effect_dispatch::string_text(*hash) : std::nullopt;
    if (!hash_text) return request.error("'method_hash' is required in method_details");
    MethodDetails read{std::string(*hash_text), {}, details->get(std::string_view("return_type")),
                       details->get(std::string_view("metadata"))};
    if (auto types = details->get(std::string_view("args_types"))) {
        if (auto array = types->narrow<layout_types::Array_>()) {
            auto it = array->into_iter();
            while (auto element = it.next()) read.args_types.push_back(*element);
        }
    }
    insert_into_dispatch_store(*effect_dispatch::string_text(*request.field("qel_function_hash")), read);
}

Any0_ install_qel_function_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "InstallMethod");
    const auto method = request.field("method");
    if (!method || method->variant() != layout_types::Any0Variant::EntityUnidentifiedFields)
        return request.error("'method' is required in 'FX.InstallMethod(method=...)' and must be an EntityUnidentifiedFields");
    if (auto refusal = request.unexpected_field({"method"})) return *refusal;
    write_stdout_line("\xF0\x9F\x94\xA5\xF0\x9F\x94\xA5\xF0\x9F\x94\xA5" "a method_impl: " +
                      layout_types::debug_form(*method->narrow<layout_types::Entity_>()));
    write_stdout_line("\xE2\x9A\xA0\xEF\xB8\x8F todo: implement 'to_normalized_value'");
    panic("not yet implemented: Complete the Python code template generation - extract hash, build args string from "
          "args_, construct function def");
}

}  // namespace qel::fx::codebase_manager_interface
