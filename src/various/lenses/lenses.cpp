// The field lenses: the path step, the key conversion, the byte conversions, and the lens
// operations of the three record forms.
#include "various/lenses/lenses.hpp"

#include <fmt/format.h>

#include <cstring>

#include "kit/panic.hpp"
#include "layout_types/entity_fields.hpp"
#include "layout_types/uids.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::various::lenses {
namespace {

namespace mem = various::memory;
using layout_types::Any0Variant;
using layout_types::Dict_;
using layout_types::EntityLocalNameFields_;
using layout_types::EntityType_;
using layout_types::EntityUidFields_;
using layout_types::EntityUnidentifiedFields_;
using layout_types::String_;
using layout_types::ValueBytes;

using KeyedItems = std::vector<std::pair<Any0_, Any0_>>;

ErrorWithoutUID_ field_error(std::string_view type, std::string_view field, std::string_view description) {
    return mem::build_error_without_uid(type, [&](mem::DictMut_ d) {
        return std::move(d).insert(std::string_view("field"), field).insert(std::string_view("description"), description);
    });
}

ErrorWithoutUID_ field_not_found(std::string_view field) {
    return field_error("LensFieldNotFound", field, "Field not found in entity");
}

KeyedItems gather(const Dict_& fields) {
    KeyedItems items;
    auto it = layout_types::dict_items(fields);
    while (auto pair = it.next()) items.push_back(*pair);
    return items;
}

// The position of the first item whose key is a string with exactly the text `name`.
std::optional<std::size_t> find_item(std::span<const std::pair<Any0_, Any0_>> items, std::string_view name) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto key = items[i].first.narrow<String_>();
        if (key && key->as_str() == name) return i;
    }
    return std::nullopt;
}

// Every key as its text, with `replacement` at position `at`.
std::expected<FieldItems, ErrorWithoutUID_> with_replaced(std::span<const std::pair<Any0_, Any0_>> items, std::size_t at,
                                                          const Any0_& replacement) {
    FieldItems out;
    out.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto key = any0_to_key_string(items[i].first);
        if (!key) return std::unexpected(lens_error("Field key is not a string"));
        out.emplace_back(std::move(*key), i == at ? replacement : items[i].second);
    }
    return out;
}

// A record on the shelf: `header`, the five token bytes, `identity` (UID bytes, or marker and
// name) copied unchanged, then the fields written by `each(write)` into a dict opened in its long
// form and closed into the short one when its payload is under 256 bytes.
template <class Handle, class Each>
Handle write_record(std::uint8_t header, const std::uint8_t* token, ValueBytes identity, Each&& each) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, header);
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(token, 5));
    if (!identity.empty()) bc = mem::write_raw(bc, identity);
    const std::uint64_t dict_offset = 6 + identity.size();
    mem::detail::open_fields(bc);
    each([&](std::string_view key, const Any0_& value) {
        mem::write_into(bc, key);
        mem::write_into(bc, value);
    });
    mem::detail::close_fields(bc, dict_offset);
    mem::finalize_allocation(bc);
    return Handle::at(reinterpret_cast<const std::uint8_t*>(bc.start));
}

// The record's fields copied in stored order, every field named `name` taking `value`, the field
// appended when none has that name. Keys are re-written from their text in the shortest form.
template <class Handle>
Handle insert_into(std::uint8_t header, const std::uint8_t* record, ValueBytes identity, const Dict_& fields,
                   std::string_view name, const Any0_& value) {
    const std::string wanted(name);
    return write_record<Handle>(header, record + 1, identity, [&](auto&& write) {
        bool replaced = false;
        auto it = layout_types::dict_items(fields);
        while (auto pair = it.next()) {
            auto key = pair->first.narrow<String_>();
            if (!key) panic("internal error: entered unreachable code: field names of an entity are strings");
            const bool hit = key->as_str() == wanted;
            replaced = replaced || hit;
            write(key->as_str(), hit ? value : pair->second);
        }
        if (!replaced) write(wanted, value);
    });
}

// The identity bytes of a local-name record: the marker and the name value. Marker 0 for a
// string or integer name; a nil name (possible only under the UID marker) keeps its marker, since
// a plain local name cannot be nil.
std::vector<std::uint8_t> local_name_identity(const EntityLocalNameFields_& e) {
    const std::uint8_t* p = e.ptr();
    const std::size_t name_size = layout_types::size_of_qelvalue_at_ptr(p + 7);
    std::vector<std::uint8_t> identity(p + 6, p + 7 + name_size);
    if (e._local_name().variant() != Any0Variant::Nil) identity[0] = 0;
    return identity;
}

