// concat: the elements of one array (all arrays, all strings or all byte strings) joined into
// one value of that kind. The first element decides the kind; every later element is checked
// when it is reached.
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "various/memory/builders.hpp"

namespace {

namespace mem = qel::various::memory;
using qel::layout_types::Any0_;
using qel::layout_types::ArrayIterator;

template <class Kind, class Builder, class Add>
Any0_ join(const Kind& first, ArrayIterator& rest, Builder builder, Add add, const char* mismatch) {
    builder = add(std::move(builder), first);
    while (auto e = rest.next()) {
        const auto next = e->narrow<Kind>();
        if (!next) qel::panic(mismatch);
        builder = add(std::move(builder), *next);
    }
    return qel::layout_types::to_any0(std::move(builder).freeze());
}

Any0_ array_joined(const qel::layout_types::Array_& first, ArrayIterator& rest) {
    const auto add = [](mem::ArrayMut_ b, const qel::layout_types::Array_& a) {
        ArrayIterator it = a.into_iter();
        while (auto e = it.next()) b = std::move(b).append(*e);
        return b;
    };
    return join(first, rest, mem::ArrayMut(mem::Shelf::Default), add,
                "All elements must be Arrays when first element is Array");
}

}  // namespace

QEL_COMPILED_METHOD(concat, ea6109a4dfa935fc8c11, fe5a7fa56a35f12da589, Any0_, (Array_, data_flow_arg)) {
    using namespace qel::layout_types;
    ArrayIterator it = data_flow_arg.into_iter();
    const auto first = it.next();
    if (!first) return to_any0(mem::ArrayMut(mem::Shelf::Default).freeze());
    if (auto a = first->narrow<Array_>()) return array_joined(*a, it);
    if (auto s = first->narrow<String_>())
        return join(*s, it, mem::StringMut(mem::Shelf::Default),
                    [](mem::StringMut_ b, const String_& x) { return std::move(b).push(x.as_str()); },
                    "All elements must be Strings when first element is String");
    if (auto by = first->narrow<Bytes_>())
        return join(*by, it, mem::BytesMut(mem::Shelf::Default),
                    [](mem::BytesMut_ b, const Bytes_& x) { return std::move(b).push(x.data_as_bytes()); },
                    "All elements must be Bytes when first element is Bytes");
    qel::panic("First element must be Array, String, or Bytes");
}
