#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fx/effect_composers/composer_threads.hpp"
#include "fx/effect_composers/effect_composers.hpp"
#include "fx/effect_dispatch/fx_handler_table.hpp"
#include "fx/effect_dispatch/pending_handlers.hpp"
#include "fx/effect_dispatch/run_effect.hpp"
#include "fx/effect_dispatch/run_trace.hpp"
#include "fx/log_store/log_store.hpp"
#include "fx/print/print.hpp"
#include "fx/type_store_manager/builtin_entity_types.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/inline_number.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/entity_fields.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::fx::effect_dispatch {
namespace {

namespace mem = various::memory;
using layout_types::Any0_;
using layout_types::FXInstance_;

mem::EntityToken token_of(std::string_view name) {
    auto t = type_store_manager::builtin_entity_type_token(name);
    EXPECT_TRUE(t.has_value()) << name;
    return t.value_or(mem::EntityToken{});
}

// A token for any name, as a parent process would give one.
std::expected<mem::EntityToken, std::string> any_name_resolver(std::string_view name) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    mem::EntityToken t{};
    for (int i = 0; i < 5; ++i) t[i] = static_cast<std::uint8_t>(h >> (8 * i));
    return t;
}

// No user configuration, and a new database for whoever creates one.
std::optional<Any0_> activation_stand_in(std::string_view name, const FXInstance_&) {
    if (name == "ReadQelUserConfig") return layout_types::int64_value(5);
    if (name != "CreateDB") return std::nullopt;
    layout_types::DictDatabase_ db{};
    db.bytes[0] = 81;
    db.bytes[1] = 4;
    return Any0_::from(db);
}

FXInstance_ no_fields(std::string_view name) { return mem::FXInstanceMut(token_of(name), mem::Shelf::Default).freeze(); }

template <class V>
FXInstance_ one_field(std::string_view name, std::string_view key, const V& value) {
    return mem::FXInstanceMut(token_of(name), mem::Shelf::Default).add_field(key, value).freeze();
}

std::string field_text(const Any0_& value, std::string_view key) {
    auto entity = value.to_Entity();
    if (!entity) {
        if (auto e = value.as<layout_types::ErrorWithoutUID_>()) {
            auto f = e->get(key);
            return f ? layout_types::pretty_print_form(*f) : "<none>";
        }
        return "<not an entity>";
    }
    auto fields = layout_types::entity_fields(*entity);
    auto items = fields->items();
    while (auto pair = items.next()) {
        auto k = pair->first.narrow<layout_types::String_>();
        if (k && k->as_str() == key) {
            if (auto s = pair->second.narrow<layout_types::String_>()) return std::string(s->as_str());
            return layout_types::pretty_print_form(pair->second);
        }
    }
    return "<none>";
}

std::string description(const Any0_& error) {
    auto e = error.as<layout_types::ErrorWithoutUID_>();
    if (!e) return "<not an error>";
    auto d = e->get("description");
    auto s = d ? d->narrow<layout_types::String_>() : std::nullopt;
    return s ? std::string(s->as_str()) : "<no description>";
}

// ---- The table --------------------------------------------------------------------------------

