// The forms that name types and identities: ET('…') and ET.Name, RT.Name, Error.Name, FX.Name,
// TX('💳-…') and the database handles. A type name becomes its token through the type store while
// the text is read. Entity, error and effect values built from an argument list are still to come
// (they fail "not yet implemented" at the list).
#include <string>
#include <string_view>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/layout_handles_generated.hpp"
#include "layout_types/uid_handles.hpp"
#include "layout_types/uids.hpp"
#include "qel_functions/nuv/parser.hpp"

namespace qel::qel_functions::nuv {

using namespace layout_types;
namespace tsm = fx::type_store_manager;

namespace {

Parsed arguments_pending() { return std::unexpected(std::string("not yet implemented")); }

}  // namespace

Parsed Parser::entity_type_encoding() {
    auto text = constructor_string(2);
    if (!text) return std::unexpected(std::move(text.error()));
    auto et = EntityType_::new_from_hex_encoding(text->view());
    if (!et) return failure("invalid Nuv EntityType encoding: " + et.error());
    return Any0_::from(*et);
}

Parsed Parser::entity_value() {
    pos += 3;
    auto name = identifier();
    if (!name) return std::unexpected(std::move(name.error()));
    auto token = tsm::get_or_generate_encoding(*name);
    if (!token) return failure("failed to create Nuv entity type: " + token.error());
    whitespace();
    if (at('(')) return arguments_pending();
    return Any0_::from(EntityType_::from_token(token->data()));
}

Parsed Parser::relation_type() {
    pos += 3;
    auto name = identifier();
    if (!name) return std::unexpected(std::move(name.error()));
    auto rt = RelationType_::new_(*name);
    if (!rt) return failure("invalid Nuv relation type: " + rt.error());
    return Any0_::from(*rt);
}

Parsed Parser::error_type() {
    pos += 6;
    auto name = identifier();
    if (!name) return std::unexpected(std::move(name.error()));
    auto token = tsm::get_or_generate_encoding(*name);
    if (!token) panic("ErrorType: Could not get or generate encoding in constructor: " + token.error());
    whitespace();
    if (at('(')) return arguments_pending();
    return Any0_::from(ErrorType_::from_token(token->data()));
}

Parsed Parser::fx_value() {
    pos += 3;
    auto name = identifier();
    if (!name) return std::unexpected(std::move(name.error()));
    whitespace();
    if (at('(')) return arguments_pending();
    auto token = tsm::get_or_generate_encoding(*name);
    if (!token) panic("FXType: Could not get or generate encoding in constructor: " + token.error());
    return Any0_::from(FXType_::from_token(token->data()));
}

Parsed Parser::tx_value() {
    auto text = constructor_string(2);
    if (!text) return std::unexpected(std::move(text.error()));
    auto tx = TX_::new_(text->view());
    if (!tx) return failure("invalid Nuv TX value: " + tx.error());
    return Any0_::from(*tx);
}

Parsed Parser::database_value(std::string_view name) {
    auto text = constructor_string(name.size());
    if (!text) return std::unexpected(std::move(text.error()));
    auto uid = PlatonicUID_::new_(text->view());
    if (!uid) return failure("invalid Nuv " + std::string(name) + " UID: " + uid.error());
    const Any0Variant layout = name == "DictDatabase"    ? Any0Variant::DictDatabase
                               : name == "ArrayDatabase" ? Any0Variant::ArrayDatabase
                                                         : Any0Variant::RODezivDatabase;
    auto handle = uid_handle_from_text(layout, uid->to_string());
    if (!handle) return failure("invalid Nuv " + std::string(name) + " UID: " + handle.error());
    return *handle;
}

}  // namespace qel::qel_functions::nuv
