#include "fx/codebase_manager/apply_rust_function.hpp"

#include "fx/codebase_manager/adapters/adapter_templates.hpp"

namespace qel::fx::codebase_manager {
namespace {

using namespace adapters;

template <class Source, std::uint32_t... T>
Adapter<Source> pick(std::uint32_t code, std::integer_sequence<std::uint32_t, T...>) {
    static const std::array<const Adapter<Source>*, kTables> tables{[] {
        if constexpr (std::is_same_v<Source, SliceSource>)
            return AdapterTable<T>::slice.data();
        else
            return AdapterTable<T>::array.data();
    }()...};
    return tables[code / kCodesPerTable][code % kCodesPerTable];
}

template <class Source>
Adapter<Source> adapter_of(MethodSignatureEnum code) {
    return pick<Source>(static_cast<std::uint32_t>(code), std::make_integer_sequence<std::uint32_t, kTables>{});
}

}  // namespace

TrampolineOutput apply_rust_function_from_iter(EntryPoint entry, MethodSignatureEnum code,
                                               std::span<const layout_types::Any0_> args) {
    SliceSource source{args.data(), args.data() + args.size()};
    return adapter_of<SliceSource>(code)(entry, source);
}

TrampolineOutput apply_rust_function_from_iter(EntryPoint entry, MethodSignatureEnum code,
                                               layout_types::ArrayIterator args) {
    ArraySource source{args};
    return adapter_of<ArraySource>(code)(entry, source);
}

}  // namespace qel::fx::codebase_manager
