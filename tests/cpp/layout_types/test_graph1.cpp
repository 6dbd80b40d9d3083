#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fx/type_store_manager/local_stores.hpp"
#include "kit/panic.hpp"
#include "layout_types/graph1.hpp"
#include "layout_types/graph_store.hpp"
#include "layout_types/hashing.hpp"
#include "layout_types/uids.hpp"
#include "union_types/type_string.hpp"
#include "various/digests.hpp"
#include "various/memory/builders.hpp"
#include "various/pending_services.hpp"

namespace qel::layout_types {
namespace {

EntityType_ person() { return *EntityType_::new_("Person"); }
// "knows" is no built-in relation name: the local relation store learns it once, as a parent
// process would answer it.
RelationType_ knows() {
    static const bool registered = [] {
        fx::type_store_manager::local_relation_type_db_insert("knows", {0x6b, 0x6e, 0x6f, 0x77, 0x73});
        return true;
    }();
    (void)registered;
    auto t = RelationType_::new_("knows");
    if (!t) ADD_FAILURE() << t.error();
    return *t;
}

Any0_ named(std::string_view name) { return Any0_::from(*EntityLocalName_::new_(person(), to_any0(String_::new_(name)))); }
Any0_ rel(const Any0_& s, const Any0_& t) { return Any0_::from(RelationInstance_::new_(knows(), s, t)); }

Int32_ int32(std::int32_t v) {
    std::array<std::uint8_t, 5> b{10};
    std::memcpy(b.data() + 1, &v, 4);
    return Int32_::from_ptr(b.data());
}
Int64_ int64(std::int64_t v) {
    std::array<std::uint8_t, 9> b{11};
    std::memcpy(b.data() + 1, &v, 8);
    return Int64_::from_ptr(b.data());
}

ValueBytes bytes_of(const Graph1_& g) { return Any0_::from(g).to_bytes(); }
std::vector<std::uint8_t> vec(const Graph1_& g) {
    auto b = bytes_of(g);
    return {b.begin(), b.end()};
}
std::string hex_of(const Graph1_& g) { return to_hex(bytes_of(g).data() + 9, 32); }
std::int32_t i32_at(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

TEST(Graph1, EmptyGraphIsTheHashOfTheTerminator) {
    auto g = new_graph1(std::span<const Any0_>{});
    ASSERT_TRUE(g);
    const auto b = vec(*g);
    ASSERT_EQ(b.size(), 42u);
    EXPECT_EQ(b[0], 56);
    EXPECT_EQ(b[1], 33);
    EXPECT_EQ(b[41], 0);
    const std::uint8_t zero = 0;
    EXPECT_EQ(hex_of(*g), various::blake3_hex({&zero, 1}));
    EXPECT_EQ(pretty_print(*g, 0, false), std::make_pair("Graph('🕸️-" + hex_of(*g) + "', [\n])", true));
}

TEST(Graph1, OnlyEntitiesAndRelationsAreAccepted) {
    const Any0_ e = Any0_::from(EntityUnidentified_::new_(person()));
    const Any0_ n = Any0_::from(int64(5));
    const Any0_ values[] = {e, n};
    auto g = new_graph1(values);
    ASSERT_FALSE(g);
    EXPECT_EQ(g.error(), "To construct a Graph, all values must be an Entity or a RelationInstance. Found: " + debug_form(n));
}

TEST(Graph1, EqualEntitiesAreWrittenOnce) {
    const Any0_ uid = Any0_::from(EntityUid_::new_with_random_uid(person()));
    const Any0_ two[] = {uid, uid};
    EXPECT_EQ(vec(*new_graph1(two)), vec(*new_graph1(uid)));
    const Any0_ a = named("a");
    const Any0_ same_name[] = {a, named("a")};
    EXPECT_EQ(vec(*new_graph1(same_name)), vec(*new_graph1(a)));
    // Unidentified entities are always new ones.
    const Any0_ u = Any0_::from(EntityUnidentified_::new_(person()));
    const Any0_ twice[] = {u, u};
    EXPECT_NE(vec(*new_graph1(twice)), vec(*new_graph1(u)));
}

// Two named entities joined by one relation: the blocks, the edge-list slots and the offsets.
TEST(Graph1, RelationBetweenNamedEntitiesLinksBothEdgeLists) {
    GraphMut_ b;
    const Any0_ r = rel(named("a"), named("b"));
    ASSERT_EQ(b.write_to_alloc_duplicate_check(r), 103u);
    const auto bytes = b.bytes();
    const std::uint8_t* p = bytes.data();
    EXPECT_EQ(p[41], 110);
    EXPECT_EQ(p[51], 101);
    EXPECT_EQ(p[52], 3);
    EXPECT_EQ(p[72], 110);
    EXPECT_EQ(i32_at(p + 78), 1);  // the second Person gets local id 1
    EXPECT_EQ(p[103], 120);
    EXPECT_EQ(i32_at(p + 109), -62);
    EXPECT_EQ(i32_at(p + 113), -31);
    EXPECT_EQ(p[53], 1);                 // outgoing slot of "a"
    EXPECT_EQ(i32_at(p + 56), 52);       // 103 - 51
    EXPECT_EQ(p[84], 2);                 // incoming slot of "b"
    EXPECT_EQ(i32_at(p + 87), 21);       // 103 - 82
    EXPECT_EQ(bytes.size(), 128u);
    EXPECT_EQ(next_edge_list(p, 41), 51u);
    EXPECT_EQ(next_edge_list(p, 51), std::nullopt);
    EXPECT_EQ(cumulative_associated_edge_list_length(p, 41), 1u);
    EXPECT_EQ(cumulative_associated_edge_list_length(p, 103), 0u);  // the relation's own list is empty
    EXPECT_EQ(edge_list_block_repr(p, 51),
              "EdgeListInt32LenU8Next(len=3, items=[(1, 62), (0, 0), (0, 0)], next_subsequent_edge_list=None)");
    EXPECT_EQ(entity_block_type(p, 72).bytes, person().bytes);
    EXPECT_THROW(entity_block_type(p, 103), Panic);
    // The same relation again writes nothing.
    ASSERT_EQ(b.write_to_alloc_duplicate_check(r), 103u);
    EXPECT_EQ(b.bytes().size(), 128u);
}

TEST(Graph1, FullEdgeListsGrowByChaining) {
    GraphMut_ b;
    const Any0_ hub = named("hub");
    std::vector<Offset> rels;
    for (const char* name : {"a", "b", "c", "d", "e"}) rels.push_back(*b.write_to_alloc_duplicate_check(rel(hub, named(name))));
    b.write_terminator();
    const Graph1_ g = std::move(b).freeze();
    const std::uint8_t* p = bytes_of(g).data();
    // The first list (3 slots) links to an 11-slot continuation list.
    std::uint32_t link;
    std::memcpy(&link, p + 51 + 2 + 15, 4);
    ASSERT_NE(link, 0u);
    EXPECT_EQ(p[51 + link], 101);
    EXPECT_EQ(p[51 + link + 1], 11);
    std::vector<Offset> walked;
    for (const GRef& r : GRef{p, 41}.out_rels_all()) walked.push_back(r.offset);
    EXPECT_EQ(walked, rels);
    EXPECT_EQ(cumulative_associated_edge_list_length(p, 41), 5u);
    EXPECT_EQ(next_edge_list(p, 51), 51 + link);
    EXPECT_TRUE(edge_list_block_repr(p, 51).ends_with("next_subsequent_edge_list=" + std::to_string(51 + link) + ")"));
    EXPECT_TRUE((GRef{p, 41}.in_rels_all().empty()));
}

TEST(Graph1, FindAtomComparesEncodings) {
    const Any0_ uid = Any0_::from(EntityUid_::new_with_random_uid(person()));
    const Any0_ five32 = Any0_::from(int32(5));
    const Any0_ five64 = Any0_::from(int64(5));
    const Any0_ values[] = {rel(uid, five32)};
    const Graph1_ g = *new_graph1(values);
    ASSERT_TRUE(find_atom(g, uid));
    EXPECT_EQ(find_atom(g, uid)->offset, 41u);
    ASSERT_TRUE(find_atom(g, five32));
    EXPECT_FALSE(find_atom(g, five64));
    EXPECT_FALSE(find_atom(g, Any0_::from(EntityUid_::new_with_random_uid(person()))));
}

TEST(Graph1, FindRelationMatchesUidSourcesOnlyAgainstUidBlocks) {
    const Any0_ uid = Any0_::from(EntityUid_::new_with_random_uid(person()));
    const Any0_ a = named("a");
    const Any0_ values[] = {rel(uid, a), rel(a, uid)};
    const Graph1_ g = *new_graph1(values);
    const std::uint8_t* p = bytes_of(g).data();
    const Any0_ a_ref = Any0_::from(GRef{p, find_atom(g, uid)->offset + 16 + 21}.to_GraphRef());  // the local entity block
    ASSERT_EQ(p[41 + 16 + 21], 110);
    auto first = find_relation(g, uid, knows(), a_ref);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->relation_source().offset, 41u);
    auto second = find_relation(g, a_ref, knows(), uid);
    ASSERT_TRUE(second);
    EXPECT_NE(second->offset, first->offset);
    // An entity node stands only for its own reference: its entity value does not match it.
    EXPECT_FALSE(find_relation(g, a, knows(), uid));
    EXPECT_FALSE(find_relation(g, uid, knows(), uid));
}

TEST(Graph1, TextFormGroupsFieldsAndPrintsValueNodes) {
    const Any0_ a = named("a"), b = named("b"), c = named("c");
    const Any0_ five = Any0_::from(int32(5));
    const Any0_ values[] = {rel(a, b), rel(a, c), rel(b, a), rel(five, c)};
    const Graph1_ g = *new_graph1(values);
    const std::string text = pretty_print(g, 0, false).first;
    const std::string expected = "Graph('🕸️-" + hex_of(g) +
                                 "', [\n"
                                 "  ET.Person(0,\n"
                                 "    knows_={\n"
                                 "      ET.Person(1),\n"
                                 "      ET.Person(2),\n"
                                 "    }\n"
                                 "  ),\n"
                                 "  ET.Person(1,\n"
                                 "    knows=ET.Person(0)\n"
                                 "  ),\n"
                                 "  ET.Person(2),\n"
                                 "  ValueNode(" +
                                 five.pretty_print(2, false).first +
                                 ",\n"
                                 "    knows=ET.Person(2)\n"
                                 "  ),\n"
                                 "])";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(Any0_::from(g).pretty_print(0, false).first, expected);
    // Person 1 both ends and starts a relation: the walk over both keeps slot order.
    const std::uint8_t* p = bytes_of(g).data();
    const auto both = GRef{p, 72}.in_and_out_rels_all();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].relation_target().offset, 72u);
    EXPECT_EQ(both[1].relation_source().offset, 72u);
    const std::string h = hex_of(g);
    EXPECT_EQ((GRef{p, 72}.repr()), "ET.Person('🕸️-1-" + h + "')");
    const auto five_at = find_atom(g, five);
    ASSERT_TRUE(five_at);
    EXPECT_EQ(five_at->repr(), "ValueNode('🕸️-" + h + "', " + five.repr() + ")");
    // A value end matches by meaning: the Int64 5 finds the relation from the Int32 5.
    const Any0_ person2 = Any0_::from(GRef{p, 128}.to_GraphRef());
    ASSERT_EQ(p[128], 110);
    const auto by_value = find_relation(g, Any0_::from(int64(5)), knows(), person2);
    ASSERT_TRUE(by_value);
    EXPECT_EQ(by_value->relation_source().offset, five_at->offset);
    EXPECT_FALSE(find_relation(g, Any0_::from(int64(6)), knows(), person2));
}

