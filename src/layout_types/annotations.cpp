// Annotations and annotated types: their writers, readers and text forms.
#include <cstring>
#include <string>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/entity_text_forms.hpp"
#include "various/memory/write.hpp"

namespace qel::layout_types {

namespace mem = various::memory;

Annotation_ Annotation_::new_(const EntityType_& kind, const Any0_& value) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, std::uint8_t{static_cast<std::uint8_t>(HeaderCode::Annotation)});
    bc = mem::write_raw(bc, ValueBytes(kind.bytes.data() + 1, 5));
    bc = mem::write_raw(bc, value.to_bytes());
    mem::finalize_allocation(bc);
    return at(reinterpret_cast<const std::uint8_t*>(bc.start));
}

EntityType_ Annotation_::annotation_type() const {
    EntityType_ t;
    t.bytes[0] = static_cast<std::uint8_t>(HeaderCode::EntityType);
    std::memcpy(t.bytes.data() + 1, token(), 5);
    return t;
}

Any0_ Annotation_::inner_value_no_copy() const { return qel_value_from_pointer_no_copy(ptr() + 6); }

std::pair<std::string, bool> Annotation_::pretty_print(std::size_t, bool) const {
    auto pipe = fx::type_store_manager::get_or_generate_encoding("Pipe");
    if (!pipe) panic_unwrap_err(pipe.error());
    const std::string value = inner_value_no_copy().repr();
    if (std::memcmp(pipe->data(), token(), 5) == 0) return {"Pipe(" + value + ")", false};
    return {"Annotation_(" + entity_type_text(token()) + ", " + value + ")", false};
}

AnnotatedType_ AnnotatedType_::new_(const Type_& inner, const Annotation_& annotation) {
    const ValueBytes type_bytes = inner.to_bytes();
    const ValueBytes annotation_bytes = annotation.to_bytes();
    const std::uint64_t total = 2 + 8 + type_bytes.size() + annotation_bytes.size();
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, HeaderCode2::AnnotatedType);
    bc = mem::write_raw(bc, total);
    bc = mem::write_raw(bc, type_bytes);
    bc = mem::write_raw(bc, annotation_bytes);
    mem::finalize_allocation(bc);
    return at(reinterpret_cast<const std::uint8_t*>(bc.start));
}

Any0_ AnnotatedType_::inner_type_no_copy() const { return qel_value_from_pointer_no_copy(ptr() + 10); }

Any0_ AnnotatedType_::annotation_no_copy() const {
    const std::uint8_t* inner = ptr() + 10;
    return qel_value_from_pointer_no_copy(inner + size_of_qelvalue_at_ptr(inner));
}

std::pair<std::string, bool> AnnotatedType_::pretty_print(std::size_t, bool) const {
    const Any0_ annotation = annotation_no_copy();
    const auto a = annotation.as<Annotation_>();
    if (!a) panic("an annotated type's annotation slot holds no annotation");
    return {inner_type_no_copy().repr() + "        @" + a->pretty_print().first, false};
}

}  // namespace qel::layout_types
