#include "layout_types/element_adapters.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "kit/panic.hpp"

namespace qel::layout_types {

namespace {

constexpr std::string_view kUnwrapNone = "called `Option::unwrap()` on a `None` value";

std::string_view refined_name(RefinedFieldsOf of) {
    switch (of) {
    case RefinedFieldsOf::DictB: return "RefinedDictB";
    case RefinedFieldsOf::FXType: return "RefinedFXType";
    case RefinedFieldsOf::ErrorType: return "RefinedErrorType";
    case RefinedFieldsOf::EntityType: return "RefinedEntityType";
    }
    panic("internal error: entered unreachable code");
}

std::optional<std::string> string_text(const Any0_& v) {
    if (auto s = v.narrow<String_>()) return std::string(s->as_str());
    return std::nullopt;
}

bool same_encoding(ValueBytes a, ValueBytes b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace

std::vector<std::vector<std::uint8_t>> table_array_encodings(std::span<const Array_> arrays) {
    return collect_plain(ListSource<Array_>(arrays), [](const Array_& a) {
        const ValueBytes b = a.to_bytes();
        return std::vector<std::uint8_t>(b.begin(), b.end());
    });
}

std::vector<std::string> multi_index_table_row_texts(std::span<const Dict_> rows, std::size_t width) {
    const std::string indent(width + 4, ' ');
    return collect_plain(ListSource<Dict_>(rows), [&](const Dict_& row) {
        const std::string text = to_any0(row).pretty_print((width + 4) / 2, true).first;
        std::string out;
        std::size_t from = 0;
        while (true) {
            const std::size_t end = text.find('\n', from);
            out += indent;
            out.append(text, from, end == std::string::npos ? std::string::npos : end - from);
            if (end == std::string::npos) break;
            out += '\n';
            from = end + 1;
        }
        return out + ",";
    });
}

std::expected<std::string, std::string> qel_string_arg(const Any0_& value, std::string_view context) {
    if (auto text = string_text(value)) return *text;
    return std::unexpected(fmt::format("{} must be a String, got {}", context, debug_form(value)));
}

namespace {

std::expected<std::vector<std::string>, std::string> numbered_strings(ArrayIterator elements, std::string_view what) {
    return collect_fallible(Numbered(std::move(elements)), [&](std::pair<std::uint64_t, Any0_> e) {
        return qel_string_arg(e.second, fmt::format("{} {}", what, e.first));
    });
}

}  // namespace

std::expected<std::vector<std::string>, std::string> columns_from_qel(ArrayIterator columns) {
    return numbered_strings(std::move(columns), "column");
}

std::expected<std::vector<std::string>, std::string> index_selector_columns_from_qel(ArrayIterator columns) {
    return numbered_strings(std::move(columns), "index selector column");
}

std::expected<std::vector<std::uint64_t>, std::string> lookup_physical_rows(ArrayIterator rows) {
    return collect_fallible(std::move(rows), [](const Any0_& e) -> std::expected<std::uint64_t, std::string> {
        if (auto u = e.as<UInt64_>()) {
            std::uint64_t row;
            std::memcpy(&row, u->bytes.data() + 1, 8);
            return row;
        }
        return std::unexpected(std::string("posting row is not UInt64"));
    });
}

std::expected<std::vector<std::string>, std::string> entity_index_selector_fields(ArrayIterator fields) {
    return collect_fallible(std::move(fields), [](const Any0_& e) -> std::expected<std::string, std::string> {
        if (auto text = string_text(e)) return *text;
        return std::unexpected(std::string("composite selector fields must be Strings"));
    });
}

std::expected<std::vector<std::pair<EntityType_, EntityTable_>>, std::string> entity_store_pairs(
    IteratorItemsDict1 pairs, const SchemaEntityType& schema_entity_type, StoreWalk walk) {
    const bool building = walk == StoreWalk::FromQelValues;
    using Pair = std::pair<EntityType_, EntityTable_>;
    return collect_fallible(std::move(pairs), [&](std::pair<Any0_, Any0_> kv) -> std::expected<Pair, std::string> {
        const auto& [key, value] = kv;
        auto type = key.as<EntityType_>();
        if (!type) {
            if (building) return std::unexpected("key " + key.repr() + " is not a concrete EntityType");
            return std::unexpected(std::string("table key is not EntityType"));
        }
        const std::string type_text = type->pretty_print().first;
        auto table = value.as<EntityTable_>();
        if (!table)
            return std::unexpected("value for " + type_text + (building ? " is not an EntityTable" : " is not EntityTable"));
        auto schema_type = schema_entity_type(*table);
        if (!schema_type) return std::unexpected(std::move(schema_type.error()));
        if (!same_encoding(schema_type->to_bytes(), type->to_bytes()))
            return std::unexpected(fmt::format("key {} does not match {} schema {}", type_text,
                                               building ? "table" : "embedded table", schema_type->pretty_print().first));
        return Pair{*type, *table};
    });
}

std::vector<std::string> function_method_texts(std::span<const FunctionMethod> methods, std::size_t indentation,
                                               bool force_multiline) {
    return collect_plain(ListSource<FunctionMethod>(methods), [&](const FunctionMethod& m) {
        std::string out = "(";
        bool first = true;
        ArrayIterator it = m.signature.into_iter();
        while (auto e = it.next()) {
            if (!first) out += ", ";
            first = false;
            out += e->pretty_print(indentation + 2, force_multiline).first;
        }
        return out + "): " + m.implementation.pretty_print(indentation + 2, force_multiline).first;
    });
}

std::optional<std::vector<FunctionMethod>> methods_from_content(ArrayIterator methods) {
    return collect_optional(std::move(methods), [](const Any0_& e) -> std::optional<FunctionMethod> {
        auto dict = e.narrow<Dict_>();
        if (!dict) return std::nullopt;
        auto signature = dict->get(std::string_view("signature"));
        if (!signature) return std::nullopt;
        auto array = signature->narrow<Array_>();
        if (!array) return std::nullopt;
        auto implementation = dict->get(std::string_view("implementation"));
        if (!implementation) return std::nullopt;
        return FunctionMethod{*array, *implementation};
    });
}

std::optional<std::vector<std::string>> lambda_argument_names(ArrayIterator arguments) {
    return collect_optional(std::move(arguments), [](const Any0_& e) -> std::optional<std::string> {
        auto entity = e.to_Entity();
        if (!entity) return std::nullopt;
        IteratorItemsDict1 fields = entity_items(*entity);
        while (auto kv = fields.next()) {
            auto name = string_text(kv->first);
            if (name && *name == "name") return string_text(kv->second);
        }
        return std::nullopt;
    });
}

std::expected<std::vector<std::complex<double>>, std::string> fourier_samples(ArrayIterator elements,
                                                                              std::string_view name) {
    using Sample = std::expected<std::complex<double>, std::string>;
    auto read_f64 = [](const std::uint8_t* p) {
        double d;
        std::memcpy(&d, p, 8);
        return d;
    };
    return collect_fallible(std::move(elements), [&](const Any0_& e) -> Sample {
        if (e.to_Int()) {
            auto v = into_i64(e);
            if (!v) panic(kUnwrapNone);
            return std::complex<double>(static_cast<double>(*v), 0.0);
        }
        switch (e.variant()) {
        case Any0Variant::Float32: {
            float f;
            std::memcpy(&f, e.handle.data() + 1, 4);
            return std::complex<double>(static_cast<double>(f), 0.0);
        }
        case Any0Variant::Float64: return std::complex<double>(read_f64(e.handle.data() + 1), 0.0);
        case Any0Variant::ComplexFloat64:
            return std::complex<double>(read_f64(e.handle.data() + 1), read_f64(e.handle.data() + 9));
        default:
            return std::unexpected(fmt::format("{} expects an Array of Int, Float, or ComplexFloat64 values; received {}",
                                               name, debug_form(e)));
        }
    });
}

std::vector<TextItem> rendered_elements(ArrayIterator elements, std::size_t indentation) {
    return collect_plain(std::move(elements), [&](const Any0_& e) {
        auto [text, multiline] = e.pretty_print(indentation + 1, false);
        return TextItem{std::move(text), multiline};
    });
}

std::vector<TextItem> rendered_elements(IteratorArray1 elements, std::size_t indentation) {
    return collect_plain(std::move(elements), [&](const Any0_& e) {
        auto [text, multiline] = e.pretty_print(indentation + 1, false);
        return TextItem{std::move(text), multiline};
    });
}

std::vector<TextItem> rendered_dict_entries(IteratorItemsDict1 pairs, std::size_t indentation) {
    return collect_plain(std::move(pairs), [&](const std::pair<Any0_, Any0_>& kv) {
        auto [k, km] = kv.first.pretty_print(indentation + 1, false);
        auto [v, vm] = kv.second.pretty_print(indentation + 1, false);
        return TextItem{k + ": " + v, km || vm};
    });
}

std::vector<TextItem> rendered_field_items(IteratorItemsDict1 fields, std::size_t indentation) {
    return collect_plain(std::move(fields), [&](const std::pair<Any0_, Any0_>& kv) {
        auto [key, km] = kv.first.pretty_print(indentation + 1, false);
        auto [value, vm] = kv.second.pretty_print(indentation + 1, false);
        // A field name prints as a quoted literal; the quotes are dropped.
        if (key.size() < 2) panic("a field name must print as a quoted literal, not as " + key);
        return TextItem{key.substr(1, key.size() - 2) + "=" + value, km || vm};
    });
}

std::vector<std::string> field_name_texts(IteratorKeysDict1 keys) {
    return collect_plain(std::move(keys), [](const Any0_& key) {
        auto text = string_text(key);
        if (!text) panic(kUnwrapNone);
        return std::move(*text);
    });
}

std::vector<std::pair<SequenceKey, Any0_>> sequence_items(ArrayIterator items, ValueBytes thereafter) {
    return collect_plain(std::move(items), [&](const Any0_& item) {
        auto pair = item.narrow<Array_>();
        if (!pair) panic(kUnwrapNone);
        ArrayIterator it = pair->into_iter();
        auto value = it.next();
        auto key = it.next();
        if (!key || !value) panic(kUnwrapNone);
        SequenceKey kind;
        if (auto name = string_text(*key)) kind = SequenceNamed{std::move(*name)};
        else if (key->variant() == Any0Variant::Nil) kind = SequenceUnnamed{};
        else if (same_encoding(key->to_bytes(), thereafter)) kind = SequenceThereafter{};
        else panic("internal error: entered unreachable code");
        return std::pair<SequenceKey, Any0_>{std::move(kind), *value};
    });
}

std::string refined_field_line(const Any0_& field, std::size_t indentation, RefinedFieldsOf of) {
    const std::string_view name = refined_name(of);
    auto parts = field.narrow<Array_>();
    if (!parts) panic(kUnwrapNone);
    ArrayIterator it = parts->into_iter();
    auto flag = it.next();
    auto field_name = it.next();
    auto type = it.next();
    if (!flag || !field_name || !type || it.next() || flag->variant() != Any0Variant::Int8) {
        if (of == RefinedFieldsOf::DictB)
            panic(fmt::format("internal error: entered unreachable code: invalid field structure in {}", name));
        panic("internal error: entered unreachable code");
    }
    auto text = string_text(*field_name);
    if (!text) panic(kUnwrapNone);
    std::string_view s1, s2, s3;
    switch (static_cast<std::int8_t>(flag->to_bytes()[1])) {
    case 1: break;
    case 2: s1 = "?"; break;
    case 3: s1 = "_", s2 = "{", s3 = "}"; break;
    case 4: s1 = "_", s2 = "[", s3 = "]"; break;
    default: panic(fmt::format("internal error: entered unreachable code: invalid flag code in {} fields", name));
    }
    return fmt::format("'{}{}': {}{}{}", *text, s1, s2, type->pretty_print(indentation + 1, false).first, s3);
}

std::vector<std::string> refined_field_lines(ArrayIterator fields, std::size_t indentation, RefinedFieldsOf of) {
    return collect_plain(std::move(fields), [&](const Any0_& f) { return refined_field_line(f, indentation, of); });
}

}  // namespace qel::layout_types