template <class Form>
std::expected<Any0_, ErrorWithoutUID_> nested_form_update(const Any0_& nested, std::span<const std::string_view> path,
                                                          const FieldUpdate& f) {
    auto changed = nested.as<Form>()->update_in(path, f);
    if (!changed) return std::unexpected(changed.error());
    return Any0_::from(*changed);
}

// `update_in` of the record held by a field, whatever its form; none when the value is no record.
std::optional<std::expected<Any0_, ErrorWithoutUID_>> nested_update(const Any0_& nested,
                                                                    std::span<const std::string_view> path,
                                                                    const FieldUpdate& f) {
    switch (nested.variant()) {
    case Any0Variant::EntityLocalNameFields: return nested_form_update<EntityLocalNameFields_>(nested, path, f);
    case Any0Variant::EntityUnidentifiedFields: return nested_form_update<EntityUnidentifiedFields_>(nested, path, f);
    case Any0Variant::EntityUidFields: return nested_form_update<EntityUidFields_>(nested, path, f);
    default: return std::nullopt;
    }
}

// `update_in` of every record form: an empty path fails; one name is the direct step; a longer
// path descends into the record that the first named field holds, and each level is rebuilt on
// the way back with the nested result in that field's place.
template <class Form, class Rebuild>
std::expected<Form, ErrorWithoutUID_> update_in_form(const Form& record, std::span<const std::string_view> path,
                                                     const FieldUpdate& f, Rebuild&& rebuild) {
    if (path.empty()) return std::unexpected(lens_error("Path cannot be empty"));
    // Each name of the path is one level of recursion here; a path from outside may be longer
    // than the stack allows.
    if (path.size() > 1000) panic("maximum nesting depth of 1000 exceeded while evaluating an expression");
    const KeyedItems items = gather(record.inner_fields_from_uncounted_reference());
    if (path.size() == 1) {
        auto updated = update_field_direct_core(items, path[0], f);
        if (!updated) return std::unexpected(updated.error());
        return rebuild(std::move(*updated));
    }
    const auto at = find_item(items, path[0]);
    if (!at) return std::unexpected(field_not_found(path[0]));
    const Any0_& nested = items[*at].second;
    const auto rest = path.subspan(1);
    auto changed = nested_update(nested, rest, f);
    if (!changed)
        return std::unexpected(field_error("LensNotAnEntity", path[0], "Expected an entity for nested path traversal"));
    if (!*changed) return std::unexpected(changed->error());
    auto rebuilt_items = with_replaced(items, *at, **changed);
    if (!rebuilt_items) return std::unexpected(rebuilt_items.error());
    return rebuild(std::move(*rebuilt_items));
}

// The fields dict of `items` on the shelf, keys in their shortest string form.
Dict_ dict_of(const FieldItems& items) {
    mem::DictMut_ d = mem::DictMut(mem::get_buffer_control(mem::Shelf::Default));
    for (const auto& [key, value] : items) d = std::move(d).insert(std::string_view(key), value);
    return std::move(d).freeze();
}

}  // namespace

ErrorWithoutUID_ lens_error(std::string_view description) {
    return mem::build_error_without_uid("LensError", "description", description);
}

std::expected<std::span<const std::uint8_t>, ErrorWithoutUID_> FromField<std::span<const std::uint8_t>>::extract(
    const Any0_& value) {
    if (auto bytes = value.narrow<layout_types::Bytes_>()) return bytes->data_as_bytes();
    const std::string found = fmt::format("Discriminant({})", value.variant_number);
    return std::unexpected(mem::build_error_without_uid("LensTypeMismatch", [&](mem::DictMut_ d) {
        return std::move(d)
            .insert(std::string_view("expected"), std::string_view("Bytes"))
            .insert(std::string_view("found"), std::string_view(found))
            .insert(std::string_view("description"), std::string_view("Field value is not a Bytes type"));
    }));
}

layout_types::Bytes_ IntoField<std::vector<std::uint8_t>>::inject(std::vector<std::uint8_t>&& bytes) {
    const std::vector<std::uint8_t> owned = std::move(bytes);
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    mem::write_into(bc, mem::ByteSlice{owned});
    mem::finalize_allocation(bc);
    return *layout_types::qel_value_from_pointer_no_copy(reinterpret_cast<const std::uint8_t*>(bc.start))
                .narrow<layout_types::Bytes_>();
}

std::optional<std::string> any0_to_key_string(const Any0_& value) {
    auto text = value.narrow<String_>();
    if (!text) return std::nullopt;
    return std::string(text->as_str());
}

