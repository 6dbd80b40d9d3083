// Graph[...] schema types: every problem of a schema named in one text, the entity types a field
// type mentions, the encoding and the one-line and multi-line text forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fx/type_store_manager/entity_type_encodings.hpp"
#include "layout_types/any0.hpp"
#include "layout_types/refined_graph_type.hpp"
#include "union_types/type_definitions.hpp"
#include "various/memory/builders.hpp"

using namespace qel::layout_types;
using qel::various::memory::DictMut;
using qel::various::memory::Shelf;
namespace ut = qel::union_types;
namespace tsm = qel::fx::type_store_manager;

namespace {

class GraphSchema : public ::testing::Test {
protected:
    void SetUp() override { tsm::override_unknown_entity_type_policy_for_testing(tsm::UnknownEntityTypePolicy::Generate); }
    void TearDown() override { tsm::override_unknown_entity_type_policy_for_testing(std::nullopt); }

    static EntityType_ et(std::string_view name) { return *EntityType_::new_(name); }
    static Type_ type(const Any0_& v) { return *v.to_Type(); }
    template <class L>
    static Any0_ any(const L& l) { return Any0_::from(l); }
    // ET.<name>[field: type, ...] with the given UID requirement.
    static Any0_ refined(std::string_view name, std::vector<std::pair<std::string_view, Type_>> fields, std::uint8_t uid = 1) {
        auto d = DictMut(Shelf::Default);
        for (auto& [k, t] : fields) d = std::move(d).insert(k, t);
        const EntityType_ t = et(name);
        return any(*RefinedEntityType_::new_(t.bytes.data() + 1, 0, uid, std::move(d).freeze()));
    }
    static std::vector<std::string> names(const Any0_& t) {
        std::vector<EntityType_> found;
        entity_types_in_type(t, found);
        std::vector<std::string> out;
        for (const auto& e : found) out.push_back(e.pretty_print().first);
        return out;
    }
};

TEST_F(GraphSchema, EveryProblemIsNamedInEntryOrder) {
    const Any0_ person = any(et("Person"));
    const Any0_ entries[] = {person, person};
    EXPECT_EQ(RefinedGraphType_::new_(0, entries).error(),
              "Invalid Graph schema:\n  - ET.Person is declared more than once: entry 1 is ET.Person, entry 2 is "
              "ET.Person. Each entity type may have one Graph[...] schema entry.");

    const Any0_ with_int[] = {to_any0(ut::Int()), person, person};
    EXPECT_EQ(RefinedGraphType_::new_(0, with_int).error(),
              "Invalid Graph schema:\n  - Graph[...] only accepts EntityType or RefinedEntityType schemas, found Int\n  - "
              "ET.Person is declared more than once: entry 2 is ET.Person, entry 3 is ET.Person. Each entity type may "
              "have one Graph[...] schema entry.");
    EXPECT_EQ(base_entity_type(to_any0(ut::Int())).error(),
              "Graph[...] only accepts EntityType or RefinedEntityType schemas, found Int");

    // A refined entry and a plain one of the same type: the earlier one, with its own text, is
    // the one named first.
    const Any0_ refined_person = refined("Person", {});
    const Any0_ mixed[] = {refined_person, person};
    EXPECT_EQ(RefinedGraphType_::new_(0, mixed).error(),
              "Invalid Graph schema:\n  - ET.Person is declared more than once: entry 1 is " + refined_person.repr() +
                  ", entry 2 is ET.Person. Each entity type may have one Graph[...] schema entry.");
}

TEST_F(GraphSchema, FieldsMustReferOnlyToDeclaredEntityTypes) {
    const Any0_ company = any(et("Company"));
    // Array[Company | Person]: Person is the entry itself, Company is undeclared: one problem.
    const Type_ members[] = {type(company), type(any(et("Person")))};
    const Type_ employer = type(any(RefinedArray_::new_(type(any(UnionType_::new_(members, 2))))));
    const Any0_ person = refined("Person", {{"employer", employer}, {"age", ut::Int()}});
    const Any0_ alone[] = {person};
    EXPECT_EQ(RefinedGraphType_::new_(0, alone).error(),
              "Invalid Graph schema:\n  - ET.Person field 'employer' refers to ET.Company through " + to_any0(employer).repr() +
                  ", but Graph[...] has no schema entry for ET.Company. Add ET.Company as an explicit Graph[...] entry.");

    // Entry problems come before reference problems whatever the entry order.
    const Any0_ then_int[] = {person, to_any0(ut::Int())};
    const std::string text = RefinedGraphType_::new_(0, then_int).error();
    EXPECT_LT(text.find("only accepts"), text.find("refers to")) << text;

    // A SnapshotUID requirement ends the construction with its own text, other problems or not.
    const Any0_ snapshot = refined("Company", {}, 4);
    const Any0_ with_snapshot[] = {to_any0(ut::Int()), person, snapshot};
    EXPECT_EQ(RefinedGraphType_::new_(0, with_snapshot).error(),
              "Graph[...] cannot distinguish SnapshotUID constraints in Graph1: " + snapshot.repr());

    // Declared: the schema is written as given, entries in order, the open flag unchanged.
    const Any0_ both[] = {person, company};
    const auto graph = RefinedGraphType_::new_(1, both);
    ASSERT_TRUE(graph) << graph.error();
    const ValueBytes b = graph->to_bytes();
    ASSERT_GE(b.size(), 5u);
    EXPECT_EQ((std::vector<std::uint8_t>(b.begin(), b.begin() + 4)), (std::vector<std::uint8_t>{66, 12, 1, 40}));
    EXPECT_EQ(b[4] + 5u, b.size());
    EXPECT_TRUE(graph->is_open_ended());
    EXPECT_EQ(graph->pretty_print(0, false).first,
              "Graph[\n  " + person.pretty_print(1, false).first + ",\n  ET.Company,\n  ...\n]");
    EXPECT_EQ(any(*graph).repr(), graph->pretty_print(0, false).first);
}

TEST_F(GraphSchema, EntityTypesMentionedByAType) {
    const Type_ person = type(any(et("Person"))), company = type(any(et("Company"))), city = type(any(et("City")));
    const Type_ pair[] = {company, person};
    const Type_ union_of = type(any(UnionType_::new_(pair, 2)));
    struct Case { Type_ t; std::vector<std::string> expected; };
    const Case cases[] = {
        {person, {"ET.Person"}},
        {ut::Int(), {}},
        {type(refined("City", {{"mayor", person}})), {"ET.City"}},  // fields of a refined entity type are not entered
        {type(any(RefinedOption_::new_(type(any(ComplementType_::new_(union_of)))))), {"ET.Company", "ET.Person"}},
        {type(any(RefinedDictA_::new_(city, type(any(RefinedArray_::new_(union_of)))))), {"ET.City", "ET.Company", "ET.Person"}},
        {type(any(*RefinedDictB_::new_(0, DictMut(Shelf::Default).insert(std::string_view("b"), city).insert(std::string_view("a"), person).freeze()))),
         {"ET.City", "ET.Person"}},
    };
    for (const Case& c : cases) EXPECT_EQ(names(to_any0(c.t)), c.expected) << to_any0(c.t).repr();

    // An intersection whose members are no array is broken beyond reading.
    const std::uint8_t broken[] = {49, 79, 1};
    std::vector<EntityType_> out;
    try {
        entity_types_in_type(qel_value_from_pointer_no_copy(broken), out);
        ADD_FAILURE() << "no panic";
    } catch (const qel::Panic& p) {
        EXPECT_EQ(p.message(), "internal error: entered unreachable code: The second byte in a IntersectionType should "
                               "always be a header code for an Array");
    }
}

TEST_F(GraphSchema, OneLineUpTo80BytesThenOneEntryPerLine) {
    // "Graph[" + "ET.<a>, ET.<b>" + "]" is 15 + a + b bytes.
    const std::string a(30, 'A');
    for (std::size_t b : {35u, 36u}) {
        const std::string second(b, 'B');
        const Any0_ entries[] = {any(et(a)), any(et(second))};
        const auto graph = RefinedGraphType_::new_(0, entries);
        ASSERT_TRUE(graph) << graph.error();
        const auto [text, multi] = graph->pretty_print(0, false);
        if (b == 35) {
            EXPECT_EQ(text, "Graph[ET." + a + ", ET." + second + "]");
            EXPECT_EQ(text.size(), 80u);
            EXPECT_FALSE(multi);
        } else {
            EXPECT_EQ(text, "Graph[\n  ET." + a + ",\n  ET." + second + "\n]");
            EXPECT_TRUE(multi);
        }
    }
    const Any0_ one[] = {any(et("Person"))};
    EXPECT_EQ(RefinedGraphType_::new_(1, one)->pretty_print(1, true),
              (std::pair<std::string, bool>{"Graph[\n    ET.Person,\n    ...\n  ]", true}));
    EXPECT_EQ(RefinedGraphType_::new_(0, {})->pretty_print(0, false), (std::pair<std::string, bool>{"Graph[]", false}));
}

}  // namespace
