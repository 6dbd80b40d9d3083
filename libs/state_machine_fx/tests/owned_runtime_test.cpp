#include "state_machine_fx/owned_runtime.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "allocation_count.hpp"

namespace qel::state_machine_fx {
namespace {

// A small ledger: its view is the list of totals published so far by `Add`.
struct Ledger {
    enum class Kind { Add, Touch, SetSame, MutateInPlace, Emit, Fail };
    struct Event {
        Event(Kind k, int count = 0, std::shared_ptr<int> t = {})
            : kind(k), n(count), token(std::move(t)) {}
        Kind kind;
        int n;
        std::shared_ptr<int> token;  // shows when the runtime destroys an event
    };
    struct State {
        int total = 0;
        Revisioned<std::vector<int>> view;
    };
    using Command = int;
    using Output = int;
    using View = std::vector<int>;

    int limit = 1000;  // machine configuration, read by transitions

    State initial_state() const { return State{}; }

    State transition_push(Event event, State state, CommandPush<Command> push) const {
        switch (event.kind) {
            case Kind::Add:
                state.total += event.n;
                state.view.set({state.total});
                push(state.total);
                break;
            case Kind::Touch: break;
            case Kind::SetSame: state.view.set(state.view.value()); break;
            case Kind::MutateInPlace: state.view.value_mut().push_back(event.n); break;
            case Kind::Emit:
                for (int i = 0; i < event.n; ++i) push(limit + i);
                break;
            case Kind::Fail: throw qel::Panic("ledger invariant broken");
        }
        return state;
    }

    static const Revisioned<View>& output_view(const State& s) { return s.view; }
};
static_assert(StateMachine<Ledger>);

using Kind = Ledger::Kind;

TEST(OwnedRuntime0, OneStepTransitionsEveryQueuedEventInOrder) {
    OwnedRuntime0<Ledger> rt(Ledger{});
    rt.submit({Kind::Add, 1});
    rt.submit({Kind::Emit, 3});
    rt.submit({Kind::Add, 2});
    rt.step();
    EXPECT_TRUE(rt.queue().empty());
    EXPECT_EQ(rt.state().total, 3);
    EXPECT_EQ(rt.take_outputs(), (std::vector<int>{1, 3}));
    // Emission order within a transition, earlier events' commands first.
    EXPECT_EQ(rt.take_commands(), (std::vector<int>{1, 1000, 1001, 1002, 3}));
    EXPECT_TRUE(rt.take_outputs().empty());
    EXPECT_TRUE(rt.take_commands().empty());
}

TEST(OwnedRuntime0, StepOnEmptyQueueDoesNothing) {
    OwnedRuntime0<Ledger> rt(Ledger{});
    rt.step();
    EXPECT_EQ(rt.state().view.revision(), 0u);
    EXPECT_TRUE(rt.take_outputs().empty());
    EXPECT_TRUE(rt.take_commands().empty());
}

TEST(OwnedRuntime0, OutputsFollowTheView) {
    struct Case {
        const char* name;
        Ledger::Event event;
        std::vector<int> outputs;
    };
    // Starting from a view of [5] at revision 1.
    const Case cases[] = {
        {"untouched view adds nothing", {Kind::Touch}, {}},
        {"set with the same contents re-reports the view", {Kind::SetSame}, {5}},
        {"items changed without set are reported (items compared)", {Kind::MutateInPlace, 6},
         {5, 6}},
        {"a new value is reported", {Kind::Add, 2}, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedRuntime0<Ledger> rt(Ledger{});
        rt.submit({Kind::Add, 5});
        rt.step();
        rt.take_outputs();
        rt.submit(c.event);
        rt.step();
        EXPECT_EQ(rt.take_outputs(), c.outputs);
    }
}

TEST(OwnedRuntime0, PanicInTransitionPoisonsForGood) {
    OwnedRuntime0<Ledger> rt(Ledger{});
    rt.submit({Kind::Add, 1});
    rt.submit({Kind::Fail});
    rt.submit({Kind::Add, 2});
    try {
        rt.step();
        FAIL() << "the transition's panic must reach the owner";
    } catch (const qel::Panic& p) {
        EXPECT_STREQ(p.what(), "ledger invariant broken");
    }
    EXPECT_TRUE(rt.is_poisoned());
    // The failing event is still at the front; what came before it was delivered.
    ASSERT_EQ(rt.queue().size(), 2u);
    EXPECT_EQ(rt.queue().front().kind, Kind::Fail);
    EXPECT_EQ(rt.take_outputs(), (std::vector<int>{1}));

    auto token = std::make_shared<int>(0);
    auto expect_poisoned = [](auto&& call) {
        try {
            call();
            ADD_FAILURE() << "a poisoned runtime must refuse";
        } catch (const qel::Panic& p) {
            EXPECT_STREQ(p.what(), "owned runtime is poisoned");
        }
    };
    expect_poisoned([&] { rt.submit({Kind::Add, 3, token}); });
    EXPECT_EQ(token.use_count(), 1) << "the refused event is destroyed";
    EXPECT_EQ(rt.queue().size(), 2u);
    expect_poisoned([&] { rt.step(); });
    expect_poisoned([&] { (void)rt.state(); });
}

TEST(Transition, UpToTwoCommandsAllocateNothing) {
    const Ledger machine;
    for (int n : {0, 1, 2, 3}) {
        SCOPED_TRACE(n);
        Ledger::State state;
        Ledger::Event event{Kind::Emit, n};
        std::size_t allocated = testing::allocations_during([&] {
            Transition<Ledger> t = transition(machine, std::move(event), std::move(state));
            EXPECT_EQ(t.commands.size(), static_cast<std::size_t>(n));
            EXPECT_EQ(t.commands.spilled(), n > 2);
        });
        if (n <= 2) {
            EXPECT_EQ(allocated, 0u);
        } else {
            EXPECT_GT(allocated, 0u);
        }
    }
}

}  // namespace
}  // namespace qel::state_machine_fx
