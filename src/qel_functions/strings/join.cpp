// join: the texts of an array of strings with a joining text between neighbours.
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"

namespace {

using namespace qel::layout_types;

String_ join(const Array_& texts, std::string_view joining) {
    std::string out;
    ArrayIterator it = texts.into_iter();
    bool first = true;
    while (auto e = it.next()) {
        if (!first) out.append(joining);
        first = false;
        auto s = e->narrow<String_>();
        if (!s) qel::panic("The Array passed as the first arg to 'join' may only contain strings");
        out.append(s->as_str());
    }
    return String_::new_(out);
}

}  // namespace

QEL_COMPILED_METHOD(join, 6a15efee6224d31098eb, 3fe162f1fb695a265f5d, String_, (Array_, data_flow_arg),
                    (String_, joining_str)) {
    return join(data_flow_arg, joining_str.as_str());
}
QEL_COMPILED_METHOD(join, 6a15efee6224d31098eb, 8c18228ee4f003cdbcc2, String_, (Array_, data_flow_arg)) {
    return join(data_flow_arg, "");
}
