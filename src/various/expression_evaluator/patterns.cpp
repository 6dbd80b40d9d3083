// The patterns of match cases: wildcard, capture, value (semantic equality), sequence and or.
// Matching writes no binding; the match statement decides where the captures go.
#include <fmt/format.h>

#include <array>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "various/equality.hpp"
#include "various/expression_evaluator/evaluator_parts.hpp"

namespace qel::various::expression_evaluator {

using namespace layout_types;

namespace {

// In the order they are tested.
enum class PatternKind : std::uint8_t { Wildcard, Capture, Value, Sequence, Or, Count };

constexpr std::array<std::string_view, static_cast<std::size_t>(PatternKind::Count)> kPatternNames = {
    "MatchWildcardPattern", "MatchCapturePattern", "MatchValuePattern", "SequencePattern", "OrPatternBlock"};

PatternKind pattern_kind(const Entity_& node) {
    using Tokens = std::array<std::uint64_t, static_cast<std::size_t>(PatternKind::Count)>;
    static const Tokens tokens = [] {
        Tokens out{};
        for (std::size_t i = 0; i < kPatternNames.size(); ++i) {
            auto token = fx::type_store_manager::get_or_generate_encoding(kPatternNames[i]);
            if (!token)
                panic(fmt::format("ExpressionEvaluator: could not get the entity type of {}: {}", kPatternNames[i],
                                  token.error()));
            out[i] = fx::type_store_manager::token_value(*token);
        }
        return out;
    }();
    const std::uint64_t token = node.et_encoding();
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i] == token) return static_cast<PatternKind>(i);
    return PatternKind::Count;
}

void add_capture(Captures& captures, const std::string& name, const Any0_& value) {
    for (auto& [seen, held] : captures)
        if (seen == name) {
            held = value;
            return;
        }
    captures.emplace_back(name, value);
}

}  // namespace

PatternMatch match_semantic_pattern(const Entity_& pattern, const Any0_& subject, const ExpressionBindings& bindings) {
    const DepthGuard depth;
    if (depth.exceeded()) return std::unexpected(std::string(kNestingTooDeep));
    switch (pattern_kind(pattern)) {
    case PatternKind::Wildcard: return Captures{};
    case PatternKind::Capture: {
        auto target = expression_field(pattern, "target");
        if (!target) return std::unexpected(std::move(target.error()));
        if (!is_kind(*target, NodeKind::Variable))
            return std::unexpected(std::string("ET.MatchCapturePattern.target must be ET.Variable"));
        auto name_value = target->get(std::string_view("name"));
        std::optional<String_> name = name_value ? name_value->narrow<String_>() : std::nullopt;
        if (!name) return std::unexpected(std::string("ET.MatchCapturePattern.target.name must be a String"));
        return Captures{{std::string(name->as_str()), subject}};
    }
    case PatternKind::Value: {
        auto value_node = expression_field(pattern, "value");
        if (!value_node) return std::unexpected(std::move(value_node.error()));
        auto value = evaluate_expression(*value_node, bindings);
        if (!value) return std::unexpected(std::move(value.error()));
        if (semantic_equal(subject, *value)) return Captures{};
        return std::optional<Captures>();
    }
    case PatternKind::Sequence: {
        auto items = subject.narrow<Array_>();
        if (!items) return std::optional<Captures>();
        auto patterns_value = required_field(pattern, "patterns");
        if (!patterns_value) return std::unexpected(std::move(patterns_value.error()));
        auto patterns = patterns_value->narrow<Array_>();
        if (!patterns) return std::unexpected(std::string("ET.SequencePattern.patterns must be an Array"));
        if (patterns->length() != items->length()) return std::optional<Captures>();
        Captures captures;
        ArrayIterator p = patterns->into_iter();
        ArrayIterator v = items->into_iter();
        while (auto entry = p.next()) {
            auto element = v.next();
            auto entry_pattern = entry->to_Entity();
            if (!entry_pattern) return std::unexpected(std::string("ET.SequencePattern.patterns entries must be entities"));
            auto matched = match_semantic_pattern(*entry_pattern, *element, bindings);
            if (!matched || !*matched) return matched;
            for (const auto& [name, value] : **matched) add_capture(captures, name, value);
        }
        return captures;
    }
    case PatternKind::Or: {
        auto patterns_value = required_field(pattern, "patterns");
        if (!patterns_value) return std::unexpected(std::move(patterns_value.error()));
        auto patterns = patterns_value->narrow<Array_>();
        if (!patterns) return std::unexpected(std::string("ET.OrPatternBlock.patterns must be an Array"));
        ArrayIterator p = patterns->into_iter();
        while (auto entry = p.next()) {
            auto alternative = entry->to_Entity();
            if (!alternative) return std::unexpected(std::string("ET.OrPatternBlock.patterns entries must be entities"));
            auto matched = match_semantic_pattern(*alternative, subject, bindings);
            if (!matched || *matched) return matched;
        }
        return std::optional<Captures>();
    }
    default: return std::unexpected("Unsupported SimpleQelMethod match pattern: " + node_type_text(pattern));
    }
}

}  // namespace qel::various::expression_evaluator
