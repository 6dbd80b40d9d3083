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

ArrayIterator ArrayIterator::fixed_stride(const std::uint8_t* begin, const std::uint8_t* end, std::uint64_t stride,
                                          std::uint8_t header0, std::uint8_t header1) noexcept {
    ArrayIterator it;
    it.mode_ = Mode::FixedStride;
    it.cursor_ = begin;
    it.end_ = end;
    it.stride_ = stride;
    it.header_[0] = header0;
    it.header_[1] = header1;
    return it;
}

ArrayIterator ArrayIterator::indexed(const std::uint8_t* data, std::uint64_t count, const Array4_& offsets) noexcept {
    ArrayIterator it;
    it.mode_ = Mode::Indexed;
    it.cursor_ = data;
    it.count_ = count;
    it.offsets_ = offsets.ptr();
    return it;
}

std::optional<Any0_> ArrayIterator::next() {
    switch (mode_) {
    case Mode::Contiguous: {
        auto p = next_element(cursor_, end_);
        if (!p) return std::nullopt;
        return qel_value_from_pointer_no_copy(*p);
    }
    case Mode::FixedStride: {
        // A stride of 0 holds no element, however far the end lies.
        if (stride_ == 0 || cursor_ >= end_) return std::nullopt;
        Any0_ v = Array4_::reconstruct_value(cursor_, stride_, header_[0], header_[1]);
        cursor_ += stride_;
        return v;
    }
    case Mode::Indexed: {
        if (index_ >= count_) return std::nullopt;
        auto offset = Array4_::at(offsets_).get(index_);
        if (!offset) return std::nullopt;
        std::uint64_t at;
        switch (offset->variant()) {
        case Any0Variant::UInt8: at = offset->handle[1]; break;
        case Any0Variant::UInt32: at = read_le_u32(offset->handle.data() + 1); break;
        case Any0Variant::UInt64: at = read_le_u64(offset->handle.data() + 1); break;
        default: return std::nullopt;  // an offsets array of another kind ends the walk where it stands
        }
        ++index_;
        return qel_value_from_pointer_no_copy(cursor_ + at);
    }
    }
    panic("internal error: entered unreachable code");
}

std::size_t ArrayIterator::advance_by(std::size_t n) {
    while (n > 0 && next()) --n;
    return n;
}

}  // namespace qel::layout_types
