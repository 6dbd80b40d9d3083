// split_right: cut as `split` cuts, every piece after the first keeping the separator in front,
// so the pieces put together give the text back.
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "qel_functions/strings/split_text.hpp"
#include "various/memory/builders.hpp"

namespace {

using namespace qel::layout_types;
namespace mem = qel::various::memory;

Array_ split_right(std::string_view text, std::string_view separator, std::int64_t max_split) {
    const Array_ pieces = qel::qel_functions::strings::split_text(text, separator, max_split, "split_right");
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    ArrayIterator it = pieces.into_iter();
    bool first = true;
    std::string prefixed;
    while (auto piece = it.next()) {
        const String_ handle = *piece->narrow<String_>();
        const std::string_view t = handle.as_str();
        if (first) {
            builder = std::move(builder).append(t);
            first = false;
            continue;
        }
        prefixed.assign(separator);
        prefixed.append(t);
        builder = std::move(builder).append(std::string_view(prefixed));
    }
    return std::move(builder).freeze();
}

}  // namespace

using qel::qel_functions::signed_64;

QEL_COMPILED_METHOD(split_right, 9bdd31e99f09dd15021c, 26a5024d1d579c7b7a39, Array_, (String_, data_flow_arg),
                    (String_, split_on), (Int_, max_split)) {
    return split_right(data_flow_arg.as_str(), split_on.as_str(), signed_64(max_split));
}
QEL_COMPILED_METHOD(split_right, 9bdd31e99f09dd15021c, 67e4e86469fcc19349e9, Array_, (String_, data_flow_arg),
                    (String_, split_on)) {
    return split_right(data_flow_arg.as_str(), split_on.as_str(), -1);
}