TEST(Graph1, HashFeedsTheSizeThenTheBytes) {
    const Graph1_ g = *new_graph1(named("a"));
    const ValueBytes b = bytes_of(g);
    SipHasher13 h;
    const std::uint64_t n = b.size();
    h.write(reinterpret_cast<const std::uint8_t*>(&n), 8);
    h.write(b.data(), b.size());
    EXPECT_EQ(qel_hash(Any0_::from(g)), h.finish());
}

// Person 0 knows Persons 1 and 2, stored so that references can be followed.
struct StoredGraph {
    Graph1_ graph;
    const std::uint8_t* p;
    GraphRef_ ref(Offset at) const { return GRef{p, at}.to_GraphRef(); }
};
StoredGraph stored_knows_graph() {
    const Any0_ a = named("p0"), b = named("p1"), c = named("p2");
    const Any0_ values[] = {rel(a, b), rel(a, c)};
    const Graph1_ g = *new_graph1(values);
    add_graph_to_store(g);
    const Graph1_ s = *load_graph([&] {
        Blake3Hash h;
        std::memcpy(h.data(), bytes_of(g).data() + 9, 32);
        return h;
    }());
    return {s, bytes_of(s).data()};
}

TEST(GraphRef, FieldsFollowRelationsBothWays) {
    const StoredGraph s = stored_knows_graph();
    const Offset n0 = 41, n1 = 72, n2 = 128;
    ASSERT_EQ(s.p[n2], 110);
    auto out = fields(s.ref(n0), "knows");
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 2u);
    EXPECT_EQ(graph_ref_offset((*out)[0]), n1);
    EXPECT_EQ(graph_ref_offset((*out)[1]), n2);
    EXPECT_FALSE(field(s.ref(n0), "knows"));  // two relations match
    auto back = fields(s.ref(n1), "_knows");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 1u);
    EXPECT_EQ(graph_ref_offset((*back)[0]), n0);
    auto one = field(s.ref(n1), "_knows");
    ASSERT_TRUE(one);
    EXPECT_EQ(graph_ref_offset(*one), n0);
    EXPECT_EQ(graph_ref_hash(*one), graph_ref_hash(s.ref(n0)));
    EXPECT_FALSE(field(s.ref(n1), "knows"));
    EXPECT_TRUE(fields(s.ref(n1), "knows")->empty());
}

