#include "fx/codebase_manager/legacy_call.hpp"

#include <cstring>

#include "fx/codebase_manager/apply_rust_function.hpp"
#include "fx/codebase_manager/function_spec_store.hpp"
#include "fx/codebase_manager/method_dispatch_store.hpp"
#include "fx/codebase_manager/method_signature_enum.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/uids.hpp"
#include "qel_functions/types/is_a.hpp"
#include "various/memory/builders.hpp"

namespace qel::fx::codebase_manager {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::Array_;
using layout_types::Dict_;
namespace mem = various::memory;

namespace {

std::vector<Any0_> elements(const Array_& a) {
    std::vector<Any0_> out;
    auto it = a.into_iter();
    while (auto e = it.next()) out.push_back(*e);
    return out;
}

std::optional<std::string_view> text_of(const Any0_& v) {
    auto s = v.narrow<layout_types::String_>();
    if (!s) return std::nullopt;
    return s->as_str();
}

Any0_ bool_false() {
    layout_types::Bool_ b;
    b.bytes = {8, 0};
    return Any0_::from(b);
}

Array_ array_of(const std::vector<Any0_>& values) {
    mem::ArrayMut_ out = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& v : values) out = std::move(out).append(v);
    return std::move(out).freeze();
}

// The attempt of one method specification: its result, or none to try the next.
std::optional<Any0_> attempt_eval(const Any0_& spec, const Array_& args, const std::vector<Any0_>& positional,
                                  const Dict_& kwargs, const std::vector<std::pair<Any0_, Any0_>>& keyword) {
    if (!spec.narrow<Dict_>()) return std::nullopt;
    auto signature_value = dict_get(spec, "signature");
    if (!signature_value) panic("Missing 'signature' in spec");
    auto signature = signature_value->narrow<Array_>();
    if (!signature) panic("'signature' is not an Array");
    auto table = extract_types_and_defaults(*signature);
    if (!table) panic_unwrap_err(table.error());
    const std::size_t n = table->names.size();

    // The first argument decides most refusals before any binding work.
    if (!positional.empty()) {
        if (n == 0) panic("A QelOp method must have a first argument");
        if (!table->types[0].to_Type()) panic("Expected a Type");
        if (!qel_functions::types::is_a(positional[0], table->types[0])) return std::nullopt;
    }
    std::size_t with_default = 0;
    for (const auto& d : table->defaults) with_default += d.has_value();
    const std::size_t m = positional.size() + keyword.size();
    if (m + with_default < n || m > n) return std::nullopt;
    for (const auto& [key, value] : keyword) {
        bool known = false;
        for (const Any0_& name : table->names) known = known || text_of(name) == text_of(key);
        if (!known) return std::nullopt;
    }
    if (has_positional_keyword_overlap(table->names, table->flags, positional.size(), kwargs)) return std::nullopt;

    bool any_flag = false;
    for (const Any0_& f : table->flags) any_flag = any_flag || bool_value(f);
    std::optional<Array_> final_array;
    std::vector<Any0_> final_args;
    if (keyword.empty() && positional.size() == n && !any_flag) {
        final_array = args;
        final_args = positional;
    } else {
        std::vector<std::optional<Any0_>> slots(n);
        for (std::size_t i = 0; i < n; ++i) {
            auto name = text_of(table->names[i]);
            for (const auto& [key, value] : keyword)
                if (name && text_of(key) == name) {
                    slots[i] = value;
                    break;
                }
        }
        // The filling rule of fill_in_missing_list, on the slots as they stand.
        std::size_t next = 0;
        bool exhausted = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (slots[i] || exhausted) continue;
            if (next == positional.size()) {
                exhausted = true;
                continue;
            }
            if (bool_value(table->flags[i])) return std::nullopt;
            slots[i] = positional[next++];
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (slots[i]) final_args.push_back(*slots[i]);
            else if (table->defaults[i]) final_args.push_back(*table->defaults[i]);
            else return std::nullopt;
        }
        final_array = array_of(final_args);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!qel_functions::types::is_a(final_args[i], table->types[i])) return std::nullopt;

    auto method = dict_get(spec, "method");
    if (!method) panic("Missing 'method' in spec");
    auto snapshot = method->as<layout_types::EntitySnapshot_>();
    if (!snapshot) panic("'method' is not an EntitySnapshot");
    auto implementation =
        get_from_method_dispatch_store(MethodID::snapshot(std::span<const std::uint8_t, 28>(snapshot->bytes)));
    if (!implementation) panic_unwrap_none();
    if (auto* compiled = std::get_if<CompiledMethod>(&*implementation)) {
        const MethodSignatureEnum code = method_signature_from_u32(compiled->signature_code);
        TrampolineOutput out = apply_rust_function_from_iter(compiled->entry, code, final_array->into_iter());
        if (!out) panic_unwrap_err(out.error());
        return *out;
    }
    return std::get<PythonMethod>(*implementation).record->call(final_args);
}

}  // namespace

bool bool_value(const Any0_& v) {
    auto b = v.as<layout_types::Bool_>();
    if (!b) return false;
    if (b->bytes[1] > 1) panic("Invalid encoding for Bool instance encountered in to_native()");
    return b->bytes[1] == 1;
}

