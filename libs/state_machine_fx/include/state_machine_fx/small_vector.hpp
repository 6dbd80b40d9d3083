#pragma once
// A vector that keeps its first N elements inline and spills to the heap beyond that. A
// transition's command list uses it so that the common case (zero to two commands) allocates
// nothing.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace qel::state_machine_fx {

template <class T, std::size_t N>
class SmallVector {
    static_assert(N > 0, "an inline capacity of zero is a plain vector");

public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;
    using reference = T&;
    using const_reference = const T&;

    static constexpr size_type inline_capacity = N;

    SmallVector() noexcept = default;

    SmallVector(std::initializer_list<T> items) {
        reserve(items.size());
        for (const T& item : items) push_back(item);
    }

    SmallVector(const SmallVector& other) {
        reserve(other.size_);
        for (const T& item : other) push_back(item);
    }

    SmallVector(SmallVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
        take_from(std::move(other));
    }

    SmallVector& operator=(const SmallVector& other) {
        if (this != &other) {
            SmallVector copy(other);
            clear();
            release_heap();
            take_from(std::move(copy));
        }
        return *this;
    }

    SmallVector& operator=(SmallVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
        if (this != &other) {
            clear();
            release_heap();
            take_from(std::move(other));
        }
        return *this;
    }

    ~SmallVector() {
        clear();
        release_heap();
    }

    size_type size() const noexcept { return size_; }
    size_type capacity() const noexcept { return capacity_; }
    bool empty() const noexcept { return size_ == 0; }
    // True once the elements live on the heap.
    bool spilled() const noexcept { return data_ != inline_data(); }

    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    iterator begin() noexcept { return data_; }
    iterator end() noexcept { return data_ + size_; }
    const_iterator begin() const noexcept { return data_; }
    const_iterator end() const noexcept { return data_ + size_; }
    T& operator[](size_type i) noexcept { return data_[i]; }
    const T& operator[](size_type i) const noexcept { return data_[i]; }
    T& front() noexcept { return data_[0]; }
    T& back() noexcept { return data_[size_ - 1]; }
    const T& front() const noexcept { return data_[0]; }
    const T& back() const noexcept { return data_[size_ - 1]; }

    void reserve(size_type wanted) {
        if (wanted > capacity_) grow_to(wanted);
    }

    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (size_ == capacity_) {
            // Build the new element first: the arguments may refer into this vector.
            T item(std::forward<Args>(args)...);
            grow_to(capacity_ * 2);
            std::construct_at(data_ + size_, std::move(item));
        } else {
            std::construct_at(data_ + size_, std::forward<Args>(args)...);
        }
        return data_[size_++];
    }
    void push_back(const T& item) { emplace_back(item); }
    void push_back(T&& item) { emplace_back(std::move(item)); }

    void pop_back() noexcept { std::destroy_at(data_ + --size_); }

    void clear() noexcept {
        std::destroy(data_, data_ + size_);
        size_ = 0;
    }

    friend bool operator==(const SmallVector& a, const SmallVector& b)
        requires requires(const T& x) { x == x; }
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // The address of the inline storage; elements there are created with construct_at.
    T* inline_data() noexcept { return reinterpret_cast<T*>(inline_); }
    const T* inline_data() const noexcept { return reinterpret_cast<const T*>(inline_); }

    void grow_to(size_type wanted) {
        T* fresh = std::allocator<T>{}.allocate(wanted);
        try {
            std::uninitialized_move(data_, data_ + size_, fresh);
        } catch (...) {
            std::allocator<T>{}.deallocate(fresh, wanted);
            throw;
        }
        std::destroy(data_, data_ + size_);
        release_heap();
        data_ = fresh;
        capacity_ = wanted;
    }

    void release_heap() noexcept {
        if (spilled()) std::allocator<T>{}.deallocate(data_, capacity_);
        data_ = inline_data();
        capacity_ = N;
    }

    // Expects this vector empty and inline.
    void take_from(SmallVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
        if (other.spilled()) {
            data_ = std::exchange(other.data_, other.inline_data());
            capacity_ = std::exchange(other.capacity_, N);
            size_ = std::exchange(other.size_, 0);
            return;
        }
        std::uninitialized_move(other.data_, other.data_ + other.size_, data_);
        size_ = other.size_;
        other.clear();
    }

    alignas(T) std::byte inline_[N * sizeof(T)];
    T* data_ = inline_data();
    size_type size_ = 0;
    size_type capacity_ = N;
};

}  // namespace qel::state_machine_fx