TEST(GraphRef, UnloadedGraphAnswersInsteadOfStopping) {
    std::array<std::uint8_t, 32> hash;
    hash.fill(0xab);
    const GraphRef_ r = new_graph_ref(hash, 77);
    EXPECT_EQ(pretty_print(r, 0, false), std::make_pair("GraphRef('🗿-" + to_hex(hash.data(), 32) + "', offset=77)", false));
    EXPECT_FALSE(field(r, "knows"));
    auto many = fields(r, "knows");
    ASSERT_FALSE(many);
    EXPECT_EQ(many.error(), "in fields QelOp: the graph may not be loaded! Failed to convert to gref.");
    // A graph built from it cannot import it either.
    const Any0_ values[] = {rel(named("a"), Any0_::from(r))};
    auto g = new_graph1(values);
    ASSERT_FALSE(g);
    EXPECT_EQ(g.error(), "Cannot import GraphRef because its source graph is not loaded: " + debug_form(Any0_::from(r)));
}

TEST(GraphRef, LoadedTextFormsAndSemanticViews) {
    const StoredGraph s = stored_knows_graph();
    EXPECT_EQ(pretty_print(s.ref(41), 0, false), std::make_pair(std::string("ET.Person(0)"), false));
    const std::string hex = to_hex(s.p + 9, 32);
    // The first relation block follows the first two entities and their lists.
    const Offset r = 103;
    ASSERT_EQ(s.p[r], 120);
    EXPECT_EQ(pretty_print(s.ref(r), 1, false).first,
              "RT.knows('🕸️-" + hex + "',\n    src=ET.Person(0),\n    trg=ET.Person(1)\n  )");
    // Equality reads the view of a relation block: a relation of the two references.
    various::LoadedGraph loaded{bytes_of(s.graph)};
    auto view = various::semantic_view(loaded, r);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->variant(), Any0Variant::RelationInstance);
    EXPECT_FALSE(various::semantic_view(loaded, 41));       // entity node: no view
    EXPECT_FALSE(various::semantic_view(loaded, 1u << 30));  // outside the graph
}