TEST(FxHandlerTable, EveryEntryHasItsBuiltInTokenAndOnlyAnExactMatchSelectsIt) {
    const auto entries = builtin_fx_entries();
    ASSERT_EQ(entries.size(), 326u);
    std::size_t not_implemented = 0, built = 0;
    std::set<std::array<std::uint8_t, 5>> tokens;
    for (const auto& e : entries) {
        EXPECT_EQ(token_of(e.name), e.token) << e.name;
        EXPECT_TRUE(tokens.insert(e.token).second) << e.name;
        not_implemented += e.state == FxEntryState::NotYetImplemented;
        built += e.state == FxEntryState::Built;
    }
    EXPECT_EQ(not_implemented, 28u);
    EXPECT_EQ(built, 61u);
    // The runtime statistics report names entity types no local store knows: a parent would fix them.
    type_store_manager::install_encoding_resolver(&any_name_resolver);
    for (const auto& e : entries) {
        // Every built handler answers an instance without fields (with a value or its error value);
        // the others stop before anything runs.
        const FXInstance_ instance = mem::FXInstanceMut(e.token, mem::Shelf::Default).freeze();
        if (e.state == FxEntryState::Built) {
            if (e.name != "ActivateCodebaseDB")
                EXPECT_TRUE(run_builtin_fx_handler(e.token.data(), instance).has_value()) << e.name;
        } else {
            try {
                run_builtin_fx_handler(e.token.data(), instance);
                ADD_FAILURE() << e.name << " did not panic";
            } catch (const Panic& p) {
                EXPECT_EQ(p.message(), "not yet implemented") << e.name;
            }
        }
        for (int i = 0; i < 5; ++i) {
            auto near = e.token;
            near[i] ^= 0x01;
            if (tokens.contains(near)) continue;
            EXPECT_FALSE(run_builtin_fx_handler(near.data(), instance).has_value()) << e.name << " byte " << i;
        }
    }
    type_store_manager::install_encoding_resolver(nullptr);
    // The codebase database's activation runs effects whose handlers are not built: stand-ins
    // answer so that it falls back to a database in memory. (It runs here, once the resolver
    // that makes up tokens for every name is gone: the effects it runs need their own tokens.)
    const PendingFxStandIn before = set_pending_fx_stand_in(&activation_stand_in);
    const auto activate = token_of("ActivateCodebaseDB");
    auto activated = run_builtin_fx_handler(activate.data(), mem::FXInstanceMut(activate, mem::Shelf::Default).freeze());
    ASSERT_TRUE(activated.has_value());
    EXPECT_TRUE(activated->narrow<layout_types::Entity_>().has_value()) << activated->repr();
    set_pending_fx_stand_in(before);
}

std::optional<Any0_> query_stand_in(std::string_view name, const FXInstance_&) {
    if (name == "QueryDB") return layout_types::int64_value(42);
    return std::nullopt;
}

TEST(FxHandlerTable, APendingEntryAsksTheStandInFirst) {
    const PendingFxStandIn before = set_pending_fx_stand_in(&query_stand_in);
    EXPECT_EQ(run_fx_instance(no_fields("QueryDB")).repr(), "42");
    // A name the stand-in declines, and every entry once it is gone, stay unbuilt.
    for (const char* name : {"UpdateDB", "QueryDB"}) {
        if (std::string_view(name) == "QueryDB") set_pending_fx_stand_in(before);
        try {
            run_fx_instance(no_fields(name));
            ADD_FAILURE() << name << " did not panic";
        } catch (const Panic& p) {
            EXPECT_EQ(p.message(), "not yet implemented") << name;
        }
    }
}

TEST(FxHandlerTable, RenamedEntriesReachTheirHandlersAndDeclaredOnesDoNot) {
    auto state_of = [](std::string_view name) {
        for (const auto& e : builtin_fx_entries())
            if (e.name == name) return static_cast<int>(e.state);
        return -1;
    };
    EXPECT_EQ(state_of("AddSecret"), static_cast<int>(FxEntryState::Pending));
    EXPECT_EQ(state_of("InstallQelMethod"), static_cast<int>(FxEntryState::NotYetImplemented));
    EXPECT_EQ(state_of("Sleep"), static_cast<int>(FxEntryState::Built));
    EXPECT_EQ(state_of("NoSuchEffectXyz"), -1);
}

// ---- run ----------------------------------------------------------------------------------------

TEST(RunEffect, ReturnsTheHandlersValueAndRunsArraysInOrder) {
    const Any0_ ok = run_fx_instance(one_field("Sleep", "duration", std::int32_t{0}));
    EXPECT_EQ(field_text(ok, "status"), "✅ Sleep completed");
    const Any0_ bad = run_fx_instance(one_field("Sleep", "duration", std::int32_t{-1}));
    EXPECT_EQ(description(bad), "duration must be non-negative");

    std::vector<Any0_> effects{Any0_::from(one_field("Sleep", "duration", -1.0)),
                               Any0_::from(one_field("Sleep", "duration", 0.0))};
    const auto results = run_fx_array(mem::array_from_iter(effects));
    ASSERT_EQ(results.length(), 2u);
    auto it = results.into_iter();
    EXPECT_EQ(description(*it.next()), "duration must be non-negative");
    EXPECT_EQ(field_text(*it.next(), "status"), "✅ Sleep completed");
}

