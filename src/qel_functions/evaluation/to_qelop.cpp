#include "qel_functions/evaluation/to_qelop.hpp"

#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/pipeline_values.hpp"

namespace qel::qel_functions::evaluation {

using layout_types::Any0_;

layout_types::QelOp_ to_qelop(std::string_view text) {
    // The first character decides: the moai (U+1F5FF) names an op by hash, the ice cube
    // (U+1F9CA) by snapshot UID.
    if (text.starts_with("\xF0\x9F\x97\xBF")) {
        auto op = layout_types::qelop_empty_hash_new(text);
        if (!op) panic("Failed to construct QelOp from hash string: " + op.error());
        return *Any0_::from(*op).to_QelOp();
    }
    if (text.starts_with("\xF0\x9F\xA7\x8A")) {
        auto op = layout_types::qelop_empty_uid_new(text);
        if (!op) panic("Failed to construct QelOp from UID string: " + op.error());
        return *Any0_::from(*op).to_QelOp();
    }
    panic("A QelOp constructed from `QelOp('...')` must start with 🗿- or 🧊-. Got: `" + std::string(text) + "`");
}

}  // namespace qel::qel_functions::evaluation

QEL_COMPILED_METHOD(to_qelop, 7939e0e6638f4c2277d2, 832ee6fcb0d25d7e193b, QelOp_, (String_, uid)) {
    return qel::qel_functions::evaluation::to_qelop(uid.as_str());
}