TEST(GraphRef, ValueNodesOfOneLineUpTo120Bytes) {
    const Any0_ short_text = to_any0(String_::new_("hi"));
    const Any0_ long_text = to_any0(String_::new_(std::string(130, 'x')));
    const Any0_ values[] = {rel(short_text, named("a")), rel(long_text, named("b"))};
    const Graph1_ g = *new_graph1(values);
    add_graph_to_store(g);
    const auto s = find_atom(g, short_text);
    const auto l = find_atom(g, long_text);
    ASSERT_TRUE(s && l);
    const std::string hex = to_hex(bytes_of(g).data() + 9, 32);
    EXPECT_EQ(pretty_print(s->to_GraphRef(), 0, false),
              std::make_pair("ValueNode('🕸️-" + hex + "', " + short_text.pretty_print(0, false).first + ")", false));
    const auto [text, multi] = pretty_print(l->to_GraphRef(), 0, false);
    EXPECT_TRUE(multi);
    EXPECT_TRUE(text.starts_with("ValueNode('🕸️-" + hex + "', ")) << text;
}

TEST(Graph1, BlockSizesFollowTheirCodes) {
    const std::uint8_t space_u8[] = {2, 2};
    std::uint8_t space_u64[9] = {3};
    const std::uint64_t n = 300;
    std::memcpy(space_u64 + 1, &n, 8);
    const std::uint8_t one[] = {1}, stop[] = {251};
    std::vector<std::uint8_t> long_list(1289, 0);
    long_list[0] = 102;
    long_list[2] = 1;  // 256 slots
    struct Case {
        const std::uint8_t* p;
        std::uint64_t size;
    } cases[] = {{space_u8, 2}, {space_u64, 300}, {one, 1}, {stop, 1}, {long_list.data(), 1289}};
    for (const auto& c : cases) EXPECT_EQ(block_size(c.p, 0), c.size);
    const std::uint8_t reserved[] = {100};
    EXPECT_THROW(block_size(reserved, 0), Panic);
}

