#pragma once
// Iterators over array values. They point into the array's bytes and own nothing: the array
// must stay where it is while an iterator is in use. None is restartable.
#include <cstdint>
#include <optional>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

// One step of the element walk over a contiguous payload: skips filler blocks and returns the
// address of the next element (advancing past it), or none at the end.
std::optional<const std::uint8_t*> next_element(const std::uint8_t*& cursor, const std::uint8_t* end);

// Yields the addresses of the elements of a contiguous payload.
class IteratorArrayPtr {
public:
    IteratorArrayPtr(const std::uint8_t* begin, const std::uint8_t* end) noexcept : cursor_(begin), end_(end) {}
    std::optional<const std::uint8_t*> next() { return next_element(cursor_, end_); }
    // Steps over n elements; returns how many of them were missing.
    std::size_t advance_by(std::size_t n);

private:
    const std::uint8_t* cursor_;
    const std::uint8_t* end_;
};

// Yields the elements of a contiguous payload, read in place.
class IteratorArray1 {
public:
    IteratorArray1(const std::uint8_t* begin, const std::uint8_t* end) noexcept : cursor_(begin), end_(end) {}
    std::optional<Any0_> next();

private:
    const std::uint8_t* cursor_;
    const std::uint8_t* end_;
};

// The one iterator over every array form: contiguous payloads (Array1, Array2, the slots of
// Array3) read in place; fixed-stride slots (Array4) rebuilt with their shared header on the
// shelf; offset-indexed data (Array5) read in place through its offsets array.
class ArrayIterator {
public:
    enum class Mode : std::uint8_t { Contiguous = 0, FixedStride = 1, Indexed = 2 };

    static ArrayIterator contiguous(const std::uint8_t* begin, const std::uint8_t* end) noexcept;
    static ArrayIterator fixed_stride(const std::uint8_t* begin, const std::uint8_t* end, std::uint64_t stride,
                                      std::uint8_t header0, std::uint8_t header1) noexcept;
    static ArrayIterator indexed(const std::uint8_t* data, std::uint64_t count, const Array4_& offsets) noexcept;

    Mode mode() const noexcept { return mode_; }
    std::optional<Any0_> next();
    // Calls next up to n times, stopping at the first none; returns the shortfall.
    std::size_t advance_by(std::size_t n);
    // (lower bound, upper bound): nothing is promised.
    std::pair<std::size_t, std::optional<std::size_t>> size_hint() const noexcept { return {0, std::nullopt}; }

private:
    Mode mode_ = Mode::Contiguous;
    const std::uint8_t* cursor_ = nullptr;  // contiguous and fixed stride: the next item; indexed: the data region
    const std::uint8_t* end_ = nullptr;
    std::uint64_t stride_ = 0;
    std::uint8_t header_[2] = {0, 0};
    std::uint64_t index_ = 0;
    std::uint64_t count_ = 0;
    const std::uint8_t* offsets_ = nullptr;  // the embedded Array4 of offsets
};

}  // namespace qel::layout_types
