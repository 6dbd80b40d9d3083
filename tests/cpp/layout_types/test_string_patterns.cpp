// Matching texts and arrays against the string-pattern types, and their text forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../test_values.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/pipeline_values.hpp"
#include "layout_types/string_patterns.hpp"
#include "union_types/qelop_calls.hpp"
#include "union_types/type_definitions.hpp"
#include "various/memory/allocator.hpp"
#include "various/memory/builders.hpp"

using namespace test_values;
using namespace qel::layout_types;
namespace mem = qel::various::memory;
namespace ut = qel::union_types;

namespace {

class StringPatterns : public ::testing::Test {
protected:
    void SetUp() override { frontier_ = mem::get_shelf_allocator_frontier_this_thread(); }
    void TearDown() override { mem::set_shelf_allocator_frontier_and_clear_this_thread(frontier_); }

    Pool pool;

private:
    std::uint64_t frontier_{};
};

Any0_ s(std::string_view text) { return to_any0(String_::new_(text)); }
Any0_ type(const Type_& t) { return to_any0(t); }
Any0_ nil_value() {
    static Pool p;
    static const Any0_ v = p(nil());
    return v;
}
Array_ array(const std::vector<Any0_>& values) { return mem::array_from_iter(values); }
Any0_ bounded(std::string_view lo, std::string_view hi) { return Any0_::from(*BoundedBy_::new_(lo, hi)); }

// A part [pattern, key, transform]; an empty name leaves it unnamed.
Any0_ part(const Any0_& pattern, std::string_view name = "", const Any0_& transform = nil_value()) {
    return to_any0(array({pattern, name.empty() ? nil_value() : s(name), transform}));
}
Sequence_ sequence(const std::vector<Any0_>& parts) { return Sequence_::new_unchecked(array(parts)); }

template <class T>
std::string text_of(const std::optional<T>& parsed) {
    return parsed ? to_any0(*parsed).repr() : "<none>";
}

}  // namespace

TEST_F(StringPatterns, SequenceMatchesTextPartByPart) {
    const Any0_ str = type(ut::QelString());
    struct Case {
        Sequence_ pattern;
        std::string text, parsed, rest;
    };
    const std::vector<Case> cases = {
        // The unbounded part stops at the first occurrence of the literal after it.
        {sequence({part(str, "x"), part(s(";"))}), "ab;cd;", "{'x': 'ab'}", "cd;"},
        {sequence({}), "abc", "{}", "abc"},
        {sequence({part(s("ab"), "k"), part(s("c"))}), "abcd", "{'k': 'ab'}", "d"},
        {sequence({part(s("ab"), "k"), part(s("c"))}), "ab", "<none>", "ab"},
        {sequence({part(s("ab"), "k"), part(s("c"))}), "xabc", "<none>", "xabc"},
        {sequence({part(s(""), "e"), part(s("a"))}), "ab", "{'e': ''}", "b"},
        {sequence({part(s("1"), "a"), part(s("2"), "a")}), "12", "{'a': '1', 'a': '2'}", ""},
        {sequence({part(bounded("(", ")"), "v"), part(s("!"))}), "(x(y)!z", "{'v': 'x(y'}", "z"},
        {sequence({part(bounded("(", ")"), "v")}), "x(y)", "<none>", "x(y)"},
        // A bounded stopper after an unbounded part is searched for.
        {sequence({part(str, "pre"), part(bounded("<", ">"), "v")}), "ab<cd>ef", "{'pre': 'ab', 'v': 'cd'}", "ef"},
        // Not found: the unbounded part takes everything and the bounded part then fails.
        {sequence({part(str, "pre"), part(bounded("<", ">"), "v")}), "ab<cd", "<none>", "ab<cd"},
        {sequence({part(s("a")), part(str, "x"), part(s("é"))}), "aüéb", "{'x': 'ü'}", "b"},
        {sequence({part(str, "x"), part(s(";"))}), "abc", "<none>", "abc"},
    };
    for (const Case& c : cases) {
        auto r = nibble(c.pattern, c.text);
        EXPECT_EQ(text_of(r.parsed), c.parsed) << c.text;
        EXPECT_EQ(r.rest, c.rest) << c.text;
        // The rest is a view of the input, not a copy.
        EXPECT_EQ(r.rest.data() + r.rest.size(), c.text.data() + c.text.size()) << c.text;
    }
}

