// Simple method values: the header 71/6 and one ET.SimpleQelMethod entity whose fields are the
// parameters ("args"), the statements ("body") and an optional "return_type". The evaluator runs
// them; this file wraps, prints and decides when a call is only a pipeline partial.
#include <array>
#include <cstring>

#include "fx/codebase_manager/pipeline_values.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/callable_values.hpp"
#include "qel_functions/evaluation/evaluator_entries.hpp"
#include "various/equality.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types {

namespace mem = various::memory;
namespace ev = qel_functions::evaluation;

namespace {

constexpr std::array<std::uint8_t, 2> kSimpleQelMethodHeader{71, 6};
constexpr std::string_view kLabel = "SimpleQelMethod";

Dict_ empty_dict() { return mem::DictMut(mem::Shelf::Default).freeze(); }

bool has_simple_qel_method_token(const Entity_& entity) {
    auto token = fx::type_store_manager::get_or_generate_encoding("SimpleQelMethod");
    if (!token) panic("ErrorType: Could not get or generate encoding in constructor");
    const ValueBytes bytes = entity.to_bytes();
    return bytes.size() >= 6 && std::memcmp(bytes.data() + 1, token->data(), 5) == 0;
}

CallOutcome run(const SimpleQelMethod_& m, const Array_& args, const Dict_& kwargs, ev::InputPolicy policy) {
    return ev::evaluator_entries().evaluate_simple_qel_method_with_input_policy(simple_qel_method_entity(m), args,
                                                                                kwargs, policy);
}

}  // namespace

std::expected<SimpleQelMethod_, Any0_> simple_qel_method_new(const Entity_& entity) {
    if (entity.layout() != Any0Variant::EntityUnidentifiedFields || !has_simple_qel_method_token(entity))
        return std::unexpected(error_with_what("EvaluationError", "SimpleQelMethod expects an ET.SimpleQelMethod entity"));
    auto h = mem::BufMut(mem::Shelf::Default).push_raw(kSimpleQelMethodHeader).append(to_any0(entity)).freeze();
    const std::uint8_t* p;
    std::memcpy(&p, h.data() + 1, sizeof p);
    return SimpleQelMethod_::at(p);
}

Entity_ simple_qel_method_entity(const SimpleQelMethod_& m) {
    auto e = qel_value_from_pointer_no_copy(m.ptr() + 2).to_Entity();
    if (!e) panic("SimpleQelMethod does not hold an entity");
    return *e;
}

CallOutcome simple_qel_method_call_with_args(const SimpleQelMethod_& m, const Array_& args) {
    return run(m, args, empty_dict(), ev::InputPolicy::Validate);
}

CallOutcome simple_qel_method_call_with_prevalidated_inputs(const SimpleQelMethod_& m, const Array_& args) {
    return run(m, args, empty_dict(), ev::InputPolicy::Prevalidated);
}

bool inputs_are_covered_by_signature(const SimpleQelMethod_& m, const Array_& signature) {
    auto args = simple_qel_method_entity(m).get(std::string_view("args"));
    std::optional<Array_> params = args ? args->narrow<Array_>() : std::nullopt;
    if (!params) return false;
    if (params->length() != signature.length()) return false;
    ArrayIterator p = params->into_iter();
    ArrayIterator s = signature.into_iter();
    while (true) {
        auto param = p.next();
        auto type = s.next();
        if (!param || !type) return true;
        auto entity = param->to_Entity();
        if (!entity) return false;
        auto declared = entity->get(std::string_view("type"));
        if (!declared) continue;
        if (!declared->to_Type() || !type->to_Type()) return false;
        if (!various::semantic_equal(*declared, *type)) return false;
    }
}

CallOutcome simple_qel_method_call_or_pipeline_partial(const SimpleQelMethod_& m, const Array_& args,
                                                       const Dict_& kwargs) {
    const ev::EvaluatorEntries& evaluator = ev::evaluator_entries();
    const Entity_ entity = simple_qel_method_entity(m);
    auto complete = evaluator.callable_arguments_are_complete(kLabel, kLabel, entity, args, kwargs);
    if (!complete) return std::unexpected(complete.error());
    if (*complete) return run(m, args, kwargs, ev::InputPolicy::Validate);
    auto after_pipe = evaluator.callable_arguments_complete_after_pipeline_arg(kLabel, kLabel, entity, args, kwargs);
    if (after_pipe && *after_pipe) {
        auto chain = fx::codebase_manager::prepare_qelop_for_pipeline(*Any0_::from(m).to_QelOp(), args, kwargs);
        if (!chain) return std::unexpected(error_with_what("EvaluationError", chain.error()));
        return Any0_::from(*chain);
    }
    // The evaluator reports the missing argument.
    return run(m, args, kwargs, ev::InputPolicy::Validate);
}

std::pair<std::string, bool> simple_qel_method_pretty_print(const SimpleQelMethod_& m, std::size_t indent,
                                                            bool force) {
    auto [entity_text, multi] = simple_qel_method_entity(m).pretty_print(indent + 1, false);
    if (!force && !multi) {
        std::string t = "SimpleQelMethod(" + entity_text + ")";
        if (t.size() <= 80 || indent >= 10) return {std::move(t), false};
    }
    return {"SimpleQelMethod(" + entity_text + "\n" + std::string(2 * indent, ' ') + ")", true};
}

}  // namespace qel::layout_types