// A graph written block by block: Person 0 knows an embedded list of the values 5 and 6. No
// builder writes lists yet; the readers must still open them.
std::vector<std::uint8_t> graph_with_list() {
    std::vector<std::uint8_t> g{56, 0, 0, 0, 0, 0, 0, 0, 0};
    g.resize(41, 0);
    auto i32 = [&](std::int32_t v) {
        std::uint8_t b[4];
        std::memcpy(b, &v, 4);
        g.insert(g.end(), b, b + 4);
    };
    auto list1 = [&](std::uint8_t status, std::int32_t index) {
        g.push_back(101);
        g.push_back(1);
        g.push_back(status);
        i32(index);
        i32(0);
    };
    const auto p = person().bytes;
    const auto k = knows().bytes;
    g.push_back(110);                                   // 41: Person 0
    g.insert(g.end(), p.begin() + 1, p.end());
    i32(0);
    list1(1, 120 - 51);                                 // 51
    for (std::uint8_t v : {5, 6}) {                     // 62 and 78: Int32 5 and 6
        g.insert(g.end(), {10, v, 0, 0, 0});
        list1(3, static_cast<std::int32_t>(94 - g.size()));
    }
    g.push_back(126);                                   // 94: the list
    i32(2);
    g.insert(g.end(), {42, 42});
    i32(62 - 94);
    i32(78 - 94);
    list1(2, 120 - 109);                                // 109
    g.push_back(120);                                   // 120: knows
    g.insert(g.end(), k.begin() + 1, k.end());
    i32(41 - 120);
    i32(94 - 120);
    list1(0, 0);                                        // 134
    g.push_back(0);                                     // 145
    const std::uint64_t length = g.size() - 9;
    std::memcpy(g.data() + 1, &length, 8);
    const auto h = various::blake3_digest(std::span<const std::uint8_t>(g).subspan(41));
    std::memcpy(g.data() + 9, h.data(), 32);
    return g;
}

