// `explain_is_a`: why graph-shaped data fails a Graph schema. The observed schema of the value is
// inferred and compared with the expected one entity type by entity type and field by field;
// every difference is one finding entity.
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/entity_text_forms.hpp"
#include "layout_types/graph1.hpp"
#include "layout_types/refined_graph_type.hpp"
#include "qel_functions/types/is_a.hpp"
#include "qel_functions/types/primary_type.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::types {

namespace lt = layout_types;
namespace mem = various::memory;
using lt::Any0_;
using lt::Any0Variant;

// In infer_graph_schema.cpp.
lt::RefinedGraphType_ infer_graph_schema(const std::uint8_t* graph);

namespace {

Any0_ text(std::string_view s) { return lt::to_any0(lt::String_::new_(s)); }

// One finding: an entity without identity of the named type, its fields in the order given.
// Every field value is written before the dict is started.
Any0_ finding(std::string_view type_name, const std::vector<std::pair<std::string_view, Any0_>>& fields) {
    auto token = fx::type_store_manager::get_or_generate_encoding(type_name);
    if (!token) panic("EntityType: Could not get or generate encoding: " + token.error());
    std::vector<std::pair<Any0_, Any0_>> pairs;
    for (const auto& [k, v] : fields) pairs.emplace_back(text(k), v);
    auto dict = mem::DictMut(mem::Shelf::Default);
    for (const auto& [k, v] : pairs) dict = std::move(dict).insert(k, v);
    const auto d = std::move(dict).freeze();
    const std::uint8_t enc[6] = {30, (*token)[0], (*token)[1], (*token)[2], (*token)[3], (*token)[4]};
    const auto et = lt::qel_value_from_pointer(enc).as<lt::EntityType_>();
    if (!et) panic_unwrap_none();
    auto e = lt::EntityUnidentifiedFields_::new_(*et, d);
    if (!e) panic("called `Result::unwrap()` on an `Err` value: " + kit::debug_str(e.error()));
    return Any0_::from(*e);
}

std::vector<Any0_> entries_of(const Any0_& schema) {
    const auto b = schema.to_bytes();
    const auto array = lt::qel_value_from_pointer_no_copy(b.data() + 3).narrow<lt::Array_>();
    if (!array) panic("RefinedGraphType entity_schemas must be an Array");
    std::vector<Any0_> out;
    auto it = array->into_iter();
    while (auto e = it.next()) {
        if (e->variant() != Any0Variant::EntityType && e->variant() != Any0Variant::RefinedEntityType)
            panic("internal error: entered unreachable code: RefinedGraphType validates schema entries");
        out.push_back(*e);
    }
    return out;
}

const std::uint8_t* token_of(const Any0_& entry) {
    const auto b = entry.to_bytes();
    return entry.variant() == Any0Variant::EntityType ? b.data() + 1 : b.data() + 2;
}

Any0_ entity_type_of(const Any0_& entry) {
    const std::uint8_t* t = token_of(entry);
    const std::uint8_t enc[6] = {30, t[0], t[1], t[2], t[3], t[4]};
    return lt::qel_value_from_pointer(enc);
}

Any0_ normalized(const Any0_& entry) {
    if (entry.variant() == Any0Variant::RefinedEntityType) return entry;
    const auto empty = mem::DictMut(mem::Shelf::Default).freeze();
    auto schema = lt::RefinedEntityType_::new_(token_of(entry), 0, 1, empty);
    if (!schema) panic("A bare Graph schema entry is a valid fieldless entity schema: " + kit::debug_str(schema.error()));
    return Any0_::from(*schema);
}

struct Field {
    std::string name;
    Any0_ type;
    std::uint8_t arity;
};

std::vector<Field> fields_of(const Any0_& refined) {
    const auto b = refined.to_bytes();
    const auto array = lt::qel_value_from_pointer_no_copy(b.data() + 9).narrow<lt::Array_>();
    if (!array) panic_unwrap_none();
    std::vector<Field> out;
    auto it = array->into_iter();
    while (auto d = it.next()) {
        const auto parts = d->narrow<lt::Array_>();
        if (!parts) panic("RefinedEntityType fields are arrays");
        auto p = parts->into_iter();
        const auto arity = p.next(), name = p.next(), type = p.next();
        if (!arity || !name || !type) panic_unwrap_none();
        const auto s = name->narrow<lt::String_>();
        const auto code = arity->to_bytes();
        if (!s || !type->to_Type() || code.size() != 2 || code[0] != 9) panic_unwrap_none();
        out.push_back(Field{std::string(s->as_str()), *type, code[1]});
    }
    return out;
}

const char* arity_name(std::uint8_t code) {
    switch (code) {
        case 1: return "required";
        case 2: return "optional";
        case 3: return "unordered_multiary";
        case 4: return "ordered_multiary";
        default: return "invalid";
    }
}

constexpr std::uint8_t kMasks[8] = {0, 0xF, 0xA, 0x5, 0xC, 0x3, 0xE, 0x1};
constexpr const char* kPhrases[8] = {"",           "any UID state",   "a platonic UID", "no platonic UID",
                                     "a snapshot UID", "no snapshot UID", "some UID",       "no UID"};

std::uint8_t checked(std::uint8_t code) {
    if (code < 1 || code > 7) panic("💥 Invalid uid_specification flag value: " + std::to_string(code));
    return code;
}

bool same_encoding(const Any0_& a, const Any0_& b) {
    const auto x = a.to_bytes(), y = b.to_bytes();
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size()) == 0;
}

}  // namespace

