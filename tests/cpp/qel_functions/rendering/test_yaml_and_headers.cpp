#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "../../test_values.hpp"
#include "fx/codebase_manager/function_spec_store.hpp"
#include "fx/codebase_manager/method_dispatch_store.hpp"
#include "fx/type_store_manager/builtin_entity_types.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/uids.hpp"
#include "qel_functions/rendering/qel_to_yaml.hpp"
#include "qel_functions/rendering/yaml_node.hpp"
#include "union_types/type_definitions.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/builders.hpp"

namespace lt = qel::layout_types;
namespace mem = qel::various::memory;
namespace tsm = qel::fx::type_store_manager;
namespace cm = qel::fx::codebase_manager;
using namespace qel::qel_functions::rendering;
using namespace test_values;

namespace qel::qel_functions::qel_function_da39506b8bd0a7c59813_547665765756 {
lt::Any0_ qel_method_771c2d92207cc1cc9274_547665765756(const lt::EntityUidFields_&);
lt::Any0_ qel_method_ebefdaaf2cb517be7142_547665765756(const lt::EntityUidFields_&, const lt::String_&);
}  // namespace qel::qel_functions::qel_function_da39506b8bd0a7c59813_547665765756

namespace {

namespace render = qel::qel_functions::qel_function_da39506b8bd0a7c59813_547665765756;

TEST(YamlWriter, QuotesWhatAReaderWouldRetype) {
    const char* quoted[] = {"", "true", "False", "NULL", "~", "12", "-3.5", "1e5", ".5", "+7", "0x1f", "0o17",
                            "+.inf", ".nan", "-", "- a", "? x", "a: b", "a #b", "x:", " lead", "trail ", "#c",
                            "[1]", "{a}", "*ref", "&a", "!tag", "|", ">", "'q", "\"q", "%x", "@x", "`x",
                            "tab\there", "line\nbreak", "bell\x07"};
    for (const char* s : quoted) EXPECT_TRUE(yaml_needs_quotes(s)) << s;
    const char* plain[] = {"abc", "ET.Note('\xF0\x9F\x8D\x83-01')", "a:b", "a#b", "1.2.3", "12abc", "yes", "e5",
                           "0x", "inf", "NaN text"};
    for (const char* s : plain) EXPECT_FALSE(yaml_needs_quotes(s)) << s;
    EXPECT_EQ(write_yaml(YamlNode{std::string("a\"b\\c\n\t\x01")}), "\"a\\\"b\\\\c\\n\\t\\x01\"");
}

TEST(YamlWriter, BlockStyleWithCompactNestingInSequences) {
    YamlMapping inner{{"k", YamlNode{std::int64_t{1}}}, {"l", YamlNode{YamlSequence{}}}};
    YamlSequence seq{YamlNode{YamlSequence{YamlNode{true}, YamlNode{YamlNull{}}}}, YamlNode{inner},
                     YamlNode{YamlReal{"2.5"}}};
    YamlMapping top{{"s", YamlNode{seq}}, {"m", YamlNode{inner}}, {"e", YamlNode{YamlMapping{}}},
                    {"true", YamlNode{std::string("x")}}};
    EXPECT_EQ(write_yaml(YamlNode{top}),
              "s:\n  - - true\n    - null\n  - k: 1\n    l: []\n  - 2.5\nm:\n  k: 1\n  l: []\ne: {}\n\"true\": x");
}

TEST(QelToYaml, IntegerWidthsFloatsAndFailures) {
    Pool pool;
    struct Case { Bytes value; std::string text; };
    const Case cases[] = {
        {i8(-5), "-5"}, {u8(200), "200"}, {i32(-7), "-7"}, {u32(4000000000u), "4000000000"},
        {u64(9223372036854775807ull), "9223372036854775807"}, {i128(-1), "-1"},
        {f64(3.0), "3"}, {f64(2.5), "2.5"}, {f64(-0.0), "-0"}, {f64(1e20), "100000000000000000000"},
        {f64(1e-7), "0.0000001"}, {f32(0.1f), "0.10000000149011612"}, {boolean(0), "false"}, {nil(), "null"},
    };
    for (const Case& c : cases) {
        auto node = qel_to_yaml(pool(c.value));
        ASSERT_TRUE(node) << node.error();
        EXPECT_EQ(write_yaml(*node), c.text);
    }
    for (const Bytes& b : {u64(9223372036854775808ull), i128(static_cast<__int128>(1) << 64)}) {
        auto node = qel_to_yaml(pool(b));
        ASSERT_FALSE(node);
        EXPECT_EQ(node.error(), "integer cannot be represented in YAML");
    }
}

TEST(QelToYaml, DeepNestingIsRefusedNotFollowedOffTheStack) {
    // 5,000 arrays one inside the other: [[[...]]].
    Bytes v = with_u64_len(41, {});
    for (int i = 0; i < 5000; ++i) v = with_u64_len(41, v);
    Pool pool;
    auto node = qel_to_yaml(pool(v));
    ASSERT_FALSE(node);
    EXPECT_EQ(node.error(), "YAML metadata nested more than 1000 levels deep");
}

// Names outside the built-in tables (the error type) get a fixed token here.
std::expected<tsm::EntityTypeToken, std::string> resolver(std::string_view name) {
    if (auto t = tsm::builtin_entity_type_token(name)) return *t;
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    tsm::EntityTypeToken t{};
    for (int i = 0; i < 5; ++i) t[i] = static_cast<std::uint8_t>(h >> (8 * i));
    return t;
}

// The TOML writer is reached by its UID; this stand-in writes one "key = repr" line per entry,
// in the order given.
lt::String_ toml_stand_in(const lt::Dict_& d) {
    std::string out;
    for (auto it = d.items(); auto pair = it.next();)
        out += std::string(pair->first.narrow<lt::String_>()->as_str()) + " = " + pair->second.repr() + "\n";
    return qel::union_types::to_String(out);
}

std::array<std::uint8_t, 22> uid_of(const std::string& head) {
    return lt::SnapshotUID_::new_("\xF0\x9F\xA7\x8A-" + head + "-547665765756754367657671").value().bytes;
}

void install_toml_stand_in() {
    std::array<std::uint8_t, 28> method{34, 0xe7, 0xb1, 0x2b, 0x77, 0xc7};
    const auto muid = uid_of("c0ffee00000000000001");
    std::memcpy(method.data() + 6, muid.data(), 22);
    cm::insert_into_method_dispatch_store(cm::MethodID::snapshot(method),
                                          cm::CompiledMethod{511, reinterpret_cast<cm::EntryPoint>(&toml_stand_in)});
    const lt::Any0_ param = lt::to_any0(mem::DictMut(mem::Shelf::Default)
                                            .insert(std::string_view("name"), std::string_view("data_flow_arg"))
                                            .insert(std::string_view("type"), lt::to_any0(qel::union_types::Dict()))
                                            .freeze());
    const lt::Any0_ signature = lt::to_any0(mem::ArrayMut(mem::Shelf::Default).append(param).freeze());
    const lt::Any0_ spec = lt::to_any0(mem::DictMut(mem::Shelf::Default)
                                           .insert(std::string_view("signature"), signature)
                                           .insert(std::string_view("method"),
                                                   lt::Any0_::from(lt::EntitySnapshot_::from_ptr(method.data())))
                                           .freeze());
    const auto fkey = cm::function_key(uid_of("e519841565d1756cff67"));
    cm::insert_into_function_spec_store(lt::EntitySnapshot_::from_ptr(fkey.data()),
                                        lt::to_any0(mem::ArrayMut(mem::Shelf::Default).append(spec).freeze()));
}

lt::EntityUidFields_ document(std::string_view type_name, std::initializer_list<std::pair<const char*, Bytes>> fields,
                              Pool& pool) {
    auto d = mem::DictMut(mem::Shelf::Default);
    for (const auto& [k, v] : fields) d = std::move(d).insert(std::string_view(k), pool(v));
    return lt::EntityUidFields_::new_(lt::EntityType_::new_(type_name).value(),
                                      "\xF0\x9F\x8D\x83-0102030405060708090a", std::move(d).freeze())
        .value();
}

std::string text_of(const lt::Any0_& v) {
    auto s = v.narrow<lt::String_>();
    return s ? std::string(s->as_str()) : "<not a string: " + v.repr() + ">";
}

TEST(RenderWithHeader, TomlFormGoesThroughTheWriterByItsUid) {
    tsm::install_encoding_resolver(&resolver);
    Pool pool;
    const auto doc = document("RustFile", {{"content", str_short("fn f() {}")}, {"a", i64(1)}, {"path", str_short("p")}},
                              pool);
    // Before any TOML writer exists the document is not rendered, and the caller is told so.
    const lt::Any0_ missing = render::qel_method_771c2d92207cc1cc9274_547665765756(doc);
    EXPECT_FALSE(missing.narrow<lt::String_>()) << missing.repr();

    install_toml_stand_in();
    const std::string one_argument = text_of(render::qel_method_771c2d92207cc1cc9274_547665765756(doc));
    const std::string by_name = text_of(render::qel_method_ebefdaaf2cb517be7142_547665765756(
        doc, qel::union_types::to_String("toml")));
    EXPECT_EQ(one_argument, by_name);
    EXPECT_TRUE(one_argument.starts_with("// +++\n// this = ")) << one_argument;
    EXPECT_TRUE(one_argument.ends_with("\n// a = 1\n// +++\n\nfn f() {}")) << one_argument;
    // A set goes to the TOML writer unchanged, where the YAML form refuses it.
    const auto with_set = document("Note", {{"content", str_short("B")}, {"s", with_u8_len(96, i64(1))}}, pool);
    EXPECT_TRUE(text_of(render::qel_method_771c2d92207cc1cc9274_547665765756(with_set))
                    .ends_with("\ns = {1}\n+++\n\nB"));
    EXPECT_FALSE(render::qel_method_ebefdaaf2cb517be7142_547665765756(with_set, qel::union_types::to_String("yaml"))
                     .narrow<lt::String_>());
    tsm::install_encoding_resolver(nullptr);
}

}  // namespace
