// List, set and dict comprehensions: every frame the generators and filters produce is computed
// first, then the result expression is evaluated once per frame.
#include <fmt/format.h>

#include <cstring>
#include <string>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "layout_types/array_iterators.hpp"
#include "layout_types/text_forms.hpp"
#include "union_types/type_string.hpp"
#include "various/expression_evaluator/evaluator_parts.hpp"
#include "various/memory/builders.hpp"

namespace qel::various::expression_evaluator {

using namespace layout_types;
namespace mem = various::memory;

namespace {

using Frames = std::vector<ExpressionBindings>;

std::string bytes_key(const Any0_& value) {
    const ValueBytes b = value.to_bytes();
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

std::expected<void, std::string> bind_comprehension_target(const Any0_& target, const Any0_& value,
                                                           const ExpressionBindings& frame) {
    const DepthGuard depth;
    if (depth.exceeded()) return std::unexpected(std::string(kNestingTooDeep));
    auto entity = target.to_Entity();
    if (!entity) return std::unexpected(std::string("Comprehension target is not an ET expression"));
    if (is_kind(*entity, NodeKind::Variable)) {
        auto name_value = required_field(*entity, "name");
        if (!name_value) return std::unexpected(std::move(name_value.error()));
        auto name = name_value->narrow<String_>();
        if (!name) return std::unexpected(std::string("Comprehension target variable name is not a String"));
        frame.bind_name(name->as_str(), value);
        return {};
    }
    if (is_kind(*entity, NodeKind::List) || is_kind(*entity, NodeKind::Tuple)) {
        auto elements_value = required_field(*entity, "elements");
        if (!elements_value) return std::unexpected(std::move(elements_value.error()));
        auto targets = elements_value->narrow<Array_>();
        if (!targets) return std::unexpected(std::string("Comprehension destructuring target elements are not an Array"));
        auto items = value.narrow<Array_>();
        if (!items) return std::unexpected("Cannot unpack non-Array comprehension value " + debug_form(value));
        if (items->length() != targets->length())
            return std::unexpected(fmt::format("Cannot unpack comprehension value with {} item(s) into {} target(s)",
                                               items->length(), targets->length()));
        ArrayIterator t = targets->into_iter();
        ArrayIterator v = items->into_iter();
        while (auto one = t.next()) {
            auto bound = bind_comprehension_target(*one, *v.next(), frame);
            if (!bound) return bound;
        }
        return {};
    }
    return std::unexpected("Unsupported comprehension target: " + node_type_text(*entity));
}

std::expected<void, std::string> comprehension_terminal_bindings(const Array_& generators, std::uint64_t depth_index,
                                                                 const ExpressionBindings& bindings, Frames& out) {
    const DepthGuard depth;
    if (depth.exceeded()) return std::unexpected(std::string(kNestingTooDeep));
    if (depth_index == generators.length()) {
        out.push_back(bindings.child());
        return {};
    }
    ArrayIterator it = generators.into_iter();
    std::optional<Any0_> generator;
    for (std::uint64_t i = 0; i <= depth_index; ++i) generator = it.next();
    if (!generator) return std::unexpected(std::string("Missing comprehension generator"));
    auto entity = generator->to_Entity();
    if (!entity) return std::unexpected(std::string("Comprehension generator is not an ET entity"));
    if (!is_kind(*entity, NodeKind::ComprehensionFor))
        return std::unexpected(std::string("ET comprehension generators must be ET.ComprehensionFor values"));
    auto iterable_node = required_field(*entity, "iterable");
    if (!iterable_node) return std::unexpected(std::move(iterable_node.error()));
    auto iterable = evaluate_child(*iterable_node, bindings);
    if (!iterable) return std::unexpected(std::move(iterable.error()));
    auto items = iterable->narrow<Array_>();
    if (!items) return std::unexpected(std::string("Comprehensions currently require Array iterables"));
    auto target = required_field(*entity, "target");
    if (!target) return std::unexpected(std::move(target.error()));
    auto filters_value = required_field(*entity, "filters");
    if (!filters_value) return std::unexpected(std::move(filters_value.error()));
    auto filters = filters_value->narrow<Array_>();
    if (!filters) return std::unexpected(std::string("ET.ComprehensionFor.filters must be an Array"));
    ArrayIterator item_it = items->into_iter();
    while (auto item = item_it.next()) {
        const ExpressionBindings frame = bindings.child();
        auto bound = bind_comprehension_target(*target, *item, frame);
        if (!bound) return bound;
        bool kept = true;
        ArrayIterator filter_it = filters->into_iter();
        while (auto filter = filter_it.next()) {
            auto v = evaluate_child(*filter, frame);
            if (!v) return std::unexpected(std::move(v.error()));
            auto truth = expression_truthiness(*v);
            if (!truth) return std::unexpected(std::move(truth.error()));
            if (!*truth) {
                kept = false;
                break;
            }
        }
        if (!kept) continue;
        auto inner = comprehension_terminal_bindings(generators, depth_index + 1, frame, out);
        if (!inner) return inner;
    }
    return {};
}

std::expected<Frames, std::string> evaluate_comprehension_frames(const Entity_& node,
                                                                 const ExpressionBindings& bindings) {
    auto generators_value = required_field(node, "generators");
    if (!generators_value) return std::unexpected(std::move(generators_value.error()));
    auto generators = generators_value->narrow<Array_>();
    if (!generators) return std::unexpected(std::string("ET comprehension generators must be an Array"));
    Frames frames;
    auto done = comprehension_terminal_bindings(*generators, 0, bindings, frames);
    if (!done) return std::unexpected(std::move(done.error()));
    return frames;
}

}  // namespace

Outcome evaluate_comprehension(const Entity_& node, NodeKind kind, const ExpressionBindings& bindings) {
    const bool is_dict = kind == NodeKind::DictionaryComprehension;
    std::optional<Any0_> element, key, value;
    if (is_dict) {
        auto k = required_field(node, "key");
        if (!k) return k;
        auto v = required_field(node, "value");
        if (!v) return v;
        key = *k;
        value = *v;
    } else {
        auto e = required_field(node, "element");
        if (!e) return e;
        element = *e;
    }
    auto frames = evaluate_comprehension_frames(node, bindings);
    if (!frames) return std::unexpected(std::move(frames.error()));
    if (is_dict) {
        // A later key with the same encoding replaces the value; keys keep their first place.
        std::vector<std::pair<Any0_, Any0_>> entries;
        boost::unordered_flat_map<std::string, std::size_t> at;
        for (const ExpressionBindings& frame : *frames) {
            auto k = evaluate_child(*key, frame);
            if (!k) return k;
            auto v = evaluate_child(*value, frame);
            if (!v) return v;
            auto [it, fresh] = at.emplace(bytes_key(*k), entries.size());
            if (fresh) entries.emplace_back(*k, *v);
            else entries[it->second].second = *v;
        }
        mem::DictMut_ d = mem::DictMut(mem::Shelf::Default);
        for (const auto& [k, v] : entries) d = std::move(d).insert(k, v);
        return to_any0(std::move(d).freeze());
    }
    std::vector<Any0_> results;
    boost::unordered_flat_set<std::string> seen;
    for (const ExpressionBindings& frame : *frames) {
        auto v = evaluate_child(*element, frame);
        if (!v) return v;
        if (kind == NodeKind::SetComprehension && !seen.insert(bytes_key(*v)).second) continue;
        results.push_back(*v);
    }
    if (kind == NodeKind::ListComprehension) return to_any0(mem::array_from_iter(results));
    mem::SetMut_ s = mem::SetMut(mem::Shelf::Default);
    for (const Any0_& v : results) s = std::move(s).insert(v);
    return to_any0(std::move(s).freeze());
}

}  // namespace qel::various::expression_evaluator
