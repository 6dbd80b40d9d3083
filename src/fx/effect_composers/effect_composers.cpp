// FX.Race, FX.Parallel and FX.Sequential: effects that run other effects through `run`.
#include <fmt/format.h>

#include <expected>
#include <string>
#include <vector>

#include "fx/effect_composers/effect_composers.hpp"
#include "fx/effect_composers/composer_threads.hpp"
#include "fx/effect_dispatch/handler_convention.hpp"
#include "fx/effect_dispatch/run_effect.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "various/memory/builders.hpp"

namespace qel::fx::effect_composers {
namespace {

using effect_dispatch::EffectRequest;
using layout_types::Any0_;
using layout_types::FXInstance_;

// The effects of "fx" in order, or the message naming the first element that is no FX instance
// (with its primary type for the parallel composer).
std::expected<FxList, std::string> collect_fx_list(const layout_types::Array_& fx, bool with_type) {
    FxList list;
    list.reserve(4);
    auto it = fx.into_iter();
    for (std::size_t i = 0; auto element = it.next(); ++i) {
        if (auto instance = element->as<FXInstance_>()) {
            list.push_back(*instance);
            continue;
        }
        std::string message = fmt::format("fx array element {} must be an FX instance", i);
        if (with_type) message += ", got " + effect_dispatch::primary_type_text(*element);
        return std::unexpected(std::move(message));
    }
    return list;
}

// The "fx" field read and checked by the convention, or the error value to answer with.
std::expected<layout_types::Array_, Any0_> fx_field(const EffectRequest& request) {
    auto fx = request.field("fx");
    if (!fx) return std::unexpected(request.required("fx"));
    auto array = fx->narrow<layout_types::Array_>();
    if (!array) return std::unexpected(request.wrong_kind("fx", "an Array", "Array", *fx));
    if (auto unexpected = request.unexpected_field({"fx"})) return std::unexpected(*unexpected);
    return *array;
}

// A result that an ended composer thread handed over, placed on the calling thread's shelf.
Any0_ on_this_shelf(const std::vector<std::uint8_t>& bytes) { return layout_types::qel_value_from_pointer(bytes.data()); }

}  // namespace

std::expected<FxList, std::string> collect_fx_list_for_race(const layout_types::Array_& fx) { return collect_fx_list(fx, false); }
std::expected<FxList, std::string> collect_fx_list_for_parallel(const layout_types::Array_& fx) { return collect_fx_list(fx, true); }

Any0_ race_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "Race");
    auto fx = fx_field(request);
    if (!fx) return fx.error();
    auto list = collect_fx_list_for_race(*fx);
    if (!list) return request.error(list.error());
    if (list->empty()) return request.error("fx array must not be empty for Race");
    // The first result handed over wins; the others are dropped. Every racer ends before the
    // race returns, so a race lasts as long as its slowest effect.
    std::optional<std::vector<std::uint8_t>> first;
    bool panicked = false;
    run_on_composer_threads(*list, [&](std::size_t, InnerOutcome outcome) {
        if (!outcome)
            panicked = true;
        else if (!first)
            first = std::move(*outcome);
    });
    if (panicked) qel::panic("a scoped thread panicked");
    if (!first) return request.error("All racing effects failed or panicked");
    return on_this_shelf(*first);
}

Any0_ parallel_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "Parallel");
    auto fx = fx_field(request);
    if (!fx) return fx.error();
    auto list = collect_fx_list_for_parallel(*fx);
    if (!list) return request.error(list.error());
    std::vector<InnerOutcome> outcomes(list->size());
    run_on_composer_threads(*list, [&](std::size_t i, InnerOutcome outcome) { outcomes[i] = std::move(outcome); });
    std::vector<Any0_> results;
    results.reserve(outcomes.size());
    for (const InnerOutcome& outcome : outcomes)
        results.push_back(outcome ? layout_types::qel_value_from_pointer_no_copy(outcome->data())
                                  : request.error("Thread panicked during effect execution"));
    return layout_types::to_any0(various::memory::array_from_iter(results));
}

Any0_ sequential_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "Sequential");
    auto fx = fx_field(request);
    if (!fx) return fx.error();
    std::vector<Any0_> results;
    auto it = fx->into_iter();
    for (std::size_t i = 0; auto element = it.next(); ++i) {
        auto instance = element->as<FXInstance_>();
        if (!instance)
            return request.error(fmt::format("fx array element {} must be an FX instance, got {}", i,
                                             effect_dispatch::primary_type_text(*element)));
        results.push_back(effect_dispatch::run_fx_instance(*instance));
    }
    return layout_types::to_any0(various::memory::array_from_iter(results));
}

}  // namespace qel::fx::effect_composers
