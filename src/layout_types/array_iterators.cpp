#include "layout_types/array_iterators.hpp"

#include <string>

#include "kit/panic.hpp"

namespace qel::layout_types {

std::optional<const std::uint8_t*> next_element(const std::uint8_t*& cursor, const std::uint8_t* end) {
    for (;;) {
        if (cursor > end) panic("💥💥💥 iterator out of bounds for Array1_. We never should land here.💥💥💥");
        if (cursor == end) return std::nullopt;
        std::uint8_t code = cursor[0];
        if (code >= 1 && code <= 3) {
            std::size_t len = filler_block_size(cursor);
            if (len > static_cast<std::size_t>(end - cursor)) panic("space block exceeds array boundary");
            cursor += len;
            continue;
        }
        const std::uint8_t* element = cursor;
        cursor += size_of_qelvalue_at_ptr(element);
        return element;
    }
}

std::size_t IteratorArrayPtr::advance_by(std::size_t n) {
    while (n > 0 && next()) --n;
    return n;
}

std::optional<Any0_> IteratorArray1::next() {
    auto p = next_element(cursor_, end_);
    if (!p) return std::nullopt;
    return qel_value_from_pointer_no_copy(*p);
}

ArrayIterator ArrayIterator::contiguous(const std::uint8_t* begin, const std::uint8_t* end) noexcept {
    ArrayIterator it;
    it.mode_ = Mode::Contiguous;
    it.cursor_ = begin;
    it.end_ = end;
    return it;
}

std::optional<Any0_> ArrayIterator::next() {
    switch (mode_) {
    case Mode::Contiguous: {
        auto p = next_element(cursor_, end_);
        if (!p) return std::nullopt;
        return qel_value_from_pointer_no_copy(*p);
    }
    case Mode::FixedStride:
    case Mode::Indexed:
        break;
    }
    panic("not yet implemented");
}

std::size_t ArrayIterator::advance_by(std::size_t n) {
    while (n > 0 && next()) --n;
    return n;
}

ArrayIterator Array_::into_iter() const {
    ValueBytes b = to_bytes();
    const std::uint8_t* p = b.data();
    switch (which()) {
    case ArrayMember::Array1: return ArrayIterator::contiguous(p + 2, p + 2 + p[1]);
    case ArrayMember::Array2: return ArrayIterator::contiguous(p + 9, p + 9 + read_le_u64(p + 1));
    case ArrayMember::Array3: return ArrayIterator::contiguous(p + 12, p + read_le_u48(p + 2));
    case ArrayMember::Array4:
    case ArrayMember::Array5:
        break;  // the strided and indexed forms arrive with their layouts
    }
    panic("not yet implemented");
}

}  // namespace qel::layout_types
