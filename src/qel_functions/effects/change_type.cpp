// change_type: an entity given another type, with its form, identity, name and fields kept as
// they are (whatever fields the new type declares). With an effect type, an entity without
// identity becomes an effect instance of that type: how data built as ordinary entities turns
// into an effect description. The argument itself is never modified.
#include <cstring>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"

namespace {

namespace lt = qel::layout_types;

template <class E>
E retyped(const E& ent, const std::uint8_t* token) {
    if constexpr (E::kInline) {
        E out = ent;
        std::memcpy(out.bytes.data() + 1, token, 5);
        return out;
    } else {
        const auto bytes = ent.to_bytes();
        std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
        std::memcpy(copy.data() + 1, token, 5);
        return E::at(lt::copy_to_shelf(copy));
    }
}

const std::uint8_t* token_of(const lt::EntityType_& tp) { return tp.bytes.data() + 1; }

}  // namespace

QEL_COMPILED_METHOD(change_type, 31e3c031c3599e402a5f, 548e8d34ce97e26bbf93, EntityUnidentified_,
                    (EntityUnidentified_, ent), (EntityType_, tp)) {
    return retyped(ent, token_of(tp));
}

QEL_COMPILED_METHOD(change_type, 31e3c031c3599e402a5f, c9eba67faf5edbab748e, EntityUnidentifiedFields_,
                    (EntityUnidentifiedFields_, ent), (EntityType_, tp)) {
    return retyped(ent, token_of(tp));
}

QEL_COMPILED_METHOD(change_type, 31e3c031c3599e402a5f, 4dd64bf2fc9afe555c2f, EntityUid_, (EntityUid_, ent),
                    (EntityType_, tp)) {
    return retyped(ent, token_of(tp));
}

QEL_COMPILED_METHOD(change_type, 31e3c031c3599e402a5f, bab0147178f363248140, EntityUidFields_,
                    (EntityUidFields_, ent), (EntityType_, tp)) {
    return retyped(ent, token_of(tp));
}

QEL_COMPILED_METHOD(change_type, 31e3c031c3599e402a5f, 9297c383c6a042fe053e, EntityLocalName_,
                    (EntityLocalName_, ent), (EntityType_, tp)) {
    return retyped(ent, token_of(tp));
}

QEL_COMPILED_METHOD(change_type, 31e3c031c3599e402a5f, 0b0d19c02d4558baae22, EntityLocalNameFields_,
                    (EntityLocalNameFields_, ent), (EntityType_, tp)) {
    return retyped(ent, token_of(tp));
}

QEL_COMPILED_METHOD(change_type, 31e3c031c3599e402a5f, 37c531bef22c7eebfd46, FXInstance_,
                    (EntityUnidentifiedFields_, ent), (FXType_, tp)) {
    const auto changed = retyped(ent, tp.token());
    return lt::FXInstance_::new_from_entity(*lt::Any0_::from(changed).to_Entity());
}