std::expected<FieldItems, ErrorWithoutUID_> update_field_direct_core(std::span<const std::pair<Any0_, Any0_>> items,
                                                                     std::string_view name, const FieldUpdate& f) {
    const auto at = find_item(items, name);
    if (!at) return std::unexpected(field_not_found(name));
    auto changed = f(items[*at].second);
    if (!changed) return std::unexpected(changed.error());
    return with_replaced(items, *at, *changed);
}

}  // namespace qel::various::lenses

namespace qel::layout_types {

namespace lenses = various::lenses;

std::optional<Any0_> EntityUnidentifiedFields_::get(std::string_view name) const {
    return _get(to_any0(String_::new_(name)));
}

std::optional<Any0_> EntityUidFields_::get(std::string_view name) const { return _get(to_any0(String_::new_(name))); }

EntityUidFields_ EntityUidFields_::insert(std::string_view name, const Any0_& value) const {
    const std::uint8_t* p = ptr();
    return lenses::insert_into<EntityUidFields_>(45, p, ValueBytes(p + 6, 10), inner_fields_from_uncounted_reference(),
                                                 name, value);
}

EntityLocalNameFields_ EntityLocalNameFields_::insert(std::string_view name, const Any0_& value) const {
    const std::vector<std::uint8_t> identity = lenses::local_name_identity(*this);
    return lenses::insert_into<EntityLocalNameFields_>(46, ptr(), identity, inner_fields_from_uncounted_reference(),
                                                       name, value);
}

EntityUnidentifiedFields_ EntityUnidentifiedFields_::rebuild_from_items(const EntityType_& entity_type,
                                                                        std::vector<std::pair<std::string, Any0_>> items) {
    const lenses::FieldItems consumed = std::move(items);
    return lenses::write_record<EntityUnidentifiedFields_>(44, entity_type.bytes.data() + 1, {}, [&](auto&& write) {
        for (const auto& [key, value] : consumed) write(key, value);
    });
}

std::expected<EntityUidFields_, ErrorWithoutUID_> EntityUidFields_::rebuild_from_items(
    const EntityType_& entity_type, const std::array<std::uint8_t, 10>& uid, std::vector<std::pair<std::string, Any0_>> items) {
    const lenses::FieldItems consumed = std::move(items);
    PlatonicUID_ text;
    text.bytes = uid;
    auto built = EntityUidFields_::new_(entity_type, text.to_string(), lenses::dict_of(consumed));
    if (!built) return std::unexpected(lenses::lens_error(built.error()));
    return *built;
}

std::expected<EntityLocalNameFields_, ErrorWithoutUID_> EntityLocalNameFields_::rebuild_from_items(
    const EntityType_& entity_type, const Any0_& local_name, std::vector<std::pair<std::string, Any0_>> items) {
    const lenses::FieldItems consumed = std::move(items);
    auto built = EntityLocalNameFields_::new_(entity_type, local_name, lenses::dict_of(consumed));
    if (!built) return std::unexpected(lenses::lens_error(built.error()));
    return *built;
}

std::expected<EntityUnidentifiedFields_, ErrorWithoutUID_> EntityUnidentifiedFields_::update_in(
    std::span<const std::string_view> path, const lenses::FieldUpdate& f) const {
    const EntityType_ type = _entity_type();
    return lenses::update_in_form(*this, path, f, [&](lenses::FieldItems items) -> std::expected<EntityUnidentifiedFields_, ErrorWithoutUID_> {
        return rebuild_from_items(type, std::move(items));
    });
}

std::expected<EntityUidFields_, ErrorWithoutUID_> EntityUidFields_::update_in(std::span<const std::string_view> path,
                                                                             const lenses::FieldUpdate& f) const {
    const EntityType_ type = _entity_type();
    std::array<std::uint8_t, 10> uid;
    std::memcpy(uid.data(), ptr() + 6, 10);
    return lenses::update_in_form(*this, path, f,
                                  [&](lenses::FieldItems items) { return rebuild_from_items(type, uid, std::move(items)); });
}

std::expected<EntityLocalNameFields_, ErrorWithoutUID_> EntityLocalNameFields_::update_in(
    std::span<const std::string_view> path, const lenses::FieldUpdate& f) const {
    const EntityType_ type = _entity_type();
    const Any0_ name = _local_name();
    return lenses::update_in_form(*this, path, f,
                                  [&](lenses::FieldItems items) { return rebuild_from_items(type, name, std::move(items)); });
}

}  // namespace qel::layout_types
