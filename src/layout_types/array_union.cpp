// The array union: one handle over the five array forms.
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/contiguous_array.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types {

ArrayIterator Array_::into_iter() const {
    switch (which()) {
    case ArrayMember::Array1: {
        auto p = contiguous::array1_payload(to_bytes().data());
        return ArrayIterator::contiguous(p.begin, p.end);
    }
    case ArrayMember::Array2: {
        auto p = contiguous::array2_payload(to_bytes().data());
        return ArrayIterator::contiguous(p.begin, p.end);
    }
    case ArrayMember::Array3: {
        const std::uint8_t* p = to_bytes().data();
        return ArrayIterator::contiguous(p + 12, p + read_le_u48(p + 2));
    }
    case ArrayMember::Array4: return to_any0(*this).as<Array4_>()->iter4();
    case ArrayMember::Array5: return to_any0(*this).as<Array5_>()->iter();
    }
    panic("internal error: entered unreachable code");
}

std::uint64_t Array_::length() const {
    const Any0_ v = to_any0(*this);
    switch (which()) {
    case ArrayMember::Array1: return v.as<Array1_>()->length();
    case ArrayMember::Array2: return v.as<Array2_>()->length();
    case ArrayMember::Array3: return v.as<Array3_>()->length();
    case ArrayMember::Array4: return v.as<Array4_>()->length();
    case ArrayMember::Array5: return v.as<Array5_>()->length();
    }
    panic("internal error: entered unreachable code");
}

bool Array_::is_empty() const {
    if (which() == ArrayMember::Array4) {
        const Array4_ a = *to_any0(*this).as<Array4_>();
        return a.length() == 0;
    }
    return !into_iter().next();
}

Array_ Array_::skip(std::uint64_t n) const {
    auto builder = various::memory::ArrayMut(various::memory::Shelf::Default);
    ArrayIterator it = into_iter();
    if (it.advance_by(n) == 0)
        while (auto e = it.next()) builder = std::move(builder).append(*e);
    return std::move(builder).freeze();
}

std::optional<IteratorArrayPtr> Array_::iter_ptr() const {
    switch (which()) {
    case ArrayMember::Array1: {
        auto p = contiguous::array1_payload(to_bytes().data());
        return IteratorArrayPtr(p.begin, p.end);
    }
    case ArrayMember::Array2: {
        auto p = contiguous::array2_payload(to_bytes().data());
        return IteratorArrayPtr(p.begin, p.end);
    }
    case ArrayMember::Array3: {
        const std::uint8_t* p = to_bytes().data();
        return IteratorArrayPtr(p + 12, p + read_le_u48(p + 2));
    }
    default: return std::nullopt;
    }
}

std::string Array_::repr() const {
    if (which() == ArrayMember::Array5) return to_any0(*this).as<Array5_>()->repr();
    return to_any0(*this).pretty_print(0, false).first;
}

}  // namespace qel::layout_types
