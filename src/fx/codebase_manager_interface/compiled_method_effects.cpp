// The effects that register compiled methods, give signature codes and entry points, and show
// the method dispatch store and the legacy function specification store.
//
// A registration accepts only an entry point that this process already knows under the same
// signature code (a row of the compiled code base): the dispatch store later jumps to it through
// the adapter of that code, so an address taken from a request would let any value that reaches
// `run` redirect the process.
#include <fmt/format.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "fx/codebase_manager/compiled_methods_table.hpp"
#include "fx/codebase_manager/function_spec_store.hpp"
#include "fx/codebase_manager/get_rust_method_pointer.hpp"
#include "fx/codebase_manager/method_dispatch_store.hpp"
#include "fx/codebase_manager/signature_codes.hpp"
#include "fx/dbms/dict3_image.hpp"
#include "fx/effect_dispatch/handler_convention.hpp"
#include "layout_types/entity_fields.hpp"
#include "layout_types/inline_number.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::fx::codebase_manager_interface {
namespace {

namespace mem = various::memory;
namespace cm = codebase_manager;
using effect_dispatch::EffectRequest;
using layout_types::Any0_;
using layout_types::Any0Variant;

constexpr std::string_view kAdd = "AddCompiledMethodImplementationToStore";

void write_stdout_line(const std::string& text) {
    const std::string line = text + '\n';
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(1, line.data() + done, line.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// An integer of 0 to 2^64 - 1, whatever its integer layout.
std::optional<std::uint64_t> unsigned_64(const Any0_& v) {
    auto integer = v.narrow<layout_types::Int_>();
    if (!integer) return std::nullopt;
    const __int128 x = integer->to_i128();
    if (x < 0 || x > static_cast<__int128>(UINT64_MAX)) return std::nullopt;
    return static_cast<std::uint64_t>(x);
}

// The first string field name outside `declared`, as the unexpected-field error; the set prints
// in brackets, in the order given.
std::optional<Any0_> unexpected_field_listed(const EffectRequest& request, std::initializer_list<std::string_view> declared) {
    auto fields = layout_types::entity_fields(request.entity());
    if (!fields) return std::nullopt;
    auto keys = fields->keys();
    while (auto key = keys.next()) {
        auto name = effect_dispatch::string_text(*key);
        if (!name) continue;
        bool known = false;
        for (std::string_view d : declared) known = known || d == *name;
        if (known) continue;
        std::string set = "[";
        for (std::string_view d : declared) {
            if (set.size() > 1) set += ", ";
            set += fmt::format("\"{}\"", d);
        }
        set += "]";
        return request.error(fmt::format("Unexpected field '{}' in 'FX.{}'. Expected fields: {}", *name, request.effect(), set));
    }
    return std::nullopt;
}

bool known_entry_point(std::uint64_t address, std::uint32_t code) {
    for (const cm::GeneratedMethodRow& row : cm::kGeneratedMethodRows)
        if (row.signature_code == code && static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(row.entry)) == address)
            return true;
    return false;
}

std::string hex(std::span<const std::uint8_t> bytes) {
    std::string s;
    for (std::uint8_t b : bytes) s += fmt::format("{:02x}", b);
    return s;
}

Any0_ snapshot_key(const cm::MethodID& id) {
    if (id.tag == cm::MethodID::kSnapshot) return layout_types::qel_value_from_pointer(id.bytes.data());
    const std::string text = "\xF0\x9F\x97\xBF-" + hex(id.id_bytes());  // "🗿-"
    return Any0_::from(mem::EntityMut("MethodDefinition", mem::Shelf::Default).add_field("hash", std::string_view(text)).freeze());
}

Any0_ snapshot_value(const cm::MethodType& method) {
    if (const auto* compiled = std::get_if<cm::CompiledMethod>(&method)) {
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(compiled->entry));
        return layout_types::to_any0(mem::DictMut(mem::Shelf::Default)
                                         .insert(std::string_view("type"), std::string_view("CompiledMethod"))
                                         .insert(std::string_view("fn_ptr"), layout_types::uint64_value(address))
                                         .insert(std::string_view("method_sig_encoding"),
                                                 layout_types::inline_number<std::uint32_t>(13, compiled->signature_code))
                                         .freeze());
    }
    const auto& python = std::get<cm::PythonMethod>(method);
    const std::string text = fmt::format("PythonMethod(globals and function at {})", static_cast<const void*>(python.record.get()));
    return layout_types::to_any0(mem::DictMut(mem::Shelf::Default)
                                     .insert(std::string_view("type"), std::string_view("PythonMethod"))
                                     .insert(std::string_view("method_env_and_func"), std::string_view(text))
                                     .freeze());
}

}  // namespace