TEST_F(StringPatterns, SequenceRefusesWhatItCannotMatch) {
    const Any0_ str = type(ut::QelString());
    struct Case {
        Sequence_ pattern;
        std::string text, panic;
    };
    const std::vector<Case> cases = {
        {sequence({part(str, "x")}), "anything",
         "Invalid state: for an unbounded type, a local Stopper or the next token must be specified."},
        {sequence({part(str, "x")}), "", "Invalid state: for an unbounded type, a local Stopper or the next token must be specified."},
        {sequence({part(str), part(str), part(s(";"))}), "a;b",
         "Invalid state: two successive unbounded types in 'Sequence' String type"},
        {sequence({part(type(ut::Int()), "n")}), "12", "not yet implemented: Sequence nibble: not implemented to use internal type 'Int' yet"},
        // The part after the current one is classified first, even when the current one fails.
        {sequence({part(s("zz")), part(pool(i64(1)))}), "ab",
         "internal error: entered unreachable code: Expected a Type_ or String_"},
        {sequence({part(pool({47, 2}))}), "ab", "internal error: entered unreachable code: Expected a Type_ or String_"},
        {sequence({part(s("a"), "", nil_value()), to_any0(array({s("b"), pool(i64(3))}))}), "ab",
         "internal error: entered unreachable code"},
    };
    for (const Case& c : cases) EXPECT_EQ(panic_text([&] { nibble(c.pattern, c.text); }), c.panic) << c.panic;
}

TEST_F(StringPatterns, SequenceMatchesArrayItems) {
    const Any0_ ints = to_any0(array({type(ut::Int())}));
    const Any0_ gap = pool({47, 2});
    auto items = [&](std::initializer_list<std::int64_t> xs) {
        std::vector<Any0_> v;
        for (auto x : xs) v.push_back(pool(i64(x)));
        return array(v);
    };
    struct Case {
        Sequence_ pattern;
        Array_ input;
        std::string parsed, rest;
    };
    const std::vector<Case> cases = {
        {sequence({part(ints, "n"), part(type(ut::Int()), "m")}), items({1, 2, 3}), "{'n': [1, 2], 'm': 3}", "[]"},
        {sequence({part(ints, "n"), part(type(ut::Int()), "m")}), items({1}), "{'n': [], 'm': 1}", "[]"},
        {sequence({part(ints, "n"), part(type(ut::Int()), "m")}), array({s("x")}), "<none>", "['x']"},
        {sequence({}), items({1, 2}), "[]", "[1, 2]"},
        // Two runs reserve nothing for each other: the first takes every item.
        {sequence({part(ints), part(ints)}), items({1, 2}), "[[1, 2], []]", "[]"},
        // Literals compare by value; an unnamed part in dictionary mode is matched, not kept.
        {sequence({part(pool(i32(1))), part(type(ut::Int()), "b")}), items({1, 5, 6}), "{'b': 5}", "[6]"},
        {sequence({part(pool(i32(2))), part(type(ut::Int()))}), items({1, 5}), "<none>", "[1, 5]"},
        {sequence({part(type(ut::Int()))}), items({}), "<none>", "[]"},
        // The gap takes what the parts around it leave, and everything is consumed.
        {sequence({part(pool(i64(1))), part(gap), part(pool(i64(9)))}), items({1, 2, 3, 9}), "[1, [2, 3], 9]", "[]"},
        {sequence({part(pool(i64(1))), part(gap, "g"), part(pool(i64(9)))}), items({1, 9}), "{'g': []}", "[]"},
        {sequence({part(pool(i64(1))), part(gap), part(pool(i64(9)))}), items({1, 2, 8}), "<none>", "[1, 2, 8]"},
        {sequence({part(gap), part(pool(i64(1))), part(pool(i64(2)))}), items({2}), "<none>", "[2]"},
        {sequence({part(gap), part(gap)}), items({1, 2}), "<none>", "[1, 2]"},
        {sequence({part(gap), part(ints)}), items({1, 2}), "<none>", "[1, 2]"},
    };
    for (const Case& c : cases) {
        auto r = nibble_array(c.pattern, c.input);
        EXPECT_EQ(r.parsed ? r.parsed->repr() : "<none>", c.parsed) << c.parsed;
        EXPECT_EQ(r.rest.repr(), c.rest) << c.parsed;
    }
    // A part needs its transform slot for array matching.
    auto short_part = to_any0(array({type(ut::Int()), nil_value()}));
    EXPECT_EQ(panic_text([&] { nibble_array(sequence({short_part}), items({1})); }),
              "called `Option::unwrap()` on a `None` value");
}

