// Methods registered for argument kinds whose bodies are not written yet (method selection finds
// them and the call stops with "not yet implemented"), and the constant answer of refers_to_this
// for an entity without identity.
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"

QEL_COMPILED_METHOD(first_index_of_type, baa95eaeeaa3ae2eefaf, b98dedbdf8ebc391d67a, Int_, (String_, haystack), (Type_, pattern)) {
    (void)haystack;
    (void)pattern;
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(select_of_type, 42746b33f850ed916bba, cdfc111c04d0825b57b4, Array_, (String_, haystack), (Type_, pattern)) {
    (void)haystack;
    (void)pattern;
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(extend, c05de2fe4fb568d267b7, 23555baf750f7785f367, EntityLocalNameFields_, (EntityLocalNameFields_, ent),
                    (Dict_, transforms)) {
    (void)ent;
    (void)transforms;
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(extend, c05de2fe4fb568d267b7, 31e85bafa82d8cb4030c, EntityLocalNameFields_, (EntityLocalNameFields_, ent),
                    (Dict_, transforms), (Dict_, env)) {
    (void)ent;
    (void)transforms;
    (void)env;
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(update_at, c673a0944c5add98b722, 84eb96b085dddccd4dd5, Array_, (Array_, data_flow_arg), (Array_, indexs),
                    (Any0_, f)) {
    (void)data_flow_arg;
    (void)indexs;
    (void)f;
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(refers_to_this, 58c33de068001108402f, 92360f1870c16da60598, Bool_, (EntityUnidentifiedFields_, x)) {
    (void)x;
    return qel::layout_types::Bool_::from_native(false);
}
