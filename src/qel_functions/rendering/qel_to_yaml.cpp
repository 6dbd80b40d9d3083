#include "qel_functions/rendering/qel_to_yaml.hpp"

#include <cstring>

#include "kit/debug_text.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"

namespace qel::qel_functions::rendering {

using namespace layout_types;

namespace {

// Metadata nested deeper than this is refused rather than followed until the stack runs out.
constexpr std::size_t kMaxDepth = 1000;

std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

std::expected<YamlNode, std::string> convert(const Any0_& value, std::size_t depth) {
    if (depth > kMaxDepth) return fail("YAML metadata nested more than 1000 levels deep");
    switch (value.variant()) {
    case Any0Variant::Nil: return YamlNode{YamlNull{}};
    case Any0Variant::Bool: return YamlNode{value.as<Bool_>()->to_native()};
    case Any0Variant::Float64: {
        double d;
        std::memcpy(&d, value.to_bytes().data() + 1, 8);
        return YamlNode{YamlReal{kit::display_f64(d)}};
    }
    case Any0Variant::Float32: {
        float f;
        std::memcpy(&f, value.to_bytes().data() + 1, 4);
        return YamlNode{YamlReal{kit::display_f64(static_cast<double>(f))}};
    }
    default: break;
    }
    if (auto i = value.narrow<Int_>()) {
        const __int128 v = i->to_i128();
        if (v < INT64_MIN || v > INT64_MAX) return fail("integer cannot be represented in YAML");
        return YamlNode{static_cast<std::int64_t>(v)};
    }
    if (auto s = value.narrow<String_>()) return YamlNode{std::string(s->as_str())};
    if (auto a = value.narrow<Array_>()) {
        YamlSequence seq;
        auto it = a->into_iter();
        while (auto element = it.next()) {
            auto node = convert(*element, depth + 1);
            if (!node) return node;
            seq.push_back(std::move(*node));
        }
        return YamlNode{std::move(seq)};
    }
    if (auto d = value.narrow<Dict_>()) {
        YamlMapping map;
        for (auto it = d->items(); auto pair = it.next();) {
            auto key = pair->first.narrow<String_>();
            if (!key) return fail("YAML metadata keys must be strings");
            auto node = convert(pair->second, depth + 1);
            if (!node) return node;
            map.emplace_back(std::string(key->as_str()), std::move(*node));
        }
        return YamlNode{std::move(map)};
    }
    return fail(value.repr() + " cannot be serialized as YAML metadata");
}

}  // namespace

std::expected<YamlNode, std::string> qel_to_yaml(const Any0_& value) { return convert(value, 0); }

}  // namespace qel::qel_functions::rendering
