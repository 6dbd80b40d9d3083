// construct_from_type: a call whose target is a type value builds a value of that type through
// the type's own constructor; a refusal, or a target that is no constructible type, is the
// "EvaluationError" value.
#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/text_forms.hpp"
#include "qel_functions/evaluation/get_item.hpp"
#include "union_types/union_construct.hpp"

namespace {

namespace ev = qel::qel_functions::evaluation;
using namespace qel::layout_types;

Any0_ settled(std::expected<Any0_, std::string> built) {
    if (!built) return ev::evaluation_error(built.error());
    return *built;
}

Any0_ construct_any(const Any0_& target, const Array_& args, const Dict_& kwargs) {
    if (auto u = target.as<UnionType_>()) return settled(qel::union_types::construct(*u, args, kwargs));
    if (auto e = target.as<ErrorType_>()) return settled(e->construct(args, kwargs));
    if (auto e = target.as<EntityType_>()) return settled(e->construct(args, kwargs));
    if (auto l = target.as<LayoutTypeHeader1Byte_>()) return settled(l->construct(args, kwargs));
    if (auto f = target.as<FXType_>()) return settled(f->construct(args, kwargs));
    return ev::evaluation_error("Lambda call target is not callable: " + debug_form(target));
}

}  // namespace

QEL_COMPILED_METHOD(construct_from_type, 48f2caace7feebf11c56, 4e5912965b72de78e79d, Any0_, (UnionType_, target),
                    (Array_, args), (Dict_, kwargs)) {
    return settled(qel::union_types::construct(target, args, kwargs));
}
QEL_COMPILED_METHOD(construct_from_type, 48f2caace7feebf11c56, 57d03953759188acecca, Any0_,
                    (LayoutTypeHeader1Byte_, target), (Array_, args), (Dict_, kwargs)) {
    return settled(target.construct(args, kwargs));
}
QEL_COMPILED_METHOD(construct_from_type, 48f2caace7feebf11c56, 8743f3eb0a132f70ab59, Any0_, (FXType_, target),
                    (Array_, args), (Dict_, kwargs)) {
    return settled(target.construct(args, kwargs));
}
QEL_COMPILED_METHOD(construct_from_type, 48f2caace7feebf11c56, bfc24d442c923218d311, Any0_, (Any0_, target),
                    (Array_, args), (Dict_, kwargs)) {
    return construct_any(target, args, kwargs);
}
