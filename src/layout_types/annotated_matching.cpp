// Annotated patterns: the inner pattern's match handed to the op of a Pipe annotation. Also the
// repetition pattern's accessors and text, whose matching does not exist yet.
#include <cstring>
#include <string>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/pattern_pipe.hpp"
#include "layout_types/string_patterns.hpp"
#include "union_types/qelop_calls.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types {

namespace mem = various::memory;

namespace {

// The annotation of an annotated pattern, once its kind is known to be Pipe. Asked on every
// call, before anything is matched.
Annotation_ pipe_annotation(const AnnotatedType_& pattern) {
    auto annotation = pattern.annotation_no_copy().as<Annotation_>();
    if (!annotation) panic("an annotated type's annotation slot holds no annotation");
    auto pipe = fx::type_store_manager::get_or_generate_encoding("Pipe");
    if (!pipe) panic_unwrap_err(pipe.error());
    if (std::memcmp(pipe->data(), annotation->token(), 5) != 0)
        panic("only annotations of type 'Pipe' are supported for FindFirst");
    return *annotation;
}

Any0_ apply_pipe(const Annotation_& annotation, const Any0_& value) {
    auto op = annotation.inner_value_no_copy().to_QelOp();
    if (!op) panic("'Pipe' Annotation must contain a QelOp");
    auto result = union_types::call1(*op, value);
    if (!result) panic("QelOp specified in `Pipe` Annotation failed to execute: " + kit::debug_str(result.error()));
    return *result;
}

}  // namespace

Nibbled<Any0_> nibble(const AnnotatedType_& pattern, std::string_view text) {
    const Annotation_ annotation = pipe_annotation(pattern);
    const Any0_ inner = pattern.inner_type_no_copy();
    Nibbled<Any0_> matched;
    switch (inner.variant()) {
    case Any0Variant::EachLineStartsWith: {
        auto r = nibble(*inner.as<EachLineStartsWith_>(), text);
        matched = {r.parsed ? std::optional(to_any0(*r.parsed)) : std::nullopt, r.rest};
        break;
    }
    case Any0Variant::FindFirst: {
        auto r = nibble(*inner.as<FindFirst_>(), text);
        matched.rest = r.rest;
        if (r.parsed) {
            const Any0_ skipped = to_any0(String_::new_(r.parsed->skipped));
            Array_ pair = mem::ArrayMut(mem::Shelf::Default).append(skipped).append(r.parsed->value).freeze();
            matched.parsed = to_any0(pair);
        }
        break;
    }
    case Any0Variant::AnnotatedType: matched = nibble(*inner.as<AnnotatedType_>(), text); break;
    case Any0Variant::Sequence: {
        auto r = nibble(*inner.as<Sequence_>(), text);
        matched = {r.parsed ? std::optional(to_any0(*r.parsed)) : std::nullopt, r.rest};
        break;
    }
    case Any0Variant::BoundedBy: {
        auto r = nibble(*inner.as<BoundedBy_>(), text);
        matched = {r.parsed ? std::optional(to_any0(*r.parsed)) : std::nullopt, r.rest};
        break;
    }
    default: panic("💥 'nibble' is not implemented for type " + type_debug_text(inner));
    }
    if (!matched.parsed) return {std::nullopt, matched.rest};
    return {apply_pipe(annotation, *matched.parsed), matched.rest};
}

Nibbled<Found> find_annotated(const AnnotatedType_& pattern, std::string_view text) {
    const Annotation_ annotation = pipe_annotation(pattern);
    auto inner_type = pattern.inner_type_no_copy().to_Type();
    if (!inner_type) panic_unwrap_none();
    auto inner = nibble(FindFirst_::new_(*inner_type), text);
    if (!inner.parsed) return {std::nullopt, inner.rest};
    // The op sees the inner value alone, nil included (a bounded search that found nothing).
    return {Found{inner.parsed->skipped, apply_pipe(annotation, inner.parsed->value)}, inner.rest};
}

// ---- Repeated ----------------------------------------------------------------------------------

Type_ Repeated_::inner_type() const {
    auto t = qel_value_from_pointer_no_copy(ptr() + 8).to_Type();
    if (!t) panic_unwrap_none();
    return *t;
}

std::optional<Any0_> Repeated_::quantity_constraint() const {
    const std::uint8_t* inner = ptr() + 8;
    const Any0_ c = qel_value_from_pointer_no_copy(inner + size_of_qelvalue_at_ptr(inner));
    if (c.variant() == Any0Variant::ZExpression) return c;
    if (c.variant() == Any0Variant::Nil) return std::nullopt;
    panic("internal error: entered unreachable code: invalid state in 'Repeated_': quantity_constraint must be a "
          "ZExpression or Nil");
}

std::pair<std::string, bool> Repeated_::pretty_print(std::size_t, bool) const {
    std::string out = "Repeated[" + to_any0(inner_type()).repr();
    if (auto c = quantity_constraint()) out += ", " + c->repr();
    return {out + "]", false};
}

void nibble(const Repeated_& pattern, std::string_view) {
    (void)pattern.inner_type();
    (void)pattern.quantity_constraint();
    panic("not yet implemented");
}

}  // namespace qel::layout_types
