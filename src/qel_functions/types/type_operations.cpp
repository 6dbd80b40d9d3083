#include "qel_functions/types/type_operations.hpp"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "various/memory/error_builder.hpp"
#include "various/pending_services.hpp"

namespace qel::qel_functions::types {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::Type_;

namespace {

bool same_encoding(const Any0_& a, const Any0_& b) {
    const auto x = a.to_bytes(), y = b.to_bytes();
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size()) == 0;
}

// The member types of a union or intersection, in stored order (the array after the header).
std::vector<Type_> members_of(const Any0_& type) {
    const std::uint8_t* p = *type.ptr_to_data();
    const auto array = layout_types::qel_value_from_pointer_no_copy(p + 1).narrow<layout_types::Array_>();
    if (!array) panic("Expected a Type");
    std::vector<Type_> out;
    auto it = array->into_iter();
    while (auto m = it.next()) {
        auto t = m->to_Type();
        if (!t) panic("Expected a Type");
        out.push_back(*t);
    }
    return out;
}

bool held_by(const std::vector<Type_>& list, const Type_& t) {
    const Any0_ x = layout_types::to_any0(t);
    for (const Type_& m : list)
        if (same_encoding(layout_types::to_any0(m), x)) return true;
    return false;
}

Any0_ not_implemented(std::string text) {
    return Any0_::from(various::memory::build_error_without_uid("MethodNotImplementedForType", "what", text));
}

// A Bool as it stands, a lazy value evaluated (failure or a non-Bool gives none).
std::optional<bool> truth_of(const Any0_& v) {
    if (auto b = v.as<layout_types::Bool_>()) return b->to_native();
    if (auto lazy = v.as<layout_types::LazyValue_>()) {
        const auto r = various::evaluate_lazy_value(*lazy);
        if (!r) return std::nullopt;
        if (auto b = r->as<layout_types::Bool_>()) return b->to_native();
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

Type_ complement_type(const Type_& type) {
    const Any0_ t = layout_types::to_any0(type);
    if (t.variant() == Any0Variant::ComplementType) {
        auto inner = layout_types::qel_value_from_pointer_no_copy(t.to_bytes().data() + 2).to_Type();
        if (!inner) panic_unwrap_none();
        return *inner;
    }
    return *Any0_::from(layout_types::ComplementType_::new_(type)).to_Type();
}

Any0_ complement(const Any0_& value) {
    if (auto t = value.to_Type()) return layout_types::to_any0(complement_type(*t));
    if (auto b = value.as<layout_types::Bool_>()) return Any0_::from(layout_types::Bool_::from_native(!b->to_native()));
    return not_implemented("unary_tilde_operator not implemented for type: " + layout_types::debug_form(value));
}

layout_types::UnionType_ type_union(const Type_& a, const Type_& b) {
    const Any0_ x = layout_types::to_any0(a), y = layout_types::to_any0(b);
    const bool x_union = x.variant() == Any0Variant::UnionType, y_union = y.variant() == Any0Variant::UnionType;
    std::vector<Type_> out;
    if (x_union) {
        out = members_of(x);
        const std::vector<Type_> first = out;
        if (y_union) {
            for (const Type_& m : members_of(y))
                if (!held_by(first, m)) out.push_back(m);
        } else if (!held_by(first, b)) {
            out.push_back(b);
        }
    } else if (y_union) {
        const std::vector<Type_> second = members_of(y);
        if (!held_by(second, a)) out.push_back(a);
        out.insert(out.end(), second.begin(), second.end());
    } else {
        out.push_back(a);
        if (!same_encoding(x, y)) out.push_back(b);
    }
    return layout_types::UnionType_::new_(out.data(), out.size());
}

Any0_ ampersand_operator(const Any0_& lhs, const Any0_& rhs) {
    const auto lt = lhs.to_Type(), rt = rhs.to_Type();
    if (lt && rt) {
        std::vector<Type_> members;
        for (const auto& [v, t] : {std::pair{lhs, *lt}, std::pair{rhs, *rt}}) {
            if (v.variant() == Any0Variant::IntersectionType) {
                const auto ms = members_of(v);
                members.insert(members.end(), ms.begin(), ms.end());
            } else {
                members.push_back(t);
            }
        }
        return Any0_::from(layout_types::IntersectionType_::new_(members.data(), members.size()));
    }
    const bool l_bool = lhs.variant() == Any0Variant::Bool, r_bool = rhs.variant() == Any0Variant::Bool;
    const bool l_lazy = lhs.variant() == Any0Variant::LazyValue, r_lazy = rhs.variant() == Any0Variant::LazyValue;
    const auto result = [](bool b) { return Any0_::from(layout_types::Bool_::from_native(b)); };
    if (l_bool && r_bool) return result(lhs.as<layout_types::Bool_>()->to_native() && rhs.as<layout_types::Bool_>()->to_native());
    if (l_bool && r_lazy) {
        // The lazy operand is evaluated whatever the Bool is.
        const auto r = truth_of(rhs);
        return result(lhs.as<layout_types::Bool_>()->to_native() && r.value_or(false));
    }
    if (l_lazy && r_bool) {
        const auto l = truth_of(lhs);
        return result(l.value_or(false) && rhs.as<layout_types::Bool_>()->to_native());
    }
    if (l_lazy && r_lazy) {
        const auto l = truth_of(lhs);
        if (!l) return result(false);
        // Evaluated also when the first is false: its effects happen.
        const auto r = truth_of(rhs);
        return result(*l && r.value_or(false));
    }
    return not_implemented("ampersand_operator is not implemented for the given types: " + layout_types::debug_form(lhs) +
                           ", " + layout_types::debug_form(rhs));
}

}  // namespace qel::qel_functions::types

namespace qt = qel::qel_functions::types;

QEL_COMPILED_METHOD(complement, 5e5264a78c4be47c38b2, 00b9329a758fc8161184, Type_, (Type_, tp)) {
    return qt::complement_type(tp);
}

QEL_COMPILED_METHOD(complement, 5e5264a78c4be47c38b2, caba2b520d49214bf3e4, Bool_, (Bool_, b)) {
    return qel::layout_types::Bool_::from_native(!b.to_native());
}

QEL_COMPILED_METHOD(complement, 5e5264a78c4be47c38b2, ffbd8acd56cca5f384af, Any0_, (Any0_, x)) {
    return qt::complement(x);
}

// The union-specific methods follow the general rule, which already reads unions by their members.
QEL_COMPILED_METHOD(type_union, 3dba5fe8e50c2e1b0988, 3310a1fc4b481a2eb750, UnionType_, (UnionType_, tp1),
                    (UnionType_, tp2)) {
    return qt::type_union(*qel::layout_types::Any0_::from(tp1).to_Type(), *qel::layout_types::Any0_::from(tp2).to_Type());
}

QEL_COMPILED_METHOD(type_union, 3dba5fe8e50c2e1b0988, 4cc2b5ca7278477a902a, UnionType_, (Type_, tp1), (UnionType_, tp2)) {
    return qt::type_union(tp1, *qel::layout_types::Any0_::from(tp2).to_Type());
}

QEL_COMPILED_METHOD(type_union, 3dba5fe8e50c2e1b0988, f57b256d6e8e05cb63b5, UnionType_, (UnionType_, tp1), (Type_, tp2)) {
    return qt::type_union(*qel::layout_types::Any0_::from(tp1).to_Type(), tp2);
}

QEL_COMPILED_METHOD(type_union, 3dba5fe8e50c2e1b0988, fe7ce49b689185d2a65a, UnionType_, (Type_, tp1), (Type_, tp2)) {
    return qt::type_union(tp1, tp2);
}

namespace {
using qel::layout_types::Any0_;
template <class T>
Any0_ any_of(const T& x) noexcept {
    if constexpr (requires { T::kVariant; }) return Any0_::from(x);
    else return qel::layout_types::to_any0(x);
}
qel::layout_types::IntersectionType_ intersect(const Any0_& a, const Any0_& b) {
    return *qt::ampersand_operator(a, b).as<qel::layout_types::IntersectionType_>();
}
qel::layout_types::Bool_ both(const Any0_& a, const Any0_& b) {
    return *qt::ampersand_operator(a, b).as<qel::layout_types::Bool_>();
}
}  // namespace

// The typed methods come before the generic one so that dispatch reaches them; all share its rules.
QEL_COMPILED_METHOD(ampersand_operator, d96be44cfed7bf96cf3d, 2f6f461897334402aeb7, IntersectionType_,
                    (IntersectionType_, lhs), (IntersectionType_, rhs)) {
    return intersect(any_of(lhs), any_of(rhs));
}

QEL_COMPILED_METHOD(ampersand_operator, d96be44cfed7bf96cf3d, 4bd2e3c35e9f26537121, IntersectionType_,
                    (IntersectionType_, lhs), (Type_, rhs)) {
    return intersect(any_of(lhs), any_of(rhs));
}

QEL_COMPILED_METHOD(ampersand_operator, d96be44cfed7bf96cf3d, 9347b8a319a395a63c30, IntersectionType_, (Type_, lhs),
                    (IntersectionType_, rhs)) {
    return intersect(any_of(lhs), any_of(rhs));
}

QEL_COMPILED_METHOD(ampersand_operator, d96be44cfed7bf96cf3d, 1628ea0d2cf6bd555d08, IntersectionType_, (Type_, lhs),
                    (Type_, rhs)) {
    return intersect(any_of(lhs), any_of(rhs));
}

QEL_COMPILED_METHOD(ampersand_operator, d96be44cfed7bf96cf3d, e85e078760783be5e82e, Bool_, (Bool_, lhs), (Bool_, rhs)) {
    return both(any_of(lhs), any_of(rhs));
}

QEL_COMPILED_METHOD(ampersand_operator, d96be44cfed7bf96cf3d, fc0f3108711833a0394b, Bool_, (Bool_, lhs),
                    (LazyValue_, rhs)) {
    return both(any_of(lhs), any_of(rhs));
}

QEL_COMPILED_METHOD(ampersand_operator, d96be44cfed7bf96cf3d, 88e8ec2b328df574c3a0, Bool_, (LazyValue_, lhs),
                    (Bool_, rhs)) {
    return both(any_of(lhs), any_of(rhs));
}

QEL_COMPILED_METHOD(ampersand_operator, d96be44cfed7bf96cf3d, 2df46c31a781fc2a9634, Bool_, (LazyValue_, lhs),
                    (LazyValue_, rhs)) {
    return both(any_of(lhs), any_of(rhs));
}

QEL_COMPILED_METHOD(ampersand_operator, d96be44cfed7bf96cf3d, 1c127f7d3a01ee18f94d, Any0_, (Any0_, lhs),
                    (Any0_, rhs)) {
    return qt::ampersand_operator(lhs, rhs);
}