namespace {

std::vector<std::string> transformed;
std::expected<Any0_, std::string> fake_transform(const Any0_& value, const Any0_& transform) {
    transformed.push_back(value.repr());
    if (transform.repr() == "'fail'") return std::unexpected(std::string("raised"));
    return to_any0(String_::new_("t(" + value.repr() + ")"));
}

}  // namespace

TEST_F(StringPatterns, ArrayPartsPassThroughTheirTransforms) {
    TransformHook before = install_transform_hook(&fake_transform);
    auto items = array({pool(i64(1)), pool(i64(2))});
    transformed.clear();
    auto r = nibble_array(sequence({part(type(ut::Int()), "", s("f")), part(type(ut::Int()))}), items);
    EXPECT_EQ(r.parsed->repr(), "['t(1)', 2]");
    EXPECT_EQ(transformed, std::vector<std::string>{"1"});
    // In dictionary mode an unnamed part's transform is never called.
    transformed.clear();
    r = nibble_array(sequence({part(type(ut::Int()), "", s("f")), part(type(ut::Int()), "b", s("f"))}), items);
    EXPECT_EQ(r.parsed->repr(), "{'b': 't(2)'}");
    EXPECT_EQ(transformed, std::vector<std::string>{"2"});
    // A failed transform is no match, not an error.
    r = nibble_array(sequence({part(type(ut::Int()), "a", s("fail")), part(type(ut::Int()))}), items);
    EXPECT_FALSE(r.parsed);
    EXPECT_EQ(r.rest.repr(), "[1, 2]");
    install_transform_hook(before);
    EXPECT_EQ(apply_transform_if_present(pool(i64(4)), nil_value())->repr(), "4");
}

TEST_F(StringPatterns, TypedVarLengthPatterns) {
    EXPECT_TRUE(is_typed_var_length_pattern(array({type(ut::Int())})));
    EXPECT_FALSE(is_typed_var_length_pattern(array({})));
    EXPECT_FALSE(is_typed_var_length_pattern(array({pool(i64(1))})));
    EXPECT_FALSE(is_typed_var_length_pattern(array({type(ut::Int()), type(ut::Int())})));
}

