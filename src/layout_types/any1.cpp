#include "layout_types/any1.hpp"

#include "layout_types/array_iterators.hpp"

namespace qel::layout_types {

Any1_ to_Any1(const Any0_& v) noexcept {
    Any1_ a;
    a.kind = kKindOfVariant[v.variant_number];
    a.member = kMemberInKind[v.variant_number];
    a.handle = v.handle;
    return a;
}

Any0_ to_Any0(const Any1_& v) noexcept {
    Any0_ a;
    a.variant_number = static_cast<std::uint8_t>(v.layout());
    a.handle = v.handle;
    return a;
}

std::vector<Any1_> to_vec(const Array_& array) {
    std::vector<Any1_> out;
    ArrayIterator it = array.into_iter();
    while (auto e = it.next()) out.push_back(to_Any1(*e));
    return out;
}

namespace {

// The layout handle's form inside the value printer's "<Layout>(<handle form>)".
std::string handle_form(const Any0_& v, const std::function<std::string(const Any0_&)>& value_form) {
    std::string text = value_form(v);
    const std::string_view layout = v.layout().name;
    if (text.size() >= layout.size() + 2 && std::string_view(text).starts_with(layout) &&
        text[layout.size()] == '(' && text.back() == ')')
        return text.substr(layout.size() + 1, text.size() - layout.size() - 2);
    return text;
}

}  // namespace

std::string debug_form(const Any1_& v, const std::function<std::string(const Any0_&)>& value_form) {
    const Any0_ a = to_Any0(v);
    std::string out(v.name());
    out += '(';
    if (v.is_union() && v.kind != Any1Variant::QelOp)
        out += value_form(a);
    else
        out += handle_form(a, value_form);
    out += ')';
    return out;
}

std::string debug_form(const Any1_& v) {
    return debug_form(v, [](const Any0_& a) { return debug_form(a); });
}

}  // namespace qel::layout_types

namespace qel::various::memory {

WriteResult write_to_buf(const layout_types::Any1_& v, BufferControl bc) {
    const layout_types::Any0_ a = layout_types::to_Any0(v);
    return write_with_strategy(bc, [&] {
        auto b = a.to_bytes();
        return std::pair{b.data(), b.size()};
    }, "⚠️ OVERLAP: type=&qel::layout_types::type_any1::Any1_");
}

}  // namespace qel::various::memory