TEST(GraphRef, ASingleListNodeOpensIntoItsElements) {
    const auto bytes = graph_with_list();
    ASSERT_EQ(bytes.size(), 146u);
    const Graph1_ g = Graph1_::at(bytes.data());
    add_graph_to_store(g);
    Blake3Hash h;
    std::memcpy(h.data(), bytes.data() + 9, 32);
    const std::uint8_t* p = bytes_of(*load_graph(h)).data();
    const GraphRef_ person0 = GRef{p, 41}.to_GraphRef();
    auto many = fields(person0, "knows");
    ASSERT_TRUE(many);
    ASSERT_EQ(many->size(), 2u);
    EXPECT_EQ(graph_ref_offset((*many)[0]), 62u);
    EXPECT_EQ(graph_ref_offset((*many)[1]), 78u);
    auto one = field(person0, "knows");  // one relation: the list itself
    ASSERT_TRUE(one);
    EXPECT_EQ(graph_ref_offset(*one), 94u);

    const GRef list{p, 94};
    ASSERT_TRUE(list.to_list());
    EXPECT_EQ(list.to_list()->size(), 2u);
    EXPECT_FALSE((GRef{p, 62}.to_list()));
    EXPECT_EQ(list.repr(), "EmbeddedList('🕸️-" + to_hex(p + 9, 32) + "', [TODOOOOO 🐸])");
    // List memberships are no relations.
    EXPECT_TRUE((GRef{p, 62}.in_and_out_rels_all().empty()));
    EXPECT_EQ(cumulative_associated_edge_list_length(p, 62), 1u);
    const std::string five = Any0_::from(int32(5)).pretty_print(0, false).first;
    const std::string six = Any0_::from(int32(6)).pretty_print(0, false).first;
    EXPECT_EQ(list.pretty_print_short(0, false), std::make_pair("[" + five + ", " + six + "]", false));
    EXPECT_EQ(list.pretty_print_short(1, true), std::make_pair("[\n    " + five + ",\n    " + six + "\n  ]", true));
    EXPECT_EQ(list.semantic_view().repr(), to_any0(various::memory::array_from_iter(std::vector<Any0_>{
                                                                 Any0_::from(int32(5)), Any0_::from(int32(6))}))
                                               .repr());
    // The list target of a field is marked with "_=" in the graph's text form.
    EXPECT_NE(pretty_print(g, 0, false).first.find("  ET.Person(0,\n    knows_=[" + five + ", " + six + "]\n  ),\n"),
              std::string::npos)
        << pretty_print(g, 0, false).first;
}