Any0_ add_compiled_qel_function_to_store_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, kAdd);
    const auto method = request.field("method");
    if (!method || method->variant() != Any0Variant::EntitySnapshot)
        return request.error("'method' is required in 'FX.AddCompiledMethodImplementationToStore(method=...)' and must be EntitySnapshot");
    const auto fn_field = request.field("fn_ptr");
    const auto fn_ptr = fn_field ? unsigned_64(*fn_field) : std::nullopt;
    if (!fn_ptr)
        return request.error("'fn_ptr' is required in 'FX.AddCompiledMethodImplementationToStore(fn_ptr=...)' and must be an integer");
    const auto sig_field = request.field("signature");
    const auto signature = sig_field ? sig_field->narrow<layout_types::Array_>() : std::nullopt;
    if (!signature)
        return request.error("'signature' is required in 'FX.AddCompiledMethodImplementationToStore(signature=...)' and must be an array");
    if (auto refusal = unexpected_field_listed(request, {"method", "fn_ptr", "signature"})) return *refusal;

    const auto code = cm::get_or_create_fn_signature_encoding(*signature);
    if (!code) return code.error();
    if (!known_entry_point(*fn_ptr, *code))
        return request.error("'fn_ptr' must be a known compiled entry point for this signature");

    write_stdout_line(fmt::format("\xF0\x9F\x94\xA5 add_compiled_method_to_method_dispatch_store inserting sig={}   method_sig_encoding={}   fn_ptr={}",
                                  layout_types::debug_form(layout_types::to_any0(*signature)), *code, *fn_ptr));
    const auto snapshot = method->to_bytes();
    cm::insert_into_method_dispatch_store(cm::MethodID::snapshot(std::span<const std::uint8_t, 28>(snapshot.data(), 28)),
                                          cm::CompiledMethod{*code, reinterpret_cast<cm::EntryPoint>(static_cast<std::uintptr_t>(*fn_ptr))});
    return effect_dispatch::success_entity("\xE2\x9C\x85 added compiled method");
}

Any0_ get_or_create_fn_signature_encoding_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "GetOrCreateFnSignatureEncoding");
    const auto field = request.field("signature");
    if (!field) return request.required("signature");
    const auto signature = field->narrow<layout_types::Array_>();
    if (!signature) return request.wrong_kind("signature", "an Array", "Array", *field);
    if (auto refusal = request.unexpected_field({"signature"})) return *refusal;
    const auto code = cm::get_or_create_fn_signature_encoding(*signature);
    if (!code) return code.error();
    return layout_types::inline_number<std::uint32_t>(13, *code);
}

Any0_ qel_function_store_snapshot_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "MethodStoreSnapshot");
    if (auto refusal = request.unexpected_field({})) return *refusal;
    const std::vector<cm::MethodRow> rows = cm::list_method_dispatch_store();
    mem::DictMut_ dict = mem::DictMut(mem::Shelf::Default);
    for (const auto& [id, method] : rows) {
        const Any0_ key = snapshot_key(id);
        const Any0_ value = snapshot_value(method);
        dict = std::move(dict).insert(key, value);
    }
    return layout_types::to_any0(std::move(dict).freeze());
}

Any0_ function_spec_store_snapshot_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "FunctionSpecStoreSnapshot");
    if (auto refusal = request.unexpected_field({})) return *refusal;
    const Any0_ content = dbms::dict3_on_shelf(cm::function_specification_store().snapshot());
    return Any0_::from(mem::EntityMut("Success", mem::Shelf::Default).add_field("content", content).freeze());
}

Any0_ get_rust_method_pointer_handler(const layout_types::Entity_& entity) {
    const effect_dispatch::EffectRequest request(entity, "GetRustMethodPointer");
    const auto field = request.field("method");
    if (!field) return request.required("method");
    const auto method = field->narrow<layout_types::Entity_>();
    if (!method) return request.wrong_kind("method", "an Entity", "Entity", *field);
    if (auto refusal = request.unexpected_field({"method"})) return *refusal;
    return cm::get_rust_method_pointer(*method);
}

}  // namespace qel::fx::codebase_manager_interface
