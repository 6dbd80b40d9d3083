// compile_methods: method sources (an array of texts) built into a dynamic library whose bytes
// come back as a Bytes value; a failed build answers its error value unchanged. Every element is
// checked before anything is built.
#include <string>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "fx/hot_reload/compile_methods_to_binary_lib.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "union_types/type_bytes.hpp"

namespace lt = qel::layout_types;

QEL_COMPILED_METHOD(compile_methods, 96035ea2d00535ae594d, 22d4935a3824e355f58f, Any0_, (Array_, methods),
                    (String_, temp_rust_crate_dir)) {
    std::vector<std::string> sources;
    sources.reserve(4);
    auto it = methods.into_iter();
    while (auto element = it.next()) {
        auto text = element->narrow<lt::String_>();
        if (!text) qel::panic("elements of 'methods' must be strings");
        sources.emplace_back(text->as_str());
    }
    auto built = qel::fx::hot_reload::compile_methods_to_binary_lib(
        sources, std::string(temp_rust_crate_dir.as_str()), /*clean_up=*/true);
    if (!built) return built.error();
    return lt::to_any0(qel::union_types::to_Bytes(*built));
}