TEST_F(StringPatterns, BoundedAndSearchedText) {
    const BoundedBy_ paren = *BoundedBy_::new_("(", ")");
    const BoundedBy_ angle = *BoundedBy_::new_("<", ">");
    const BoundedBy_ square = *BoundedBy_::new_("[", "]");
    struct Case {
        BoundedBy_ pattern;
        std::string text, parsed, rest;
    };
    for (const Case& c : std::vector<Case>{{paren, "(a(b)c)", "'a(b'", "c)"},
                                           {angle, "x<a>", "<none>", "x<a>"},
                                           {square, "[]tail", "''", "tail"},
                                           {angle, "<abc", "<none>", "<abc"},
                                           {*BoundedBy_::new_("<<", ">>"), "<<a>b>>c", "'a>b'", "c"}}) {
        auto r = nibble(c.pattern, c.text);
        EXPECT_EQ(text_of(r.parsed), c.parsed) << c.text;
        EXPECT_EQ(r.rest, c.rest) << c.text;
    }
    const Type_ angle_type = *Any0_::from(angle).to_Type();
    struct Search {
        std::string text, skipped, value, rest;
    };
    for (const Search& c : std::vector<Search>{{"ab<cd>ef", "ab", "'cd'", "ef"},
                                               {"<x>", "", "'x'", ""},
                                               // Not found is still a result: all skipped, nil.
                                               {"ab<cd", "ab<cd", "nil", ""},
                                               {"", "", "nil", ""}}) {
        auto r = nibble(FindFirst_::new_(angle_type), c.text);
        ASSERT_TRUE(r.parsed) << c.text;
        EXPECT_EQ(r.parsed->skipped, c.skipped) << c.text;
        EXPECT_EQ(r.parsed->value.repr(), c.value) << c.text;
        EXPECT_EQ(r.rest, c.rest) << c.text;
    }
}

TEST_F(StringPatterns, SearchLedBySequence) {
    const Any0_ str = type(ut::QelString());
    // 'x' then the literal ';' right after one more character.
    const Sequence_ led = sequence({part(s("x")), part(str, "v"), part(s(";"))});
    auto search = [&](const Sequence_& seq, std::string_view text) {
        return nibble(FindFirst_::new_(*Any0_::from(seq).to_Type()), text);
    };
    auto r = search(sequence({part(s("x")), part(s("1"), "d")}), "axbx1c");
    ASSERT_TRUE(r.parsed);
    // The first 'x' does not lead to a match; the second one does.
    EXPECT_EQ(r.parsed->skipped, "axb");
    EXPECT_EQ(r.parsed->value.repr(), "{'d': '1'}");
    EXPECT_EQ(r.rest, "c");
    r = search(led, "éxa;");
    ASSERT_TRUE(r.parsed);
    EXPECT_EQ(r.parsed->skipped, "é");
    EXPECT_EQ(r.rest, "");
    // No occurrence leads to a match: no value and the whole text.
    r = search(sequence({part(s("x")), part(s("1"))}), "axbx2");
    EXPECT_FALSE(r.parsed);
    EXPECT_EQ(r.rest, "axbx2");

    struct Refusal {
        Sequence_ pattern;
        std::string panic;
    };
    for (const Refusal& c : std::vector<Refusal>{
             {sequence({}), "not implemented: FindFirst[Sequence] not implemented for empty sequences. How should it behave? 🤔?"},
             {sequence({part(str), part(s(";"))}),
              "not implemented: FindFirst[Sequence] not implemented for unbounded strings. How should it behave? 🤔?"},
             {sequence({part(type(ut::Int()))}), "not yet implemented: 🧨"},
             {sequence({part(bounded("(", ")"))}), "not yet implemented: 🧨"},
             {sequence({part(type(ut::Float()))}),
              "not yet implemented: Sequence nibble: not implemented to use internal type 'Float' yet"},
             {sequence({part(pool(i64(3)))}), "internal error: entered unreachable code: Expected a Type_ or String_"}}) {
        EXPECT_EQ(panic_text([&] { search(c.pattern, "abc"); }), c.panic);
    }
    // A type without a text form of its own is named by its debugging form.
    const Any0_ reserved = pool(cat({{70, 15}, nil()}));
    EXPECT_EQ(panic_text([&] { nibble(FindFirst_::new_(*reserved.to_Type()), "abc"); }),
              "not implemented: FindFirst can only be used with BoundedBy, AnnotatedType, Sequence, but was used with "
              "Templated([70, 15, 7, 0])");
    EXPECT_EQ(panic_text([&] { nibble(FindFirst_::new_(ut::Float()), "abc"); })
                  .rfind("not implemented: FindFirst can only be used with BoundedBy, AnnotatedType, Sequence, but was "
                         "used with Float",
                         0),
              0u);
}

