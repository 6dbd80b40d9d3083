#include "fx/codebase_manager/partial_eval.hpp"

#include "fx/codebase_manager/function_spec_store.hpp"
#include "fx/codebase_manager/legacy_call.hpp"
#include "fx/codebase_manager/op_call.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/types/is_a.hpp"
#include "various/memory/builders.hpp"

namespace qel::fx::codebase_manager {

using layout_types::Any0_;
using layout_types::Array_;
using layout_types::Dict_;
namespace mem = various::memory;

namespace {

std::optional<std::string_view> text_of(const Any0_& v) {
    auto s = v.narrow<layout_types::String_>();
    if (!s) return std::nullopt;
    return s->as_str();
}

ParameterTable signature_of(const Any0_& definition) {
    auto signature_value = dict_get(definition, "signature");
    if (!signature_value) panic("Missing 'signature' in spec");
    auto signature = signature_value->narrow<Array_>();
    if (!signature) panic("'signature' is not an Array");
    auto table = extract_types_and_defaults(*signature);
    if (!table) panic_unwrap_err(table.error());
    return std::move(*table);
}

}  // namespace

std::optional<CompletedTail> complete_tail_arguments(const Any0_& definition, const Array_& args,
                                                     const Dict_& kwargs) {
    const ParameterTable table = signature_of(definition);
    if (table.names.empty()) return std::nullopt;  // nothing left for the piped value
    const std::size_t n = table.names.size() - 1;
    std::size_t with_default = 0;
    for (std::size_t i = 1; i <= n; ++i) with_default += table.defaults[i].has_value();
    const auto keyword = dict_pairs(kwargs);
    const std::size_t positional = args.length();
    const std::size_t m = positional + keyword.size();
    // The counts first: they refuse most methods before any lookup by name.
    if (m > n || m + with_default < n) return std::nullopt;

    const std::vector<Any0_> names(table.names.begin() + 1, table.names.end());
    const std::vector<Any0_> flags(table.flags.begin() + 1, table.flags.end());
    for (const auto& [key, value] : keyword) {
        bool known = false;
        for (const Any0_& name : names) known = known || (text_of(key) && text_of(name) == text_of(key));
        if (!known) return std::nullopt;
    }
    if (has_positional_keyword_overlap(names, flags, positional, kwargs)) return std::nullopt;

    mem::ArrayMut_ slots = mem::ArrayMut(mem::Shelf::Default);
    mem::ArrayMut_ flag_array = mem::ArrayMut(mem::Shelf::Default);
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<Any0_> slot;
        for (const auto& [key, value] : keyword)
            if (text_of(key) && text_of(key) == text_of(names[i])) {
                slot.push_back(value);
                break;
            }
        slots = std::move(slots).append(slot);
    }
    const Array_ slot_array = std::move(slots).freeze();
    for (const Any0_& f : flags) flag_array = std::move(flag_array).append(f);
    auto filled = fill_in_missing_list(slot_array, args, std::move(flag_array).freeze());
    if (!filled) return std::nullopt;

    CompletedTail out;
    out.types = table.types;
    auto it = filled->into_iter();
    for (std::size_t i = 0; i < n; ++i) {
        auto slot = it.next();
        auto slot_values = slot ? slot->narrow<Array_>() : std::nullopt;
        std::optional<Any0_> value;
        if (slot_values) {
            auto s = slot_values->into_iter();
            value = s.next();
        }
        if (!value) value = table.defaults[i + 1];
        if (!value) return std::nullopt;
        out.values.push_back(*value);
    }
    return out;
}

bool attempt_partial_eval(const Dict_& definition, const Array_& args, const Dict_& kwargs) {
    const Any0_ d = layout_types::to_any0(definition);
    auto completed = complete_tail_arguments(d, args, kwargs);
    if (!completed) return false;
    for (std::size_t i = 0; i < completed->values.size(); ++i) {
        const Any0_& type = completed->types[i + 1];
        if (!type.to_Type()) panic("Expected a Type");
        if (!qel_functions::types::is_a(completed->values[i], type)) return false;
    }
    return true;
}

std::expected<bool, std::string> can_prepare_legacy_pipeline_partial(const layout_types::QelOpEmptyUID_& op,
                                                                     const Array_& args, const Dict_& kwargs) {
    const auto key = function_key_of(op);
    auto spec = get_from_function_spec_store(layout_types::EntitySnapshot_::from_ptr(key.data()));
    if (!spec) return std::unexpected(missing_specification_text(key));
    auto it = spec->into_iter();
    while (auto definition = it.next()) {
        auto dict = definition->narrow<Dict_>();
        if (dict && attempt_partial_eval(*dict, args, kwargs)) return true;
    }
    return false;
}

}  // namespace qel::fx::codebase_manager
