// `parse_nuv`: one Nuv text to one value. The flag admits hash raw strings (r#"…"#), which only
// texts written by hand use; every reader of stored texts leaves it off.
#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/layout_handles_generated.hpp"
#include "qel_functions/nuv/parser.hpp"

QEL_COMPILED_METHOD(parse_nuv, af4175945f495e1d8a96, a61c5715065a87974e04, Any0_, (String_, data_flow_arg),
                    (Bool_, allow_hash_raw_strings)) {
    const bool allow = allow_hash_raw_strings.to_native();
    return qel::qel_functions::nuv::parse_nuv(data_flow_arg.as_str(), allow);
}

QEL_COMPILED_METHOD(parse_nuv, af4175945f495e1d8a96, 56dc97476d35b3f4cc48, Any0_, (String_, data_flow_arg)) {
    return qel::qel_functions::nuv::parse_nuv(data_flow_arg.as_str(), false);
}
