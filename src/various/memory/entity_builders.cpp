#include "various/memory/entity_builders.hpp"

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/uids.hpp"

namespace qel::various::memory {

using namespace layout_types;

namespace detail {

std::string_view key_text(const String_& key) {
    ValueBytes b = key.to_bytes();
    std::size_t head = b[0] == 17 ? 2 : b[0] == 18 ? 3 : 9;
    return {reinterpret_cast<const char*>(b.data() + head), b.size() - head};
}

void open_fields(BufferControl& bc) {
    bc = write_raw(bc, HeaderCode::Dict2);
    bc = write_raw(bc, std::uint64_t{0});
}

void close_fields(const BufferControl& bc, std::uint64_t dict_offset) {
    finish_short_form(bc.start + dict_offset, bc.current, 37, 36);
}

void set_header(const BufferControl& bc, std::uint64_t offset, std::uint8_t code) {
    reinterpret_cast<std::uint8_t*>(bc.start)[offset] = code;
}

}  // namespace detail

// "InvalidUID: " and the text form of the error value (type "InvalidUID", one field
// "description"). The full text forms of error values arrive with the value printer; until then
// the description is shown as a one-line literal.
std::string invalid_uid_error_text(std::string_view description) {
    std::string quote = description.find('\'') != std::string_view::npos &&
                                description.find('"') == std::string_view::npos
                            ? "\""
                            : "'";
    std::string body;
    for (char c : description) {
        if (c == '\\') body += "\\\\";
        else if (c == '\n') body += "\\n";
        else if (c == '\t') body += "\\t";
        else if (c == '\r') body += "\\r";
        else if (c == '\'' && quote == "'" && description.find('"') != std::string_view::npos) body += "\\'";
        else body += c;
    }
    std::string item = "description=" + quote + body + quote;
    std::string one_line = "Error.InvalidUID(" + item + ")";
    if (one_line.size() <= 80) return "InvalidUID: " + one_line;
    return "InvalidUID: Error.InvalidUID(\n  " + item + "\n)";
}

namespace {

BufferControl write_token(BufferControl bc, const EntityToken& token) {
    return write_raw(bc, std::span<const std::uint8_t>(token.data(), token.size()));
}

std::expected<EntityUidMut_, std::string> write_uid(BufferControl bc, const PlatonicUID_& uid) {
    bc = write_raw(bc, std::span<const std::uint8_t>(uid.bytes.data(), uid.bytes.size()));
    detail::set_header(bc, 0, 33);
    return EntityUidMut_(bc);
}

}  // namespace

EntityToken entity_token_or_panic(std::string_view type_name) {
    auto token = fx::type_store_manager::get_or_generate_encoding(type_name);
    if (!token) panic(token.error());
    return *token;
}

EntityUnidentifiedMut_ EntityMut(const EntityToken& token, BufferControl bc) {
    bc = write_raw(bc, HeaderCode::EntityUnidentified);
    return EntityUnidentifiedMut_(write_token(bc, token));
}

EntityUnidentifiedMut_ EntityMut(std::string_view type_name, BufferControl bc) {
    return EntityMut(entity_token_or_panic(type_name), bc);
}

EntityUnidentifiedMut_ EntityMut(const EntityType_& type, BufferControl bc) {
    EntityToken token;
    std::memcpy(token.data(), type.bytes.data() + 1, 5);
    return EntityMut(token, bc);
}

std::expected<EntityUnidentifiedMut_, std::string> try_entity_mut(std::string_view type_name, Shelf shelf) {
    auto token = fx::type_store_manager::get_or_generate_encoding(type_name);
    if (!token) return std::unexpected(token.error());
    return EntityMut(*token, get_buffer_control(shelf));
}

FXInstanceMut_ FXInstanceMut(const EntityToken& fx_type_token, Shelf shelf) {
    BufferControl bc = get_buffer_control(shelf);
    bc = write_raw(bc, HeaderCode::FXInstance);
    bc = write_raw(bc, HeaderCode::EntityUnidentified);
    return FXInstanceMut_(write_token(bc, fx_type_token));
}

EntityLocalNameMut_ EntityUnidentifiedMut_::add_local_name(std::string_view name) && {
    bc_ = write_raw(bc_, std::uint8_t{0});
    write_into(bc_, name);
    detail::set_header(bc_, 0, 32);
    return EntityLocalNameMut_(bc_);
}

EntityLocalNameMut_ EntityUnidentifiedMut_::add_local_name_with_flag(std::uint8_t flag, const String_& name) && {
    bc_ = write_raw(bc_, flag);
    write_into(bc_, detail::key_text(name));
    detail::set_header(bc_, 0, 32);
    return EntityLocalNameMut_(bc_);
}

EntityLocalNameMut_ EntityUnidentifiedMut_::add_local_name_int_or_str_unchecked(const Any0_& name) && {
    switch (name.variant()) {
    case Any0Variant::Int8: case Any0Variant::Int32: case Any0Variant::Int64: case Any0Variant::Int128:
    case Any0Variant::UInt32: case Any0Variant::UInt64:
    case Any0Variant::StringShort: case Any0Variant::StringMedium: case Any0Variant::StringLong:
        break;
    default:
        panic("💥 add_local_name_int_or_str_unchecked: local_name must be an integer or a String 💥");
    }
    bc_ = write_raw(bc_, std::uint8_t{0});
    write_into(bc_, name);
    detail::set_header(bc_, 0, 32);
    return EntityLocalNameMut_(bc_);
}

std::expected<EntityUidMut_, std::string> EntityUnidentifiedMut_::add_platonic_uid_generic(std::string_view text) && {
    constexpr std::string_view kPrefix = "\xF0\x9F\x8D\x83-";  // "🍃-"
    if (text.size() >= 5 && text.starts_with(kPrefix)) text.remove_prefix(5);
    auto uid = PlatonicUID_::parse_bare_hex(text);
    if (!uid) return std::unexpected(invalid_uid_error_text(uid.error()));
    return write_uid(bc_, *uid);
}

std::expected<EntityUidMut_, std::string> EntityUnidentifiedMut_::add_platonic_uid_from_str(std::string_view text) && {
    auto uid = PlatonicUID_::new_(text);
    if (!uid) return std::unexpected(uid.error());
    return write_uid(bc_, *uid);
}

EntityUnidentifiedFieldsMut_ EntityUnidentifiedMut_::change_type_to_entity_unidentified_fields() && {
    detail::open_fields(bc_);
    detail::set_header(bc_, 0, 44);
    return EntityUnidentifiedFieldsMut_(bc_, 6);
}

EntityLocalNameFieldsMut_ EntityLocalNameMut_::change_type_to_entity_local_name_fields() && {
    const std::uint64_t name_size = size_of_qelvalue_at_ptr(reinterpret_cast<const std::uint8_t*>(bc_.start + 7));
    detail::open_fields(bc_);
    detail::set_header(bc_, 0, 46);
    return EntityLocalNameFieldsMut_(bc_, 7 + name_size);
}

EntityLocalName_ EntityLocalNameMut_::freeze() && {
    finalize_allocation(bc_);
    return EntityLocalName_::at(reinterpret_cast<const std::uint8_t*>(bc_.start));
}

EntityUidFieldsMut_ EntityUidMut_::change_type_to_entity_platonic_fields() && {
    detail::open_fields(bc_);
    detail::set_header(bc_, 0, 45);
    return EntityUidFieldsMut_(bc_, 16);
}

FXInstance_ FXInstanceMut_::freeze() && {
    finalize_allocation(bc_);
    return FXInstance_::at(reinterpret_cast<const std::uint8_t*>(bc_.start));
}

}  // namespace qel::various::memory
