// `unionize`: the union of two graph schemas. Entity schemas are matched by type token; a type
// that both list gets one schema whose fields are merged, a field that only one side has turns
// optional, and a field whose arity disagrees is dropped and opens the merged schema.
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/refined_graph_type.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::types {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::Type_;
namespace mem = various::memory;

namespace {

struct Field {
    std::string name;
    Any0_ type;
    std::uint8_t arity;
};

bool same_encoding(const Any0_& a, const Any0_& b) {
    const auto x = a.to_bytes(), y = b.to_bytes();
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size()) == 0;
}

std::vector<Any0_> entries_of(const layout_types::RefinedGraphType_& g) {
    const auto bytes = g.to_bytes();
    const auto array = layout_types::qel_value_from_pointer_no_copy(bytes.data() + 3).narrow<layout_types::Array_>();
    if (!array) panic("RefinedGraphType entity_schemas must be an Array");
    std::vector<Any0_> out;
    auto it = array->into_iter();
    while (auto e = it.next()) {
        if (e->variant() != Any0Variant::EntityType && e->variant() != Any0Variant::RefinedEntityType)
            panic("internal error: entered unreachable code: RefinedGraphType validates its entity schemas");
        out.push_back(*e);
    }
    return out;
}

// Both forms keep the token at the same distance from their header's end: bytes 1-5 of a bare
// entity type, bytes 2-6 of a refined schema.
const std::uint8_t* token_of(const Any0_& schema) {
    const auto b = schema.to_bytes();
    return schema.variant() == Any0Variant::EntityType ? b.data() + 1 : b.data() + 2;
}

bool same_token(const Any0_& a, const Any0_& b) { return std::memcmp(token_of(a), token_of(b), 5) == 0; }

Any0_ fieldless(const std::uint8_t* token, std::uint8_t open, const char* failure) {
    const auto empty = mem::DictMut(mem::Shelf::Default).freeze();
    auto schema = layout_types::RefinedEntityType_::new_(token, open, 1, empty);
    if (!schema) panic(failure);
    return Any0_::from(*schema);
}

Any0_ normalized(const Any0_& schema) {
    if (schema.variant() == Any0Variant::RefinedEntityType) return schema;
    return fieldless(token_of(schema), 0, "A fieldless entity schema is valid");
}

Any0_ unconstrained(const Any0_& schema) {
    return fieldless(token_of(schema), 1, "An open fieldless entity schema is valid");
}

std::vector<Field> fields_of(const Any0_& refined) {
    const auto b = refined.to_bytes();
    const auto array = layout_types::qel_value_from_pointer_no_copy(b.data() + 9).narrow<layout_types::Array_>();
    if (!array) panic_unwrap_none();
    std::vector<Field> out;
    auto it = array->into_iter();
    while (auto d = it.next()) {
        const auto parts = d->narrow<layout_types::Array_>();
        if (!parts) panic("RefinedEntityType fields are encoded as arrays");
        auto p = parts->into_iter();
        const auto arity = p.next(), name = p.next(), type = p.next();
        if (!arity || !name || !type) panic_unwrap_none();
        const auto text = name->narrow<layout_types::String_>();
        const auto code = arity->to_bytes();
        if (!text || !type->to_Type() || code.size() != 2 || code[0] != 9) panic_unwrap_none();
        if (code[1] < 1 || code[1] > 4)
            panic("internal error: entered unreachable code: RefinedEntityType field flags are validated");
        out.push_back(Field{std::string(text->as_str()), *type, code[1]});
    }
    return out;
}

// Members of a union are entered one by one (nested unions flattened); an equal type is kept once.
void append_members(const Any0_& type, std::vector<Any0_>& list) {
    if (type.variant() == Any0Variant::UnionType) {
        const auto b = type.to_bytes();
        const auto array = layout_types::qel_value_from_pointer_no_copy(b.data() + 1).narrow<layout_types::Array_>();
        if (!array) panic_unwrap_none();
        auto it = array->into_iter();
        while (auto m = it.next()) append_members(*m, list);
        return;
    }
    for (const auto& t : list)
        if (same_encoding(t, type)) return;
    list.push_back(type);
}

Any0_ joined_type(const Any0_& a, const Any0_& b) {
    std::vector<Any0_> list;
    append_members(a, list);
    append_members(b, list);
    if (list.size() == 1) return list[0];
    std::vector<Type_> types;
    for (const auto& t : list) {
        auto tt = t.to_Type();
        if (!tt) panic("A non-empty type union is valid");
        types.push_back(*tt);
    }
    return Any0_::from(layout_types::UnionType_::new_(types.data(), types.size()));
}

// Identity cases of each `uid_specification` code, as four bits.
constexpr std::uint8_t kMasks[8] = {0, 0b1111, 0b1010, 0b0101, 0b1100, 0b0011, 0b1110, 0b0001};

std::uint8_t checked_code(std::uint8_t code) {
    if (code < 1 || code > 7) panic("💥 Invalid uid_specification flag value: " + std::to_string(code));
    return code;
}

}  // namespace

