// Operations whose methods are declared, so that a call finds its method by the argument types,
// but have no working body yet: every call fails with the operation's own text, examining no
// argument beyond what that text shows.
#include <fmt/format.h>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "qel_functions/values/standard_streams.hpp"

#define QEL_NOT_YET_IMPLEMENTED qel::panic("not yet implemented")

QEL_COMPILED_METHOD(declared_dict_and_condition, 12376592837584928561, c500de28acbe0a531553, Any0_, (Dict_, data_flow_arg), (Int_, condition)) {
    QEL_NOT_YET_IMPLEMENTED;
}
QEL_COMPILED_METHOD(declared_from_schema, 6bf3d5a1c4e04948be06, 52c212792a8feed8cbb7, String_, (Array_, schema)) { QEL_NOT_YET_IMPLEMENTED; }
QEL_COMPILED_METHOD(declared_from_schema, 6bf3d5a1c4e04948be06, 697693c97ca6859d3d90, String_, (Array_, schema), (Dict_, sdk_settings),
                    (Graph_, sdk_source_code_graph)) {
    QEL_NOT_YET_IMPLEMENTED;
}
QEL_COMPILED_METHOD(declared_on_array, 4df86e60037b8f464c38, 355414c965e4b2551095, Array_, (Array_, data)) { QEL_NOT_YET_IMPLEMENTED; }
QEL_COMPILED_METHOD(declared_on_graph_ref, 8fa1e544f1e10da7f675, 415497b36c877c24937f, Any0_, (GraphRef_, data_flow_arg)) {
    QEL_NOT_YET_IMPLEMENTED;
}
QEL_COMPILED_METHOD(declared_with_pattern, 2b341abd907fdb4f9ce6, b2966179459fc4bb4e4c, Any0_, (String_, data), (Array_, pattern)) {
    QEL_NOT_YET_IMPLEMENTED;
}
QEL_COMPILED_METHOD(declared_with_pattern, 2b341abd907fdb4f9ce6, 041a1343f7a1ad965d3c, Any0_, (Array_, data), (Array_, pattern)) {
    QEL_NOT_YET_IMPLEMENTED;
}
QEL_COMPILED_METHOD(declared_effect_from_array, 814310586076e761d809, a36d8e4e39a26038f779, FXInstance_, (Array_, data)) {
    QEL_NOT_YET_IMPLEMENTED;
}
QEL_COMPILED_METHOD(declared_on_two_shapes, 2a96b54b1bb1542463c2, 3c935e43ecf6520cfdb0, RefinedEntityType_, (RefinedEntityType_, shape1),
                    (RefinedEntityType_, shape2)) {
    QEL_NOT_YET_IMPLEMENTED;
}

QEL_COMPILED_METHOD(declared_ast_to_text, 2e7f0dd175f156533505, c6e09a94e62d74ae80fe, String_, (Entity_, ast_node)) {
    qel::panic("not yet implemented: the core is implemented, but the translation from Rust types to Qel types still ahs "
               "to be done");
}
QEL_COMPILED_METHOD(declared_ast_to_text, 2e7f0dd175f156533505, 7fbd7aeb77a96b61958a, String_, (Array_, ast_nodes)) {
    qel::panic("not yet implemented: the core is implemented, but the translation from Rust types to Qel types still ahs "
               "to be done");
}
QEL_COMPILED_METHOD(declared_always_failing, e1c9b13b063c8376e540, 160e4345897d41730d6a, Nil_, (Any0_, x)) { qel::panic("failed"); }
// io shows what it was given before failing, so a caller sees the call even though it fails.
QEL_COMPILED_METHOD(io, 9f17a11562aa24f9ea03, edf7de56d87f03fa3315, Any0_, (Any0_, data), (QelOp_, f_gen_fx)) {
    qel::qel_functions::values::write_to_stdout(fmt::format("⚡️✨ io called with data: {}   and f_gen_fx: {}\n",
                                                            qel::layout_types::debug_form(data),
                                                            qel::layout_types::debug_form(to_any0(f_gen_fx))));
    qel::panic("not implemented");
}