TEST_F(StringPatterns, LinesWithAPrefix) {
    struct Case {
        std::string prefix, text, parsed, rest;
    };
    const std::vector<Case> cases = {
        {"> ", "> a\n> b\nc", "a\nb", "c"},
        {"> ", "> a\n> b\n", "a\nb", ""},
        {"> ", "> a\r\n> b\r\nc", "a\nb", "c"},
        {"> ", "> a\n\n> b", "a", "\n> b"},
        {"> ", "> a\n>", "a", ">"},
        {"> ", "> a\n>b", "a", ">b"},
        {"> ", "> \n> x", "\nx", ""},
        {"> ", "a\n> b", "<none>", "a\n> b"},
        {"", "a\r\nb\n", "a\nb", ""},
        {"a\nb", "a\nbc", "", "a\nbc"},
        // A carriage return that ends no line is kept.
        {"> ", "> a\rb", "a\rb", ""},
    };
    for (const Case& c : cases) {
        auto r = nibble(EachLineStartsWith_::new_(c.prefix), c.text);
        EXPECT_EQ(r.parsed ? std::string(r.parsed->as_str()) : "<none>", c.parsed) << c.text;
        EXPECT_EQ(r.rest, c.rest) << c.text;
    }
    EXPECT_EQ(Any0_::from(EachLineStartsWith_::new_("abc")).to_bytes().size(), 7u);
}

TEST_F(StringPatterns, TextForms) {
    const Any0_ str = type(ut::QelString());
    EXPECT_EQ(Any0_::from(sequence({part(str, "x"), part(s(";"))})).repr(), "Sequence['x': String, ';']");
    // 80 bytes stay on one line; 81 do not.
    const std::string fill(80 - std::string("Sequence['']").size(), 'a');
    EXPECT_EQ(Any0_::from(sequence({part(s(fill))})).pretty_print(0, false),
              (std::pair<std::string, bool>{"Sequence['" + fill + "']", false}));
    EXPECT_EQ(Any0_::from(sequence({part(s(fill + "a"), "n"), part(str)})).pretty_print(1, false),
              (std::pair<std::string, bool>{"Sequence[\n    'n': '" + fill + "a',\n    String\n  ]", true}));
    EXPECT_EQ(Any0_::from(sequence({part(s(fill + "a"))})).pretty_print(0, false),
              (std::pair<std::string, bool>{"Sequence[\n  '" + fill + "a'\n]", true}));
    auto thereafter = SymbolicExpression_::new_variable("thereafter");
    const Any0_ last = to_any0(array({s("\n"), Any0_::from(*thereafter)}));
    EXPECT_EQ(Any0_::from(sequence({part(str, "a"), last})).repr(), "Sequence['a': String, thereafter: '\\n']");
    auto other = SymbolicExpression_::new_variable("other");
    const Any0_ bad = to_any0(array({s("\n"), Any0_::from(*other)}));
    EXPECT_EQ(panic_text([&] { Any0_::from(sequence({bad})).repr(); }), "internal error: entered unreachable code");
    const Subsequence_ sub = Subsequence_::new_unchecked(array({to_any0(array({s("a"), nil_value()})),
                                                                to_any0(array({type(ut::Int()), s("n")}))}));
    EXPECT_EQ(Any0_::from(sub).repr(), "Subsequence['a', 'n': Int]");

    const BoundedBy_ b = *BoundedBy_::new_("(", "'");
    EXPECT_EQ(Any0_::from(b).pretty_print(0, true), (std::pair<std::string, bool>{"BoundedBy['(', \"'\"]", false}));
    EXPECT_EQ(Any0_::from(FindFirst_::new_(*Any0_::from(b).to_Type())).repr(), "FindFirst[BoundedBy['(', \"'\"]]");
    EXPECT_EQ(Any0_::from(EachLineStartsWith_::new_("> ")).repr(), "EachLineStartsWith['> ']");
    const Repeated_ plain = *Repeated_::new_(ut::Int(), std::nullopt);
    EXPECT_EQ(Any0_::from(plain).repr(), "Repeated[Int]");
    EXPECT_FALSE(plain.quantity_constraint());
    EXPECT_EQ(plain.to_bytes().size(), 8 + ut::named_type_bytes(ut::NamedType::Int).size() + 2);
    const Masked_ masked = *Masked_::new_(*Any0_::from(sequence({part(s("a"))})).to_Type(), *Any0_::from(b).to_Type());
    EXPECT_EQ(Any0_::from(masked).repr(), "Masked[Sequence['a'], 'mask': BoundedBy['(', \"'\"]]");
}

