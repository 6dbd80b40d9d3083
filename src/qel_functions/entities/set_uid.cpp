// set_uid: an entity given a platonic UID (from its text, or from a lazy generator evaluated on
// every call), or stripped of its identity by a nil UID. The fields travel with the entity, in
// their order. An entity that has a UID already has no text method: its UID must be removed first.
#include <cstring>
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/uids.hpp"
#include "qel_functions/entities/entity_heads.hpp"
#include "various/pending_services.hpp"

using namespace qel::layout_types;
namespace qe = qel::qel_functions::entities;
namespace mem = qel::various::memory;

namespace {

ValueBytes bytes_of(const auto& handle) { return handle.to_bytes(); }

EntityUnidentified_ without_identity(ValueBytes entity) {
    return EntityUnidentified_::new_(EntityType_::from_token(entity.data() + 1));
}

EntityUnidentifiedFields_ fields_without_identity(ValueBytes entity) {
    const Dict_ fields = qe::stored_fields(entity);
    return *qe::write_entity(qe::unidentified_head(qe::token_of(entity)),
                             [&](mem::DictMut_ d) { return qe::insert_all(std::move(d), fields); })
                .as<EntityUnidentifiedFields_>();
}

// The ten bytes of a platonic UID text, in its full form only; the parser's refusal stops the call.
std::array<std::uint8_t, 10> parsed_uid(std::string_view text) {
    auto uid = PlatonicUID_::new_(text);
    if (!uid) qel::panic(uid.error());
    std::array<std::uint8_t, 10> out;
    std::memcpy(out.data(), uid->bytes.data(), 10);
    return out;
}

EntityUid_ with_uid(ValueBytes entity, std::string_view text) {
    const auto uid = parsed_uid(text);
    EntityUid_ e;
    e.bytes[0] = 33;
    std::memcpy(e.bytes.data() + 1, entity.data() + 1, 5);
    std::memcpy(e.bytes.data() + 6, uid.data(), 10);
    return e;
}

EntityUidFields_ fields_with_uid(ValueBytes entity, std::string_view text) {
    const auto uid = parsed_uid(text);
    const Dict_ fields = qe::stored_fields(entity);
    return *qe::write_entity(qe::uid_head(qe::token_of(entity), uid),
                             [&](mem::DictMut_ d) { return qe::insert_all(std::move(d), fields); })
                .as<EntityUidFields_>();
}

// The text a generator gives; its failure or any other value stops the call.
std::string generated_uid(const LazyValue_& generator) {
    auto value = qel::various::evaluate_lazy_value(generator);
    if (!value) qel::panic("Error evaluating 'uid_generator' in 'set_uid': " + value.error());
    auto text = value->narrow<String_>();
    if (!text) qel::panic("Error in 'set_uid': uid is not a string");
    return std::string(text->as_str());
}

}  // namespace

QEL_COMPILED_METHOD(set_uid, 86dce19f9ea573d15391, 1d185f9367fe793f1393, EntityUid_, (EntityUnidentified_, data_flow_arg), (String_, uid)) {
    return with_uid(bytes_of(data_flow_arg), uid.as_str());
}
QEL_COMPILED_METHOD(set_uid, 86dce19f9ea573d15391, 9e7ed75a26729d47f5f3, EntityUnidentified_, (EntityUnidentified_, ent), (Nil_, uid)) {
    return ent;
}
QEL_COMPILED_METHOD(set_uid, 86dce19f9ea573d15391, 11e5ffd23252dd6c1c4d, EntityUidFields_, (EntityUnidentifiedFields_, data_flow_arg),
                    (String_, uid)) {
    return fields_with_uid(bytes_of(data_flow_arg), uid.as_str());
}
QEL_COMPILED_METHOD(set_uid, 86dce19f9ea573d15391, 806382fa76ede425b5b5, EntityUnidentifiedFields_, (EntityUnidentifiedFields_, ent),
                    (Nil_, uid)) {
    return ent;
}
QEL_COMPILED_METHOD(set_uid, 86dce19f9ea573d15391, e9d7b13d37b5ec8f9a77, EntityUid_, (EntityLocalName_, data_flow_arg), (String_, uid)) {
    return with_uid(bytes_of(data_flow_arg), uid.as_str());
}
QEL_COMPILED_METHOD(set_uid, 86dce19f9ea573d15391, 70e75ee4ba0fa82f97cd, EntityUnidentified_, (EntityLocalName_, ent), (Nil_, uid)) {
    return without_identity(bytes_of(ent));
}
QEL_COMPILED_METHOD(set_uid, 86dce19f9ea573d15391, e7b144e6ef4bd5744548, EntityUidFields_, (EntityLocalNameFields_, data_flow_arg),
                    (String_, uid)) {
    return fields_with_uid(bytes_of(data_flow_arg), uid.as_str());
}
QEL_COMPILED_METHOD(set_uid, 86dce19f9ea573d15391, f1ae853466c8ef522beb, EntityUnidentifiedFields_, (EntityLocalNameFields_, ent),
                    (Nil_, uid)) {
    return fields_without_identity(bytes_of(ent));
}
QEL_COMPILED_METHOD(set_uid, 86dce19f9ea573d15391, 7283c346ab11ffe62742, EntityUnidentifiedFields_, (EntityUidFields_, ent), (Nil_, uid)) {
    return fields_without_identity(bytes_of(ent));
}
QEL_COMPILED_METHOD(set_uid, 86dce19f9ea573d15391, 38fd9680d63f6bd7623b, EntityUnidentified_, (EntityUid_, ent), (Nil_, uid)) {
    return without_identity(bytes_of(ent));
}
QEL_COMPILED_METHOD(set_uid, 86dce19f9ea573d15391, bb7f6fd15416bf2a02b7, EntityUidFields_, (EntityUnidentifiedFields_, ent),
                    (LazyValue_, uid_generator)) {
    return fields_with_uid(bytes_of(ent), generated_uid(uid_generator));
}
QEL_COMPILED_METHOD(set_uid, 86dce19f9ea573d15391, ee1590c3f856d3358003, EntityUid_, (EntityUnidentified_, ent), (LazyValue_, uid_generator)) {
    return with_uid(bytes_of(ent), generated_uid(uid_generator));
}
QEL_COMPILED_METHOD(set_uid, 86dce19f9ea573d15391, f608a7788a42a3d3f27e, EntityUid_, (EntityLocalName_, ent), (LazyValue_, uid_generator)) {
    return with_uid(bytes_of(ent), generated_uid(uid_generator));
}
QEL_COMPILED_METHOD(set_uid, 86dce19f9ea573d15391, 80e77666774bb7bc378d, EntityUidFields_, (EntityLocalNameFields_, ent),
                    (LazyValue_, uid_generator)) {
    return fields_with_uid(bytes_of(ent), generated_uid(uid_generator));
}
