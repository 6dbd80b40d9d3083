#include "state_machine_fx/runtime.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qel::state_machine_fx {
namespace {

// A fetcher: a request asks the module for an id, a reply publishes it as the latest output.
struct Fetcher {
    enum class Kind { Request, Reply, Touch, Fail };
    struct Event {
        Kind kind;
        int id = 0;
    };
    struct State {
        std::vector<std::string> log;
        Revisioned<std::optional<int>> latest;
    };
    struct Command {
        int id;
    };
    using Output = int;
    using View = std::optional<int>;

    State initial_state() const { return State{}; }
    State transition_push(Event event, State state, CommandPush<Command> push) const {
        switch (event.kind) {
            case Kind::Request:
                state.log.push_back("request " + std::to_string(event.id));
                push(Command{event.id});
                break;
            case Kind::Reply:
                state.log.push_back("reply " + std::to_string(event.id));
                state.latest.set(event.id);
                break;
            case Kind::Touch: state.log.push_back("touch"); break;
            case Kind::Fail: throw qel::Panic("fetcher failed");
        }
        return state;
    }
    static const Revisioned<View>& output_view(const State& s) { return s.latest; }
};

// Answers each command with an event carrying the same number, one step later.
struct EchoModule {
    using Command = int;
    using Event = int;
    std::vector<int> pending, outbox;
    int steps = 0;
    void submit(Command c) { pending.push_back(c); }
    void step() {
        ++steps;
        outbox.insert(outbox.end(), pending.begin(), pending.end());
        pending.clear();
    }
    bool has_work() const { return !pending.empty() || !outbox.empty(); }
    std::vector<Event> take_events() { return std::exchange(outbox, {}); }
};

// Negative ids stand for replies nobody waits for: adapted to nothing.
struct FetchBoundary {
    int routed = 0;
    int route(Fetcher::Command c) {
        ++routed;
        return c.id;
    }
    std::optional<Fetcher::Event> adapt(int id) {
        if (id < 0) return std::nullopt;
        return Fetcher::Event{Fetcher::Kind::Reply, id};
    }
};

using R1 = Runtime1<Fetcher, EchoModule, FetchBoundary>;
using Log = std::vector<std::string>;

R1 make_r1() { return R1(Fetcher{}, EchoModule{}, FetchBoundary{}); }

TEST(Runtime1, ModuleEventsWaitForTheNextStep) {
    R1 rt = make_r1();
    rt.submit({Fetcher::Kind::Request, 1});
    rt.submit({Fetcher::Kind::Request, 2});
    rt.submit({Fetcher::Kind::Touch});
    rt.step();
    EXPECT_EQ(rt.state().log, (Log{"request 1", "request 2", "touch"}));
    EXPECT_EQ(rt.boundary().routed, 2);
    // The module ran within the step; its replies are queued but not yet transitioned.
    ASSERT_EQ(rt.queue().size(), 2u);
    EXPECT_TRUE(rt.take_outputs().empty());
    EXPECT_FALSE(rt.is_idle());
    rt.step();
    EXPECT_EQ(rt.state().log, (Log{"request 1", "request 2", "touch", "reply 1", "reply 2"}));
    EXPECT_EQ(rt.take_outputs(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(rt.is_idle());
}

TEST(Runtime1, EmptyQueueStillStepsTheModule) {
    R1 rt = make_r1();
    rt.module().submit(5);
    rt.module().submit(-5);  // dropped by the boundary without trace
    rt.step();
    EXPECT_EQ(rt.module().steps, 1);
    EXPECT_TRUE(rt.state().log.empty());
    ASSERT_EQ(rt.queue().size(), 1u);
    EXPECT_EQ(rt.queue().front().id, 5);
    rt.step();
    EXPECT_EQ(rt.module().steps, 2);
    EXPECT_EQ(rt.state().log, (Log{"reply 5"}));
    EXPECT_TRUE(rt.is_idle());
}

TEST(Runtime1, SubmitFrontGoesAheadOfWaitingEvents) {
    R1 rt = make_r1();
    rt.submit({Fetcher::Kind::Request, 1});
    rt.submit({Fetcher::Kind::Request, 2});
    rt.submit_front({Fetcher::Kind::Touch});
    rt.step();
    EXPECT_EQ(rt.state().log, (Log{"touch", "request 1", "request 2"}));
}

TEST(Runtime1, SameReplyTwiceIsReportedTwice) {
    R1 rt = make_r1();
    rt.submit({Fetcher::Kind::Reply, 7});
    rt.submit({Fetcher::Kind::Reply, 7});
    rt.submit({Fetcher::Kind::Touch});
    rt.step();
    EXPECT_EQ(rt.take_outputs(), (std::vector<int>{7, 7}));
}

TEST(Runtime1, PanicKeepsStateAndEvent) {
    R1 rt = make_r1();
    rt.submit({Fetcher::Kind::Request, 1});
    rt.submit({Fetcher::Kind::Fail});
    EXPECT_THROW(rt.step(), qel::Panic);
    EXPECT_EQ(rt.state().log, (Log{"request 1"}));
    ASSERT_EQ(rt.queue().size(), 1u);
    EXPECT_EQ(rt.queue().front().kind, Fetcher::Kind::Fail);
    // Still usable: the owner may drop the runtime or go on.
    rt.submit({Fetcher::Kind::Touch});
    EXPECT_EQ(rt.queue().size(), 2u);
}

// Three modules of the same type, told apart by name, writing to one shared trace.
struct Tracer {
    std::string name;
    Log* trace;
    std::vector<int> pending, outbox;
    using Command = int;
    using Event = int;
    void submit(int c) {
        trace->push_back("submit " + name + " " + std::to_string(c));
        pending.push_back(c);
    }
    void step() {
        trace->push_back("step " + name);
        outbox.insert(outbox.end(), pending.begin(), pending.end());
        pending.clear();
    }
    bool has_work() const { return !pending.empty() || !outbox.empty(); }
    std::vector<int> take_events() { return std::exchange(outbox, {}); }
};

// An event names a target module (0, 1, 2) and a number; replies come back as target -1.
struct Switchboard {
    struct Event {
        int target;
        int n;
    };
    struct State {
        Log seen;
        Revisioned<std::vector<int>> view;
    };
    using Command = Event;
    using Output = int;
    using View = std::vector<int>;
    State initial_state() const { return State{}; }
    State transition_push(Event e, State s, CommandPush<Command> push) const {
        if (e.target < 0) {
            s.seen.push_back("reply " + std::to_string(e.n));
        } else {
            push(e);
        }
        return s;
    }
    static const Revisioned<View>& output_view(const State& s) { return s.view; }
};

struct SwitchBoundary {
    Log* trace;
    Routed3<Tracer, Tracer, Tracer> route(Switchboard::Command c) {
        switch (c.target) {
            case 0: return Routed3<Tracer, Tracer, Tracer>(std::in_place_index<0>, c.n);
            case 1: return Routed3<Tracer, Tracer, Tracer>(std::in_place_index<1>, c.n);
            default: return Routed3<Tracer, Tracer, Tracer>(std::in_place_index<2>, c.n);
        }
    }
    std::optional<Switchboard::Event> adapt(const char* name, int n) {
        trace->push_back(std::string("adapt ") + name + " " + std::to_string(n));
        if (n == 0) return std::nullopt;
        return Switchboard::Event{-1, n};
    }
    std::optional<Switchboard::Event> adapt_a(int n) { return adapt("A", n); }
    std::optional<Switchboard::Event> adapt_b(int n) { return adapt("B", n); }
    std::optional<Switchboard::Event> adapt_c(int n) { return adapt("C", n); }
};

TEST(Runtime3, StepsABCThenAdaptsABC) {
    Log trace;
    Runtime3<Switchboard, Tracer, Tracer, Tracer, SwitchBoundary> rt(
        Switchboard{}, Tracer{"A", &trace, {}, {}}, Tracer{"B", &trace, {}, {}}, Tracer{"C", &trace, {}, {}},
        SwitchBoundary{&trace});
    rt.submit({2, 30});
    rt.submit({0, 10});
    rt.submit({1, 20});
    rt.submit({0, 0});  // its reply is adapted to nothing
    rt.step();
    EXPECT_EQ(trace, (Log{"submit C 30", "submit A 10", "submit B 20", "submit A 0", "step A",
                          "step B", "step C", "adapt A 10", "adapt A 0", "adapt B 20",
                          "adapt C 30"}));
    EXPECT_TRUE(rt.state().seen.empty());
    EXPECT_FALSE(rt.is_idle());
    rt.step();
    EXPECT_EQ(rt.state().seen, (Log{"reply 10", "reply 20", "reply 30"}));
    EXPECT_TRUE(rt.is_idle());
    // An idle step still steps every module.
    trace.clear();
    rt.step();
    EXPECT_EQ(trace, (Log{"step A", "step B", "step C"}));
}

}  // namespace
}  // namespace qel::state_machine_fx