TEST_F(StringPatterns, PatternsWithoutMatching) {
    const Type_ b = *bounded("(", ")").to_Type();
    const Type_ seq = *Any0_::from(sequence({part(s("a"))})).to_Type();
    const Repeated_ repeated = *Repeated_::new_(b, std::nullopt);
    EXPECT_EQ(panic_text([&] { nibble(repeated, "(a)"); }), "not yet implemented");
    EXPECT_EQ(panic_text([&] { nibble(*Masked_::new_(seq, b), "a"); }), "not yet implemented");
    EXPECT_EQ(panic_text([&] { nibble(*Masked_::new_(*Any0_::from(repeated).to_Type(), b), "a"); }),
              "not yet implemented: Masked[Repeated] not implemented yet");
    // A constraint slot that is neither a Z-expression nor nil is a broken layout.
    const Any0_ broken = pool(cat({{70, 13}, {10, 0, 0, 0, 0, 0}, i32(1), i32(2)}));
    EXPECT_EQ(panic_text([&] { broken.as<Repeated_>()->quantity_constraint(); }),
              "internal error: entered unreachable code: invalid state in 'Repeated_': quantity_constraint must be a "
              "ZExpression or Nil");
}

namespace {

std::vector<std::string> piped;
qel::union_types::CallResult fake_chain(const QelOpChain_&, const Any0_& input) {
    piped.push_back(input.repr());
    if (input.repr() == "'boom'") return std::unexpected(std::string("it \"failed\""));
    return to_any0(String_::new_("<" + input.repr() + ">"));
}

const qel::union_types::QelOpCallHooks kChainHooks = [] {
    qel::union_types::QelOpCallHooks h;
    h.apply_qelop_chain = &fake_chain;
    return h;
}();

}  // namespace

class AnnotatedPatterns : public StringPatterns {
protected:
    void SetUp() override {
        StringPatterns::SetUp();
        piped.clear();
        previous_ = qel::union_types::install_qelop_call_hooks(&kChainHooks);
    }
    void TearDown() override {
        qel::union_types::install_qelop_call_hooks(previous_);
        StringPatterns::TearDown();
    }
    Annotation_ annotation(std::string_view kind, const Any0_& value) {
        return Annotation_::new_(*EntityType_::new_(kind), value);
    }
    Annotation_ pipe() { return annotation("Pipe", Any0_::from(qelop_chain_new({}))); }
    AnnotatedType_ annotated(const Any0_& inner, const Annotation_& a) {
        return AnnotatedType_::new_(*inner.to_Type(), a);
    }

private:
    const qel::union_types::QelOpCallHooks* previous_ = nullptr;
};