TEST(Graph1, StructureCheckRefusesWhatReadersWouldWalkPast) {
    const Any0_ values[] = {rel(named("a"), named("b"))};
    const auto good = vec(*new_graph1(values));
    EXPECT_EQ(graph1_structure_refusal(good), std::nullopt);
    EXPECT_EQ(graph1_structure_refusal(graph_with_list()), std::nullopt);
    auto with_length = [](std::vector<std::uint8_t> g) {
        const std::uint64_t n = g.size() - 9;
        std::memcpy(g.data() + 1, &n, 8);
        return g;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* refusal;
    };
    std::vector<Case> cases;
    cases.push_back({"cut short", {good.begin(), good.end() - 1}, "the Graph1 length does not match its bytes"});
    {
        auto g = good;
        g.back() = 1;
        cases.push_back({"no terminator", g, "a Graph1 value must end with its terminator"});
    }
    {
        auto g = good;
        g[41] = 99;
        cases.push_back({"unknown block", g, "invalid Graph1 block header byte 99 at offset 41"});
    }
    {
        auto g = good;
        g[52] = 200;  // the first list claims 200 slots
        cases.push_back({"list past the end", g, "a Graph1 block at offset 51 runs past the end of its value"});
    }
    {
        auto g = good;
        const std::int32_t mid = 45 - 103;  // into the middle of the first entity
        std::memcpy(g.data() + 109, &mid, 4);
        cases.push_back({"relation into a block", g, "the relation at offset 103 of a Graph1 value names no atom"});
    }
    {
        auto g = good;
        const std::int32_t to_entity = 72 - 51;  // an outgoing slot naming an entity
        std::memcpy(g.data() + 56, &to_entity, 4);
        cases.push_back({"slot names no relation", g, "the edge list at offset 51 of a Graph1 value names no relation"});
    }
    {
        auto g = good;
        const std::uint32_t link = 1000;
        std::memcpy(g.data() + 68, &link, 4);
        cases.push_back({"link outside", g, "the edge list at offset 51 of a Graph1 value links to no edge list"});
    }
    {
        auto g = good;
        g.insert(g.end() - 1, {0});  // a zero byte inside the block region
        cases.push_back({"early zero", with_length(g), "a Graph1 value has a zero byte at offset 128 before its end"});
    }
    for (const Case& c : cases) EXPECT_EQ(graph1_structure_refusal(c.bytes), std::optional<std::string>(c.refusal)) << c.what;
}

TEST(GraphRef, AnOffsetThatStartsNoAtomIsNotFollowed) {
    const StoredGraph s = stored_knows_graph();
    for (Offset at : {Offset{45}, Offset{51}, Offset{5000}}) {
        const GraphRef_ r = s.ref(at);
        EXPECT_FALSE(field(r, "knows")) << at;
        EXPECT_FALSE(fields(r, "knows")) << at;
        EXPECT_EQ(pretty_print(r, 0, false).first, "GraphRef('🗿-" + to_hex(s.p + 9, 32) + "', offset=" + std::to_string(at) + ")");
        EXPECT_FALSE(various::semantic_view(various::LoadedGraph{bytes_of(s.graph)}, at)) << at;
    }
}

TEST(GraphRef2, LayoutAccessorsAndTextForms) {
    const std::array<std::uint8_t, 10> db{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const TX_ tx = *TX_::new_("💳-0123456789abcdef01234567");
    const GraphRef2_ plain = new_graph_ref2(0x123456789a, db, tx, person(), std::nullopt);
    const ValueBytes b = Any0_::from(plain).to_bytes();
    ASSERT_EQ(b.size(), 37u);
    EXPECT_EQ(b[0], 102);
    EXPECT_EQ(b[35], 7);
    EXPECT_EQ(graph_ref2_db_uid(plain), db);
    EXPECT_EQ(graph_ref2_entity_node_index(plain), 0x123456789au);
    EXPECT_EQ(graph_ref2_entity_type(plain).bytes, person().bytes);
    EXPECT_EQ(graph_ref2_tx(plain).bytes, tx.bytes);
    EXPECT_EQ(graph_ref2_additional(plain)->variant(), Any0Variant::Nil);
    const std::string text = repr(plain);
    EXPECT_EQ(text, "GraphRef2(ET.Person(78187493530), db='🍃-0102030405060708090a', tx=TX('💳-0123456789abcdef01234567'))");

    const Any0_ five = Any0_::from(int64(5));
    const GraphRef2_ extra = new_graph_ref2(3, db, tx, person(), five);
    EXPECT_EQ(Any0_::from(extra).to_bytes().size(), 44u);
    auto back = graph_ref2_additional(extra);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->repr(), five.repr());
    EXPECT_TRUE(repr(extra).starts_with("GraphRef2_(ET.Person(3), db=")) << repr(extra);
    EXPECT_TRUE(repr(extra).ends_with(", additional=" + five.repr() + ")")) << repr(extra);
    EXPECT_EQ(Any0_::from(extra).pretty_print(0, false).first, repr(extra));
}

}  // namespace
}  // namespace qel::layout_types