std::uint8_t merged_uid_specification(std::uint8_t a, std::uint8_t b) {
    const std::uint8_t mask = kMasks[checked_code(a)] | kMasks[checked_code(b)];
    for (std::uint8_t c = 1; c <= 7; ++c)
        if (kMasks[c] == mask) return c;
    return 1;
}

namespace {

const Field* named(const std::vector<Field>& fields, const std::string& name) {
    for (const auto& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

Field optional_when_missing(Field f) {
    if (f.arity == 1) f.arity = 2;
    return f;
}

Any0_ merge(const Any0_& a, const Any0_& b) {
    const Any0_ A = normalized(a), B = normalized(b);
    const auto ab = A.to_bytes(), bb = B.to_bytes();
    const bool a_open = ab[7] == 1, b_open = bb[7] == 1;
    const auto FA = fields_of(A), FB = fields_of(B);
    bool conflict = false;
    std::vector<Field> merged;
    for (const auto& f : FA) {
        if (const Field* g = named(FB, f.name)) {
            if (f.arity == g->arity) merged.push_back(Field{f.name, joined_type(f.type, g->type), f.arity});
            else conflict = true;
        } else if (!b_open) {
            merged.push_back(optional_when_missing(f));
        }
    }
    if (!a_open)
        for (const auto& g : FB)
            if (!named(FA, g.name)) merged.push_back(optional_when_missing(g));
    const std::uint8_t open = (conflict || a_open || b_open) ? 1 : 0;
    const std::uint8_t uid_specification = merged_uid_specification(ab[8], bb[8]);

    // Keys and wrapped values are written before the dict is started on the same shelf.
    std::vector<std::pair<Any0_, Any0_>> pairs;
    for (const auto& f : merged) {
        switch (f.arity) {
            case 1: pairs.emplace_back(layout_types::to_any0(layout_types::String_::new_(f.name)), f.type); break;
            case 2: pairs.emplace_back(layout_types::to_any0(layout_types::String_::new_(f.name + "?")), f.type); break;
            case 3:
                pairs.emplace_back(layout_types::to_any0(layout_types::String_::new_(f.name + "_")),
                                   layout_types::to_any0(mem::SetMut(mem::Shelf::Default).insert(f.type).freeze()));
                break;
            default:
                pairs.emplace_back(layout_types::to_any0(layout_types::String_::new_(f.name + "_")),
                                   layout_types::to_any0(mem::ArrayMut(mem::Shelf::Default).append(f.type).freeze()));
        }
    }
    auto dict = mem::DictMut(mem::Shelf::Default);
    for (const auto& [k, val] : pairs) dict = std::move(dict).insert(k, val);
    const auto fields = std::move(dict).freeze();
    auto schema = layout_types::RefinedEntityType_::new_(ab.data() + 2, open, uid_specification, fields);
    if (!schema) panic("unionize only constructs valid refined entity schemas");
    return Any0_::from(*schema);
}

}  // namespace

layout_types::RefinedGraphType_ unionize(const layout_types::RefinedGraphType_& lhs,
                                         const layout_types::RefinedGraphType_& rhs) {
    const auto L = entries_of(lhs), R = entries_of(rhs);
    const bool lhs_open = lhs.is_open_ended(), rhs_open = rhs.is_open_ended();
    std::vector<Any0_> S;
    for (const auto& a : L) {
        const Any0_* match = nullptr;
        for (const auto& b : R)
            if (same_token(a, b)) {
                match = &b;
                break;
            }
        if (match) S.push_back(merge(a, *match));
        else S.push_back(rhs_open ? unconstrained(a) : a);
    }
    for (const auto& b : R) {
        bool in_l = false;
        for (const auto& a : L) in_l = in_l || same_token(a, b);
        if (!in_l) S.push_back(lhs_open ? unconstrained(b) : b);
    }
    auto result = layout_types::RefinedGraphType_::new_((lhs_open || rhs_open) ? 1 : 0, S);
    if (!result) panic("The union of valid self-contained graph schemas is self-contained");
    return *result;
}

}  // namespace qel::qel_functions::types

namespace qt = qel::qel_functions::types;

QEL_COMPILED_METHOD(unionize, d72a9a978ed9ee23adb1, 84330808ba4cc139aec3, RefinedGraphType_,
                    (RefinedGraphType_, lhs), (RefinedGraphType_, rhs)) {
    return qt::unionize(lhs, rhs);
}
