// sliding: windows of w elements, each starting s elements after the previous one. Overlapping
// windows (s < w) keep only the current window; the last window may be shorter. Touching or
// gapped windows (s >= w) start at every s-th element and skip what lies between.
#include <cstdint>
#include <deque>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "qel_functions/sequences/sliding.hpp"
#include "various/memory/builders.hpp"

namespace {

namespace mem = qel::various::memory;
using qel::layout_types::Any0_;
using qel::layout_types::ArrayIterator;

mem::ArrayMut_ append_window(mem::ArrayMut_ builder, const std::deque<Any0_>& window) {
    return std::move(builder).append(std::vector<Any0_>(window.begin(), window.end()));
}

}  // namespace

qel::layout_types::Array_ qel::qel_functions::sequences::sliding(const qel::layout_types::Array_& v, std::int64_t w,
                                                                 std::int64_t s) {
    if (w < 1 || s < 1) qel::panic("`sliding` requires positive window and step sizes.");
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    ArrayIterator it = v.into_iter();
    if (s < w) {
        std::deque<Any0_> window;
        for (std::int64_t k = 0; k < w; ++k) {
            auto e = it.next();
            if (!e) break;
            window.push_back(*e);
        }
        if (window.empty()) return std::move(builder).freeze();
        builder = append_window(std::move(builder), window);
        while (auto e = it.next()) {
            std::vector<Any0_> fresh{*e};
            for (std::int64_t k = 1; k < s; ++k) {
                auto more = it.next();
                if (!more) break;
                fresh.push_back(*more);
            }
            for (std::int64_t k = 0; k < s; ++k) window.pop_front();
            window.insert(window.end(), fresh.begin(), fresh.end());
            builder = append_window(std::move(builder), window);
            if (static_cast<std::int64_t>(fresh.size()) < s) break;
        }
        return std::move(builder).freeze();
    }
    while (auto start = it.next()) {
        std::vector<Any0_> window{*start};
        ArrayIterator ahead = it;
        for (std::int64_t k = 1; k < w; ++k) {
            auto e = ahead.next();
            if (!e) break;
            window.push_back(*e);
        }
        builder = std::move(builder).append(window);
        it.advance_by(static_cast<std::uint64_t>(s - 1));
    }
    return std::move(builder).freeze();
}

QEL_COMPILED_METHOD(sliding, 71055b0f7b673443b9a4, 34b63efc8b1739e289ea, Array_, (Array_, data_flow_arg), (Int_, window_size),
                    (Int_, step_size)) {
    return qel::qel_functions::sequences::sliding(data_flow_arg, qel::qel_functions::signed_64(window_size), qel::qel_functions::signed_64(step_size));
}
QEL_COMPILED_METHOD(sliding, 71055b0f7b673443b9a4, c3cf781f146ea37031a6, Array_, (Array_, data_flow_arg), (Int_, window_size)) {
    return qel::qel_functions::sequences::sliding(data_flow_arg, qel::qel_functions::signed_64(window_size), 1);
}