std::vector<std::pair<Any0_, Any0_>> dict_pairs(const Dict_& d) {
    std::vector<std::pair<Any0_, Any0_>> out;
    const Any0_ any = layout_types::to_any0(d);
    auto collect = [&](auto items) {
        while (auto p = items.next()) out.push_back(*p);
    };
    if (auto d1 = any.as<layout_types::Dict1_>()) collect(d1->items());
    else if (auto d2 = any.as<layout_types::Dict2_>()) collect(d2->items());
    else panic("not yet implemented: reading the pairs of a Dict3");
    return out;
}

std::optional<Any0_> dict_get(const Any0_& d, std::string_view key) {
    if (auto d1 = d.as<layout_types::Dict1_>()) return d1->get(key);
    if (auto d2 = d.as<layout_types::Dict2_>()) return d2->get(key);
    if (d.variant() == Any0Variant::Dict3) panic("not yet implemented: reading a key of a Dict3");
    return std::nullopt;
}

std::expected<ParameterTable, std::string> extract_types_and_defaults(const Array_& signature) {
    ParameterTable t;
    auto it = signature.into_iter();
    while (auto e = it.next()) {
        if (!e->narrow<Dict_>()) return std::unexpected("the values of the 'sig' input array MUST be dicts");
        auto name = dict_get(*e, "name");
        if (!name) return std::unexpected("the values of the 'sig' input array MUST have a 'name' key");
        auto type = dict_get(*e, "type");
        if (!type) return std::unexpected("the values of the 'sig' input array MUST have a 'type' key");
        t.types.push_back(*type);
        t.defaults.push_back(dict_get(*e, "default"));
        t.names.push_back(*name);
        auto flag = dict_get(*e, "required_by_keyword");
        if (flag && flag->variant() != Any0Variant::Bool) panic("'required_by_keyword' is not a Bool");
        t.flags.push_back(flag ? *flag : bool_false());
    }
    return t;
}

std::expected<Array_, std::string> fill_in_missing_list(const Array_& v, const Array_& vals_to_fill,
                                                        const Array_& required_by_keyword) {
    const std::vector<Any0_> slots = elements(v), flags = elements(required_by_keyword);
    auto values = vals_to_fill.into_iter();
    bool exhausted = false;
    // Each slot is written as an array of no or one value; an empty vector writes an empty array.
    std::vector<std::vector<Any0_>> out;
    for (std::size_t i = 0; i < slots.size() && i < flags.size(); ++i) {
        auto slot = slots[i].narrow<Array_>();
        if (!slot)
            return std::unexpected(
                "In fill_in_missing_list: The input list contains a value that is not an Array. Something is "
                "seriously wrong 💥");
        if (!slot->is_empty()) {
            out.push_back(elements(*slot));
            continue;
        }
        if (exhausted) {
            out.emplace_back();
            continue;
        }
        auto next = values.next();
        if (!next) {
            exhausted = true;
            out.emplace_back();
            continue;
        }
        if (bool_value(flags[i]))
            return std::unexpected(
                "An argument was passed as an 'arg', but was specified as 'required_by_keyword' in the function "
                "specification.");
        out.push_back({*next});
    }
    mem::ArrayMut_ result = mem::ArrayMut(mem::Shelf::Default);
    for (const auto& slot : out) result = std::move(result).append(slot);
    return std::move(result).freeze();
}

bool has_positional_keyword_overlap(const std::vector<Any0_>& names, const std::vector<Any0_>& flags,
                                    std::size_t count, const Dict_& kwargs) {
    if (count == 0) return false;
    const auto keyword = dict_pairs(kwargs);
    std::size_t counted = 0;
    for (std::size_t i = 0; i < names.size() && i < flags.size() && counted < count; ++i) {
        if (bool_value(flags[i])) continue;
        ++counted;
        for (const auto& [key, value] : keyword)
            if (text_of(key) && text_of(key) == text_of(names[i])) return true;
    }
    return false;
}

std::array<std::uint8_t, 28> function_key_of(const layout_types::QelOpEmptyUID_& op) {
    std::array<std::uint8_t, 22> uid;
    std::memcpy(uid.data(), op.bytes.data() + 1, 22);
    return function_key(uid);
}

std::string missing_specification_text(const std::array<std::uint8_t, 28>& key) {
    // The printed key: the type is always "FunctionDefinition", the rest the function's UID.
    layout_types::SnapshotUID_ uid;
    std::memcpy(uid.bytes.data(), key.data() + 6, 22);
    return "Function specification with uid 'ET.FunctionDefinition('" + uid.to_string() +
           "')' not found in function_specification_store";
}

LegacyCallResult call_legacy_function(const layout_types::QelOpEmptyUID_& op, const Array_& args,
                                      const Dict_& kwargs) {
    const auto key = function_key_of(op);
    auto spec = get_from_function_spec_store(layout_types::EntitySnapshot_::from_ptr(key.data()));
    if (!spec) return std::unexpected(missing_specification_text(key));
    const std::vector<Any0_> positional = elements(args);
    const auto keyword = dict_pairs(kwargs);
    auto it = spec->into_iter();
    while (auto method_spec = it.next())
        if (auto result = attempt_eval(*method_spec, args, positional, kwargs, keyword)) return result;
    return std::optional<Any0_>{};
}

}  // namespace qel::fx::codebase_manager
