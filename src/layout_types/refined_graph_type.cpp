#include "layout_types/refined_graph_type.hpp"

#include <fmt/format.h>

#include <map>

#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/layout_handles_generated.hpp"
#include "various/memory/writable.hpp"

namespace qel::layout_types {

namespace mem = various::memory;
using V = Any0Variant;

namespace {

const std::uint8_t* encoding(const Any0_& v) { return v.to_bytes().data(); }
Any0_ value_at(const std::uint8_t* p) { return qel_value_from_pointer_no_copy(p); }

std::vector<Any0_> elements(const Array_& array) {
    std::vector<Any0_> out;
    ArrayIterator it = array.into_iter();
    while (auto e = it.next()) out.push_back(*e);
    return out;
}

// The members of the array at `p`; a value that is no array has none.
std::vector<Any0_> members_at(const std::uint8_t* p) {
    const auto array = value_at(p).narrow<Array_>();
    return array ? elements(*array) : std::vector<Any0_>{};
}

// A field descriptor [arity, name, type]; none when it is not of that shape.
struct Descriptor {
    std::string name;
    Any0_ type;
};
std::optional<Descriptor> descriptor(const Any0_& d) {
    const auto array = d.narrow<Array_>();
    if (!array) return std::nullopt;
    const std::vector<Any0_> parts = elements(*array);
    if (parts.size() < 3) return std::nullopt;
    const auto name = parts[1].narrow<String_>();
    if (!name || !parts[2].to_Type()) return std::nullopt;
    return Descriptor{std::string(name->as_str()), parts[2]};
}

std::string entity_type_text(const EntityType_& t) { return t.pretty_print().first; }

}  // namespace

std::expected<EntityType_, std::string> base_entity_type(const Any0_& entry) {
    if (auto t = entry.as<EntityType_>()) return *t;
    if (auto r = entry.as<RefinedEntityType_>()) return r->entity_type();
    return std::unexpected("Graph[...] only accepts EntityType or RefinedEntityType schemas, found " + entry.repr());
}

void entity_types_in_type(const Any0_& type, std::vector<EntityType_>& out) {
    // An explicit stack: a type from outside may nest as deep as its bytes allow.
    std::vector<Any0_> stack{type};
    std::vector<Any0_> children;
    while (!stack.empty()) {
        const Any0_ t = stack.back();
        stack.pop_back();
        children.clear();
        const std::uint8_t* p = t.variant() == V::EntityType ? nullptr : encoding(t);
        switch (t.variant()) {
        case V::EntityType: out.push_back(*t.as<EntityType_>()); break;
        case V::RefinedEntityType: out.push_back(t.as<RefinedEntityType_>()->entity_type()); break;
        case V::IntersectionType:
            if (!value_at(p + 1).narrow<Array_>())
                panic("internal error: entered unreachable code: The second byte in a IntersectionType should always be "
                      "a header code for an Array");
            children = members_at(p + 1);
            break;
        case V::UnionType: children = members_at(p + 1); break;
        case V::Sequence:
        case V::RefinedTuple: children = members_at(p + 2); break;
        case V::ComplementType:
        case V::RefinedOption:
        case V::EmbeddedList:
        case V::RefinedSet:
        case V::RefinedArray:
        case V::RefinedResult: children.push_back(value_at(p + 2)); break;
        case V::AnnotatedType: children.push_back(value_at(p + 10)); break;
        case V::RefinedDictA:  // the key type and the value type, as a two-element array
            children = members_at(p + 2);
            if (children.size() > 2) children.resize(2);
            break;
        case V::RefinedDictB:
            for (const Any0_& d : members_at(p + 3))
                if (auto f = descriptor(d)) children.push_back(f->type);
            break;
        default: break;
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
}

std::expected<RefinedGraphType_, std::string> RefinedGraphType_::new_(std::uint8_t open, std::span<const Any0_> entries) {
    // A SnapshotUID requirement cannot be told apart in a graph: it ends the construction before
    // any other rule is looked at.
    for (const Any0_& entry : entries) {
        const auto refined = entry.as<RefinedEntityType_>();
        if (!refined) continue;
        const std::uint8_t uid_specification = refined->ptr()[8];
        if (uid_specification < 1 || uid_specification > 7)
            panic(fmt::format("💥 Invalid uid_specification flag value: {}", uid_specification));
        if (uid_specification == 4 || uid_specification == 5)
            return std::unexpected("Graph[...] cannot distinguish SnapshotUID constraints in Graph1: " + entry.repr());
    }

    std::vector<std::string> problems;
    // Each entity type's first entry: its number and text.
    std::map<std::array<std::uint8_t, 6>, std::pair<std::size_t, std::string>> registered;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto base = base_entity_type(entries[i]);
        if (!base) {
            problems.push_back(base.error());
            continue;
        }
        const std::string text = entries[i].repr();
        const auto [earlier, fresh] = registered.try_emplace(base->bytes, i + 1, text);
        if (!fresh)
            problems.push_back(fmt::format(
                "{} is declared more than once: entry {} is {}, entry {} is {}. Each entity type may have one Graph[...] "
                "schema entry.",
                entity_type_text(*base), earlier->second.first, earlier->second.second, i + 1, text));
    }

    for (const Any0_& entry : entries) {
        const auto refined = entry.as<RefinedEntityType_>();
        if (!refined) continue;
        const std::string owner = entity_type_text(refined->entity_type());
        for (const Any0_& d : members_at(refined->ptr() + 9)) {
            const auto field = descriptor(d);
            if (!field) continue;
            std::vector<EntityType_> mentioned;
            entity_types_in_type(field->type, mentioned);
            for (const EntityType_& m : mentioned) {
                if (registered.contains(m.bytes)) continue;
                const std::string target = entity_type_text(m);
                problems.push_back(fmt::format(
                    "{} field '{}' refers to {} through {}, but Graph[...] has no schema entry for {}. Add {} as an "
                    "explicit Graph[...] entry.",
                    owner, field->name, target, field->type.repr(), target, target));
            }
        }
    }

    if (!problems.empty()) {
        std::string text = "Invalid Graph schema:";
        for (const std::string& p : problems) text += "\n  - " + p;
        return std::unexpected(std::move(text));
    }

    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, HeaderCode2::RefinedGraphType);
    bc = mem::write_raw(bc, open);
    mem::write_into(bc, std::vector<Any0_>(entries.begin(), entries.end()));
    mem::finalize_allocation(bc);
    return at(reinterpret_cast<const std::uint8_t*>(bc.start));
}

Array_ RefinedGraphType_::entity_schemas() const {
    const auto array = value_at(ptr() + 3).narrow<Array_>();
    if (!array) panic("RefinedGraphType entity_schemas must be an Array");
    return *array;
}

std::pair<std::string, bool> RefinedGraphType_::pretty_print(std::size_t indent, bool force_multiline) const {
    std::vector<std::string> items;
    for (const Any0_& entry : elements(entity_schemas())) items.push_back(entry.pretty_print(indent + 1, false).first);
    if (is_open_ended()) items.push_back("...");
    std::string one_line = "Graph[";
    for (std::size_t i = 0; i < items.size(); ++i) one_line += (i ? ", " : "") + items[i];
    one_line += "]";
    if (!force_multiline && one_line.size() <= 80) return {one_line, false};
    const std::string inner(2 * (indent + 1), ' ');
    std::string text = "Graph[\n";
    for (std::size_t i = 0; i < items.size(); ++i) text += (i ? ",\n" : "") + inner + items[i];
    return {text + "\n" + std::string(2 * indent, ' ') + "]", true};
}

}  // namespace qel::layout_types
