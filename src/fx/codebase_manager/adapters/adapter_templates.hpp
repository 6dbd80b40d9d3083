#pragma once
// The adapters, one per signature code, instantiated from the code's function type: the tables
// that hold them are split over a few files (adapters_*.cpp) to keep each compilation small.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "fx/codebase_manager/compiled_methods_table.hpp"
#include "fx/codebase_manager/method_signatures_generated.hpp"
#include "kit/panic.hpp"
#include "layout_types/any0.hpp"
#include "layout_types/array_iterators.hpp"

namespace qel::fx::codebase_manager::adapters {

using layout_types::Any0_;

// A run of handles: drawing copies the next one.
struct SliceSource {
    const Any0_* cursor;
    const Any0_* end;
    std::optional<Any0_> next() noexcept {
        if (cursor == end) return std::nullopt;
        return *cursor++;
    }
};

// The elements of an array, in order.
struct ArraySource {
    layout_types::ArrayIterator it;
    std::optional<Any0_> next() { return it.next(); }
};

template <class F>
struct FunctionParts;
template <class R, class... P>
struct FunctionParts<R(const P&...)> {
    using Result = R;
    using Params = std::tuple<P...>;
};

template <class K>
concept UnionKind = requires { K::kMembers; };
template <class K>
concept LayoutKind = requires { K::kVariant; };

// One argument as its parameter's kind; none when the kind does not take its layout.
template <class K>
std::optional<K> view_of(const Any0_& a) noexcept {
    if constexpr (std::is_same_v<K, Any0_>) {
        return a;
    } else if constexpr (UnionKind<K>) {
        return a.template narrow<K>();
    } else {
        static_assert(LayoutKind<K>);
        return a.template as<K>();
    }
}

template <class R>
Any0_ result_handle(const R& r) noexcept {
    if constexpr (std::is_same_v<R, Any0_>) {
        return r;
    } else if constexpr (UnionKind<R>) {
        return layout_types::to_any0(r);
    } else {
        return Any0_::from(r);
    }
}

template <std::uint32_t C, std::uint8_t I, class K, class Source>
K draw(Source& source) {
    std::optional<Any0_> a = source.next();
    if (!a) panic_unwrap_none_at({C, I, PanicLocation::Point::MissingArgument});
    std::optional<K> v = view_of<K>(*a);
    if (!v) panic_unwrap_none_at({C, I, PanicLocation::Point::WrongKind});
    return *v;
}

template <std::uint32_t C, class Source, std::size_t... I>
Any0_ run(EntryPoint entry, Source& source, std::index_sequence<I...>) {
    using Fn = typename MethodSignatureFn<C>::type;
    using Parts = FunctionParts<Fn>;
    using Params = typename Parts::Params;
    // Braced initialisation evaluates left to right: each argument is drawn and decoded before
    // the next one is drawn.
    const std::tuple<std::tuple_element_t<I, Params>...> views{
        draw<C, static_cast<std::uint8_t>(I), std::tuple_element_t<I, Params>>(source)...};
    Fn* f = reinterpret_cast<Fn*>(entry);
    return result_handle(f(std::get<I>(views)...));
}

template <std::uint32_t C, class Source>
Any0_ adapter(EntryPoint entry, Source& source) {
    using Params = typename FunctionParts<typename MethodSignatureFn<C>::type>::Params;
    return run<C>(entry, source, std::make_index_sequence<std::tuple_size_v<Params>>{});
}

template <class Source>
using Adapter = Any0_ (*)(EntryPoint, Source&);

inline constexpr std::uint32_t kCodesPerTable = 200;
inline constexpr std::uint32_t kTables = (kMethodSignatureCount + kCodesPerTable - 1) / kCodesPerTable;

template <std::uint32_t Base, class Source, std::size_t... I>
constexpr std::array<Adapter<Source>, sizeof...(I)> table_of(std::index_sequence<I...>) {
    return {&adapter<Base + static_cast<std::uint32_t>(I), Source>...};
}

template <std::uint32_t T>
constexpr std::uint32_t table_size = T + 1 < kTables ? kCodesPerTable : kMethodSignatureCount - T * kCodesPerTable;

// Table T's adapters for both forms (defined in adapters_T.cpp).
template <std::uint32_t T>
struct AdapterTable {
    static const std::array<Adapter<SliceSource>, table_size<T>> slice;
    static const std::array<Adapter<ArraySource>, table_size<T>> array;
};

#define QEL_ADAPTER_TABLE(T)                                                                                      \
    template <>                                                                                                   \
    const std::array<Adapter<SliceSource>, table_size<T>> AdapterTable<T>::slice =                                \
        table_of<T * kCodesPerTable, SliceSource>(std::make_index_sequence<table_size<T>>{});                     \
    template <>                                                                                                   \
    const std::array<Adapter<ArraySource>, table_size<T>> AdapterTable<T>::array =                                \
        table_of<T * kCodesPerTable, ArraySource>(std::make_index_sequence<table_size<T>>{});

}  // namespace qel::fx::codebase_manager::adapters