// ---- The trace record ---------------------------------------------------------------------------

struct TraceLevel {
    explicit TraceLevel(double level) { log_store::set_global_log_level(level); }
    ~TraceLevel() { log_store::set_global_log_level(2.0); }
};

// The FXRun records whose "fx_value" contains `marker`, once `count` are stored (bounded wait).
std::vector<std::vector<std::uint8_t>> fx_run_records(const std::string& marker, std::size_t count) {
    std::vector<std::vector<std::uint8_t>> found;
    for (int i = 0; i < 300; ++i) {
        found.clear();
        log_store::read_log_store([&](const log_store::LogStore& s) {
            for (const auto& r : s.global) {
                const Any0_ v = layout_types::qel_value_from_pointer_no_copy(r.content.data());
                if (field_text(v, "what") == "FXRun" && field_text(v, "fx_value").find(marker) != std::string::npos)
                    found.push_back(r.content);
            }
        });
        if (found.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return found;
}

TEST(RunTrace, AtTraceLevelEachRunStoresOneEvent) {
    const std::string marker = "m" + std::to_string(std::random_device{}());
    {
        TraceLevel trace(1.0);  // debug: nothing is recorded
        run_fx_instance(one_field("Sleep", "duration", std::string_view(marker + "-debug")));
    }
    {
        TraceLevel trace(0.0);
        run_fx_instance(one_field("Sleep", "duration", std::string_view(marker + "-trace")));
    }
    auto records = fx_run_records(marker, 1);
    ASSERT_EQ(records.size(), 1u);
    const Any0_ event = layout_types::qel_value_from_pointer_no_copy(records[0].data());
    ASSERT_TRUE(event.as<layout_types::EntityUnidentifiedFields_>());
    EXPECT_EQ(std::memcmp(event.to_bytes().data() + 1, token_of("Event").data(), 5), 0);
    auto fields = layout_types::entity_fields(*event.to_Entity());
    std::vector<std::string> keys;
    auto items = fields->items();
    while (auto pair = items.next()) keys.emplace_back(pair->first.narrow<layout_types::String_>()->as_str());
    EXPECT_EQ(keys, (std::vector<std::string>{"what", "fx_type", "fx_value", "timestamp", "level"}));
    auto fx_type = fields->get("fx_type");
    ASSERT_TRUE(fx_type && fx_type->as<layout_types::FXType_>());
    EXPECT_EQ(std::memcmp(fx_type->to_bytes().data() + 1, token_of("Sleep").data(), 5), 0);
    EXPECT_EQ(field_text(event, "fx_value"), "FX.Sleep(duration='" + marker + "-trace')");
    EXPECT_EQ(field_text(event, "level"), "0.0");
    EXPECT_TRUE(fields->get("timestamp")->as<layout_types::Time_>());
}

TEST(RunTrace, PrintOfOneCharacterIsRecordedWithItsPrintedForm) {
    auto stored = [] {
        std::vector<std::vector<std::uint8_t>> found;
        log_store::read_log_store([&](const log_store::LogStore& s) {
            for (const auto& r : s.global) {
                const Any0_ v = layout_types::qel_value_from_pointer_no_copy(r.content.data());
                if (field_text(v, "fx_value") == "FX.Print(content='x')") found.push_back(r.content);
            }
        });
        return found;
    };
    const std::size_t before = stored().size();
    {
        TraceLevel trace(0.0);
        run_fx_instance(one_field("Print", "content", std::string_view("x")));
    }
    std::vector<std::vector<std::uint8_t>> after;
    for (int i = 0; i < 300 && (after = stored()).size() == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(after.size(), before + 1);
    const Any0_ event = layout_types::qel_value_from_pointer_no_copy(after.back().data());
    EXPECT_EQ(field_text(event, "what"), "FXRun");
    EXPECT_EQ(field_text(event, "level"), "0.0");
}

// An instance of FX.Print whose encoding is exactly `size` bytes, its content made of `c` after
// at most one "a" (which evens out the width of `c`).
FXInstance_ print_of_size(std::size_t size, std::string_view c) {
    for (std::string_view lead : {std::string_view(""), std::string_view("a")}) {
        for (std::size_t n = 0; n < size; ++n) {
            std::string content(lead);
            for (std::size_t i = 0; i < n; ++i) content += c;
            const FXInstance_ fx = one_field("Print", "content", std::string_view(content));
            if (fx.size() == size) return fx;
            if (fx.size() > size) break;
        }
    }
    ADD_FAILURE() << "no instance of " << size << " bytes";
    return no_fields("Print");
}

TEST(RunTrace, InstancesOf1024BytesOrMoreAreCutAfter500Characters) {
    for (std::string_view c : {std::string_view("a"), std::string_view("é")}) {
        const FXInstance_ small = print_of_size(1023, c);
        const std::string whole = fx_trace_text(small);
        EXPECT_EQ(whole, small.pretty_print(0, false).first);
        EXPECT_FALSE(whole.ends_with("..."));
        const FXInstance_ big = print_of_size(1024, c);
        const std::string cut = fx_trace_text(big);
        const std::string full = big.pretty_print(0, false).first;
        ASSERT_TRUE(cut.ends_with("..."));
        const std::string kept = cut.substr(0, cut.size() - 3);
        EXPECT_TRUE(full.starts_with(kept));
        // Characters, not bytes.
        std::size_t characters = 0;
        for (unsigned char b : kept) characters += (b & 0xC0) != 0x80;
        EXPECT_EQ(characters, 500u);
        EXPECT_GT(full.size(), kept.size());
    }
}

TEST(RunTrace, SecretsAreRedactedAtAnyDepthBeforeTheCut) {
    auto dict = [](std::string_view k, std::string_view v) {
        return mem::DictMut(mem::Shelf::Default).insert(k, v).freeze();
    };
    struct Case {
        FXInstance_ fx;
        std::string expected;
    };
    const Case cases[] = {
        {one_field("HTTPRequest", "password", std::string_view("hunter2")),
         "FX.HTTPRequest(password='**** redacted ****')"},
        {one_field("HTTPRequest", "headers", dict("AuThOrIzAtIoN", "Bearer s3cr3t")),
         "FX.HTTPRequest(headers={'AuThOrIzAtIoN': '**** redacted ****'})"},
        {one_field("HTTPRequest", "headers", dict("Proxy-Authorization", "Basic s3cr3t")),
         "FX.HTTPRequest(headers={'Proxy-Authorization': '**** redacted ****'})"},
        // Not secret names: shown as they are.
        {one_field("HTTPRequest", "passwords", std::string_view("shown")), "FX.HTTPRequest(passwords='shown')"},
        {one_field("HTTPRequest", "headers", dict("Accept", "shown")), "FX.HTTPRequest(headers={'Accept': 'shown'})"},
    };
    for (const Case& c : cases) EXPECT_EQ(fx_trace_text(c.fx), c.expected);

    // Deep: an array of entities holding a dict holding the secret, inside a composer.
    const auto inner_entity = mem::EntityMut("Success", mem::Shelf::Default)
                                  .add_field("cookies", dict("cookie", "id=s3cr3t"))
                                  .add_field("refresh_token", std::string_view("s3cr3t"))
                                  .freeze();
    std::vector<Any0_> elements{Any0_::from(one_field("Print", "content", Any0_::from(inner_entity))),
                                Any0_::from(one_field("Print", "access_token", std::string_view("s3cr3t")))};
    const FXInstance_ deep = one_field("Parallel", "fx", mem::array_from_iter(elements));
    const std::string text = fx_trace_text(deep);
    EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << text;
    EXPECT_NE(text.find("refresh_token='**** redacted ****'"), std::string::npos) << text;
    EXPECT_NE(text.find("'cookie': '**** redacted ****'"), std::string::npos) << text;

    // A long secret at the front is gone from the cut text too; the cut is decided by the size of
    // the instance itself.
    const std::string secret(2000, 's');
    const FXInstance_ big = mem::FXInstanceMut(token_of("AddSecret"), mem::Shelf::Default)
                                .add_field("secret_content", std::string_view(secret))
                                .add_field("name", std::string_view("n"))
                                .freeze();
    ASSERT_GE(big.size(), 1024u);
    EXPECT_EQ(fx_trace_text(big), "FX.AddSecret(secret_content='**** redacted ****', name='n')...");
}

// ---- Sleep ----------------------------------------------------------------------------------------

TEST(Sleep, SpansAreRoundedToTheNearestNanosecond) {
    using effect_composers::sleep_span;
    using effect_composers::SleepSpan;
    const std::pair<double, std::optional<SleepSpan>> cases[] = {
        {0.0, SleepSpan{0, 0}},
        {1.5, SleepSpan{1, 500'000'000}},
        {0.1, SleepSpan{0, 100'000'000}},
        {2.0000000004, SleepSpan{2, 0}},
        {2.0000000006, SleepSpan{2, 1}},
        {0.9999999999, SleepSpan{1, 0}},
        {1e-10, SleepSpan{0, 0}},
        {18446744073709549568.0, SleepSpan{18446744073709549568ull, 0}},  // the largest double below 2^64
        {18446744073709551616.0, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& [seconds, span] : cases) EXPECT_EQ(sleep_span(seconds), span) << seconds;
}

// ---- The composer threads -----------------------------------------------------------------------

TEST(ComposerThreads, AreReusedAcrossCalls) {
    std::vector<Any0_> sleeps(3, Any0_::from(one_field("Sleep", "duration", 0.01)));
    const FXInstance_ parallel = one_field("Parallel", "fx", mem::array_from_iter(sleeps));
    run_fx_instance(parallel);
    const std::size_t threads = effect_composers::composer_thread_count();
    EXPECT_GE(threads, 3u);
    for (int i = 0; i < 50; ++i) {
        const Any0_ out = run_fx_instance(parallel);
        ASSERT_EQ(out.narrow<layout_types::Array_>()->length(), 3u);
    }
    EXPECT_EQ(effect_composers::composer_thread_count(), threads);
}

TEST(ComposerThreads, ResultsOutliveTheJobsThatMadeThem) {
    // Each result is handed over as its own copy: later jobs on the same threads leave it intact.
    std::vector<Any0_> effects;
    for (int i = 0; i < 4; ++i) effects.push_back(Any0_::from(one_field("Sleep", "duration", -1.0 - i)));
    const Any0_ first = run_fx_instance(one_field("Parallel", "fx", mem::array_from_iter(effects)));
    const auto before = std::vector<std::uint8_t>(first.to_bytes().begin(), first.to_bytes().end());
    for (int i = 0; i < 20; ++i) run_fx_instance(one_field("Parallel", "fx", mem::array_from_iter(effects)));
    const auto after = std::vector<std::uint8_t>(first.to_bytes().begin(), first.to_bytes().end());
    EXPECT_EQ(before, after);
}

// ---- Print ----------------------------------------------------------------------------------------

TEST(Print, APoisonedLockIsReportedAndNothingIsPrinted) {
    try {
        auto guard = print::PRINT_MUTEX().lock();
        throw std::runtime_error("a print failed");
    } catch (const std::runtime_error&) {
    }
    ASSERT_TRUE(print::PRINT_MUTEX().is_poisoned());
    const Any0_ r = run_fx_instance(one_field("Print", "content", std::string_view("never shown")));
    print::PRINT_MUTEX().clear_poison();
    EXPECT_EQ(description(r), "Failed to acquire print lock: poisoned lock: another task failed inside");
}

TEST(Print, AFailedWriteIsAnErrorValue) {
    std::fflush(stdout);
    const int saved = ::dup(1);
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    ::dup2(full, 1);
    const Any0_ r = run_fx_instance(one_field("Print", "content", std::string_view("x")));
    ::dup2(saved, 1);
    ::close(saved);
    ::close(full);
    EXPECT_EQ(description(r), "Failed to flush stdout: No space left on device (os error 28)");
}

}  // namespace
}  // namespace qel::fx::effect_dispatch