lt::Array_ explain_is_a(const Any0_& value, const Any0_& expected) {
    if (is_a(value, expected)) return mem::ArrayMut(mem::Shelf::Default).freeze();
    std::optional<Any0_> observed;
    if (value.narrow<lt::Entity_>()) {
        auto graph = lt::new_graph1(value);
        if (!graph) panic("Every Entity value is graph-insertable: " + kit::debug_str(graph.error()));
        const Any0_ g = Any0_::from(*graph);
        observed = Any0_::from(infer_graph_schema(g.to_bytes().data()));
    } else if (value.variant() == Any0Variant::Graph1) {
        observed = Any0_::from(infer_graph_schema(value.to_bytes().data()));
    } else if (value.variant() == Any0Variant::RODezivDatabaseState) {
        panic("not yet implemented: infer_rodeziv_schema");
    } else {
        const Any0_ actual = lt::to_any0(primary_type(value));
        const Any0_ f = finding("UnexpectedEntityType",
                                {{"path", text("$")},
                                 {"actual", actual},
                                 {"message", text(value.repr() + " is not graph-shaped data; explain_is_a expects a Graph, "
                                                                 "RODezivDatabaseState, or Entity")}});
        return mem::ArrayMut(mem::Shelf::Default).append(f).freeze();
    }
    const auto expected_entries = entries_of(expected);
    const auto observed_entries = entries_of(*observed);
    const bool expected_open = expected.to_bytes()[2] == 1;
    std::vector<Any0_> findings;
    for (const Any0_& o : observed_entries) {
        const Any0_ U = entity_type_of(o);
        const std::string P = lt::entity_type_text(token_of(o));
        const Any0_* e = nullptr;
        for (const Any0_& x : expected_entries)
            if (std::memcmp(token_of(x), token_of(o), 5) == 0) {
                e = &x;
                break;
            }
        if (!e) {
            if (expected_open) continue;
            auto allowed = std::vector<Any0_>();
            for (const Any0_& x : expected_entries) allowed.push_back(entity_type_of(x));
            auto list = mem::ArrayMut(mem::Shelf::Default);
            for (const auto& a : allowed) list = std::move(list).append(a);
            const Any0_ allowed_list = lt::to_any0(std::move(list).freeze());
            findings.push_back(finding("UnexpectedEntityType",
                                       {{"path", text(P)},
                                        {"actual", U},
                                        {"allowed", allowed_list},
                                        {"message", text(P + " is not permitted by this closed graph schema")}}));
            continue;
        }
        const Any0_ E = normalized(*e), O = normalized(o);
        const auto eb = E.to_bytes(), ob = O.to_bytes();
        const std::uint8_t ec = checked(eb[8]), oc = checked(ob[8]);
        const bool expected_closed = eb[7] != 1;
        if ((kMasks[oc] & ~kMasks[ec]) != 0)
            findings.push_back(finding("UIDConstraintMismatch",
                                       {{"path", text(P)},
                                        {"entity_type", U},
                                        {"expected", text(kPhrases[ec])},
                                        {"actual", text(kPhrases[oc])},
                                        {"message", text(P + " requires " + kPhrases[ec] +
                                                         ", but the observed entity shape permits " + kPhrases[oc])}}));
        const auto FE = fields_of(E), FO = fields_of(O);
        for (const Field& f : FE) {
            const std::string F = P + "." + f.name;
            const Field* g = nullptr;
            for (const Field& x : FO)
                if (x.name == f.name) {
                    g = &x;
                    break;
                }
            auto missing = [&](const std::string& reason) {
                findings.push_back(finding("MissingRequiredField",
                                           {{"path", text(F)},
                                            {"entity_type", U},
                                            {"field", text(f.name)},
                                            {"expected", f.type},
                                            {"message", text(F + " is required (" + f.type.repr() + ") but " + reason)}}));
            };
            if (!g) {
                if (f.arity == 1 || f.arity == 4) missing("the field is absent from the observed entity shape");
                continue;
            }
            if (f.arity != g->arity) {
                if (f.arity == 1 && g->arity == 2) missing("the field is optional across observed entities");
                else
                    findings.push_back(finding(
                        "FieldArityMismatch",
                        {{"path", text(F)},
                         {"entity_type", U},
                         {"field", text(f.name)},
                         {"expected_arity", text(arity_name(f.arity))},
                         {"actual_arity", text(arity_name(g->arity))},
                         {"message", text(F + " must be " + arity_name(f.arity) + " but is " + arity_name(g->arity))}}));
            }
            if (!same_encoding(f.type, g->type))
                findings.push_back(finding("FieldTypeMismatch",
                                           {{"path", text(F)},
                                            {"entity_type", U},
                                            {"field", text(f.name)},
                                            {"expected", f.type},
                                            {"actual", g->type},
                                            {"message", text(F + " must be " + f.type.repr() +
                                                             ", but the observed value shape is " + g->type.repr())}}));
        }
        if (expected_closed)
            for (const Field& g : FO) {
                bool declared = false;
                for (const Field& f : FE) declared = declared || f.name == g.name;
                if (declared) continue;
                const std::string F = P + "." + g.name;
                findings.push_back(finding("UnexpectedField",
                                           {{"path", text(F)},
                                            {"entity_type", U},
                                            {"field", text(g.name)},
                                            {"actual", g.type},
                                            {"message", text(F + " is not permitted because " + P +
                                                             " is a closed entity schema")}}));
            }
    }
    auto report = mem::ArrayMut(mem::Shelf::Default);
    for (const auto& f : findings) report = std::move(report).append(f);
    return std::move(report).freeze();
}

}  // namespace qel::qel_functions::types

QEL_COMPILED_METHOD(explain_is_a, f0f02bacc331bdbb0732, 5076001943c18d27131f, Array_, (Any0_, value),
                    (RefinedGraphType_, expected)) {
    return qel::qel_functions::types::explain_is_a(value, qel::layout_types::Any0_::from(expected));
}
