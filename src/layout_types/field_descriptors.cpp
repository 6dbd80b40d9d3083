#include "layout_types/field_descriptors.hpp"

#include <fmt/format.h>

#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/element_adapters.hpp"
#include "layout_types/text_forms.hpp"
#include "various/memory/writable.hpp"

namespace qel::layout_types {

namespace mem = various::memory;

namespace {

// The only element of an array or set, or none when it holds another count.
template <class It>
std::optional<Any0_> only_element(It it) {
    auto first = it.next();
    if (!first || it.next()) return std::nullopt;
    return first;
}

std::expected<FieldType, std::string> multiary_field(const std::string& key, const Any0_& value) {
    std::string name = key.substr(0, key.size() - 1);
    if (auto array = value.narrow<Array_>()) {
        auto element = only_element(array->into_iter());
        if (!element)
            return std::unexpected("invalid field type for multiary field '" + key + "': Array must contain exactly one type");
        auto t = element->to_Type();
        if (!t)
            return std::unexpected("invalid type for multiary field '" + key +
                                   "'. The array must contain exactly one TYPE, but found " + debug_form(*element));
        return FieldType{4, std::move(name), *t};
    }
    if (auto set = value.narrow<Set_>()) {
        auto element = only_element(set_elements(*set));
        if (!element)
            return std::unexpected("invalid field type for multiary field '" + key + "': Set must contain exactly one type");
        auto t = element->to_Type();
        if (!t)
            return std::unexpected("invalid type for multiary field '" + key +
                                   "'. The set must contain exactly one TYPE, but found " + debug_form(*element));
        return FieldType{3, std::move(name), *t};
    }
    return std::unexpected("invalid field type for multiary field '" + key +
                           "': expected an Array or a Set holding exactly one type, found " + debug_form(value));
}

// The text of descriptor `d` (an element of the descriptor array), or the broken invariant's panic.
std::string descriptor_text(const Any0_& d, std::size_t indent, std::string_view class_name) {
    RefinedFieldsOf of = RefinedFieldsOf::DictB;
    if (class_name == "RefinedFXType") of = RefinedFieldsOf::FXType;
    else if (class_name == "RefinedErrorType") of = RefinedFieldsOf::ErrorType;
    else if (class_name == "RefinedEntityType") of = RefinedFieldsOf::EntityType;
    return refined_field_line(d, indent, of);
}

std::string join(const std::vector<std::string>& parts, std::size_t from, std::string_view sep) {
    std::string out;
    for (std::size_t i = from; i < parts.size(); ++i) {
        if (i > from) out += sep;
        out += parts[i];
    }
    return out;
}

}  // namespace

std::expected<FieldType, std::string> decode_field_type(const Any0_& key, const Any0_& value) {
    auto key_text = key.narrow<String_>();
    if (!key_text) return std::unexpected("field names must be Strings, found " + debug_form(key));
    const std::string k(key_text->as_str());
    if (!k.empty() && k.back() == '_') return multiary_field(k, value);
    const bool optional = !k.empty() && k.back() == '?';
    auto t = value.to_Type();
    if (!t) return std::unexpected("invalid type for field '" + k + "': expected a type, found " + debug_form(value));
    if (optional) return FieldType{2, k.substr(0, k.size() - 1), *t};
    return FieldType{1, k, *t};
}

std::expected<std::vector<FieldType>, std::string> decode_field_types(const Dict_& fields) {
    std::vector<FieldType> out;
    IteratorItemsDict1 items = dict_items(fields);
    while (auto kv = items.next()) {
        auto f = decode_field_type(kv->first, kv->second);
        if (!f) return std::unexpected(std::move(f.error()));
        out.push_back(std::move(*f));
    }
    return out;
}

void write_field_descriptors(mem::BufferControl& bc, const std::vector<FieldType>& fields) {
    mem::write_into(bc, [&](mem::BufferControl c) {
        return mem::write_array(c, [&](mem::BufferControl& each) {
            for (const FieldType& f : fields)
                mem::write_into(each, std::tuple{f.arity, std::string_view(f.name), f.type});
        });
    });
}

std::optional<std::string> uid_specification_text(std::uint8_t uid_specification, std::uint8_t highest) {
    static constexpr const char* kTexts[] = {nullptr, nullptr, "UID", "~UID", "SnapshotUID", "~SnapshotUID", "UID", "~UID"};
    if (uid_specification < 1 || uid_specification > highest)
        panic(fmt::format("💥 Invalid uid_specification flag value: {}", uid_specification));
    if (uid_specification == 1) return std::nullopt;
    return std::string(kTexts[uid_specification]);
}

std::pair<std::string, bool> print_field_list(const FieldListForm& form, std::size_t indent, bool force_multiline) {
    std::vector<std::string> parts;
    if (form.uid_text) parts.push_back(*form.uid_text);
    auto descriptors = qel_value_from_pointer_no_copy(form.descriptors).narrow<Array_>();
    if (!descriptors) panic("internal error: entered unreachable code");
    ArrayIterator it = descriptors->into_iter();
    while (auto d = it.next()) parts.push_back(descriptor_text(*d, indent, form.class_name));
    if (form.open) parts.emplace_back("...");

    const std::string inner = "\n" + std::string(2 * indent + 2, ' ');
    const std::string closing = "\n" + std::string(2 * indent, ' ');
    const std::string sep = force_multiline || join(parts, 0, ", ").size() > 80 ? "," + inner : ", ";
    const std::string body = join(parts, 0, sep);
    if (force_multiline || body.size() > 80) {
        std::string text;
        if (form.keep_uid_on_first_line && form.uid_text && parts.size() >= 2)
            text = form.name + "[" + parts[0] + "," + inner + join(parts, 1, sep) + closing + "]";
        else
            text = form.name + "[" + inner + body + closing + "]";
        return {text, force_multiline || text.size() > 80};
    }
    std::string text = form.name + "[" + body + "]";
    return {text, text.size() > 80};
}

}  // namespace qel::layout_types