TEST_F(AnnotatedPatterns, ThePipeOpTakesWhatTheInnerPatternMatched) {
    const Any0_ str = type(ut::QelString());
    struct Case {
        Any0_ inner;
        std::string text, parsed, rest, seen;
    };
    const std::vector<Case> cases = {
        {bounded("(", ")"), "(ab)c", "\"<'ab'>\"", "c", "'ab'"},
        {Any0_::from(EachLineStartsWith_::new_("> ")), "> a\nb", "\"<'a'>\"", "b", "'a'"},
        {Any0_::from(sequence({part(str, "x"), part(s(";"))})), "a;b", "\"<{'x': 'a'}>\"", "b", "{'x': 'a'}"},
        // A search hands over the skipped text and the inner value as one array.
        {Any0_::from(FindFirst_::new_(*bounded("<", ">").to_Type())), "a<b>c", "\"<['a', 'b']>\"", "c", "['a', 'b']"},
        // No match: the op is not called.
        {bounded("(", ")"), "x(a)", "<none>", "x(a)", ""},
    };
    for (const Case& c : cases) {
        piped.clear();
        auto r = nibble(annotated(c.inner, pipe()), c.text);
        EXPECT_EQ(r.parsed ? r.parsed->repr() : "<none>", c.parsed) << c.text;
        EXPECT_EQ(r.rest, c.rest) << c.text;
        EXPECT_EQ(piped.empty() ? "" : piped[0], c.seen) << c.text;
    }
    // Annotated inside annotated: both ops run, the inner one first.
    piped.clear();
    auto twice = nibble(annotated(Any0_::from(annotated(bounded("(", ")"), pipe())), pipe()), "(a)");
    EXPECT_EQ(twice.parsed->repr(), "'<\"<\\'a\\'>\">'");
    EXPECT_EQ(piped, (std::vector<std::string>{"'a'", "\"<'a'>\""}));
}

TEST_F(AnnotatedPatterns, SearchesOverAnnotatedPatterns) {
    const Any0_ inner = Any0_::from(annotated(bounded("<", ">"), pipe()));
    auto r = nibble(FindFirst_::new_(*inner.to_Type()), "ab<cd>ef");
    ASSERT_TRUE(r.parsed);
    EXPECT_EQ(r.parsed->skipped, "ab");
    EXPECT_EQ(r.parsed->value.repr(), "\"<'cd'>\"");
    EXPECT_EQ(r.rest, "ef");
    // The op sees the nil of a search that found nothing.
    piped.clear();
    r = nibble(FindFirst_::new_(*inner.to_Type()), "abc");
    EXPECT_EQ(r.parsed->skipped, "abc");
    EXPECT_EQ(piped, std::vector<std::string>{"nil"});
}

TEST_F(AnnotatedPatterns, RefusalsComeBeforeMatching) {
    const Any0_ b = bounded("(", ")");
    const Any0_ other_kind = Any0_::from(annotated(b, annotation("Event", Any0_::from(qelop_chain_new({})))));
    // Refused even where the text would not match.
    EXPECT_EQ(panic_text([&] { nibble(*other_kind.as<AnnotatedType_>(), "no match"); }),
              "only annotations of type 'Pipe' are supported for FindFirst");
    EXPECT_EQ(panic_text([&] { nibble(FindFirst_::new_(*other_kind.to_Type()), "no match"); }),
              "only annotations of type 'Pipe' are supported for FindFirst");
    EXPECT_EQ(panic_text([&] { nibble(annotated(b, annotation("Pipe", pool(i64(1)))), "(a)"); }),
              "'Pipe' Annotation must contain a QelOp");
    EXPECT_EQ(panic_text([&] { nibble(annotated(b, pipe()), "(boom)"); }),
              "QelOp specified in `Pipe` Annotation failed to execute: \"it \\\"failed\\\"\"");
    EXPECT_EQ(panic_text([&] { nibble(annotated(type(ut::Int()), pipe()), "1"); }),
              "💥 'nibble' is not implemented for type Int");
}
