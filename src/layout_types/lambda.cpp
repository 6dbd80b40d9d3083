// Lambda values: the header 71/5 and one ET.LambdaFunction entity holding the parameters, the
// body expression and what specialisation resolved. A call binds the parameters and evaluates the
// body with the evaluator, forcing a lazy result.
#include <array>
#include <cstring>

#include "kit/panic.hpp"
#include "layout_types/callable_values.hpp"
#include "qel_functions/evaluation/evaluator_entries.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types {

namespace mem = various::memory;
namespace ev = qel_functions::evaluation;

namespace {

constexpr std::array<std::uint8_t, 2> kLambdaHeader{71, 5};

Entity_ entity_after_header(const std::uint8_t* p, const char* owner) {
    auto e = qel_value_from_pointer_no_copy(p + 2).to_Entity();
    if (!e) panic(std::string(owner) + " does not hold an entity");
    return *e;
}

Dict_ empty_dict() { return mem::DictMut(mem::Shelf::Default).freeze(); }

}  // namespace

Lambda_ lambda_new(const Entity_& entity) {
    // A failed specialisation is not reported: the lambda keeps the entity it was given.
    auto specialised = ev::evaluator_entries().specialize_lambda_entity(entity);
    const Entity_ stored = specialised ? *specialised : entity;
    auto h = mem::BufMut(mem::Shelf::Default).push_raw(kLambdaHeader).append(to_any0(stored)).freeze();
    const std::uint8_t* p;
    std::memcpy(&p, h.data() + 1, sizeof p);
    return Lambda_::at(p);
}

Entity_ lambda_entity(const Lambda_& l) { return entity_after_header(l.ptr(), "Lambda"); }

CallOutcome lambda_call_with_args_and_kwargs(const Lambda_& l, const Array_& args, const Dict_& kwargs) {
    auto copied = qel_value_from_pointer(l.ptr() + 2).to_Entity();
    if (!copied) panic("Lambda does not hold an entity");
    const ev::EvaluatorEntries& evaluator = ev::evaluator_entries();
    auto bindings = evaluator.prepare_callable_bindings("Lambda", "LambdaFunction", *copied, args, kwargs);
    if (!bindings) return std::unexpected(bindings.error());
    auto body = copied->get(std::string_view("body"));
    std::optional<Entity_> body_entity = body ? body->to_Entity() : std::nullopt;
    if (!body_entity) return std::unexpected(error_with_what("EvaluationError", "ET.LambdaFunction.body must be an expression entity"));
    auto value = evaluator.evaluate_expression(*body_entity, *bindings);
    if (!value) return std::unexpected(error_with_what("EvaluationError", value.error()));
    auto forced = ev::force_lazy_result(*value);
    if (!forced) return std::unexpected(error_with_what("EvaluationError", forced.error()));
    return *forced;
}

CallOutcome lambda_call_with_args(const Lambda_& l, const Array_& args) {
    return lambda_call_with_args_and_kwargs(l, args, empty_dict());
}

std::pair<std::string, bool> lambda_pretty_print(const Lambda_& l, std::size_t indent, bool force) {
    auto [entity_text, multi] = lambda_entity(l).pretty_print(indent + 1, false);
    if (!force && !multi) {
        std::string t = "Lambda(" + entity_text + ")";
        if (t.size() <= 80 || indent >= 10) return {std::move(t), false};
    }
    return {"Lambda(" + entity_text + "\n" + std::string(2 * indent, ' ') + ")", true};
}

}  // namespace qel::layout_types
