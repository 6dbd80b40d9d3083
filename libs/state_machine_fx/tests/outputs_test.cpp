#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "state_machine_fx/state_machine.hpp"

namespace qel::state_machine_fx {
namespace {

// The smallest machine around a view: the state is the revisioned view itself.
template <class V, class O>
struct ViewMachine {
    using State = Revisioned<V>;
    using Event = int;
    using Command = int;
    using Output = O;
    using View = V;
    State initial_state() const { return State{}; }
    State transition_push(Event, State s, CommandPush<Command>) const { return s; }
    static const Revisioned<View>& output_view(const State& s) { return s; }
};

using ListMachine = ViewMachine<std::vector<int>, int>;
using OptionalMachine = ViewMachine<std::optional<int>, int>;

// Compares revisions only, even though its items have ==.
struct RevisionOnlyMachine : ViewMachine<std::vector<int>, int> {
    static constexpr bool compare_view_items = false;
};

// A batch view converted to outputs by the machine.
struct Batch {
    std::vector<int> added;
    std::vector<int> removed;
    bool operator==(const Batch&) const = default;
};
struct BatchMachine : ViewMachine<Batch, std::string> {
    static std::vector<std::string> view_outputs(const Batch& b) {
        std::vector<std::string> out;
        for (int a : b.added) out.push_back("+" + std::to_string(a));
        for (int r : b.removed) out.push_back("-" + std::to_string(r));
        return out;
    }
};
static_assert(StateMachine<ListMachine> && StateMachine<OptionalMachine> &&
              StateMachine<RevisionOnlyMachine> && StateMachine<BatchMachine>);

template <class T>
Revisioned<T> at(T value, int revision) {
    Revisioned<T> r(value);
    for (int i = 0; i < revision; ++i) r.set(value);
    return r;
}

TEST(Revisioned, SetRaisesTheRevisionEvenForAnEqualValue) {
    Revisioned<int> r(4);
    EXPECT_EQ(r.revision(), 0u);
    r.set(4);
    r.set(5);
    EXPECT_EQ(r.revision(), 2u);
    EXPECT_EQ(r.value(), 5);
    r.value_mut() = 6;
    EXPECT_EQ(r.revision(), 2u);
}

TEST(Outputs, ListViews) {
    struct Case {
        const char* name;
        Revisioned<std::vector<int>> before, after;
        std::vector<int> compared, revision_only;
    };
    const Case cases[] = {
        {"same revision, same items", at<std::vector<int>>({1, 2}, 3), at<std::vector<int>>({1, 2}, 3),
         {}, {}},
        {"new revision, same items", at<std::vector<int>>({1, 2}, 3), at<std::vector<int>>({1, 2}, 4),
         {1, 2}, {1, 2}},
        {"same revision, other items", at<std::vector<int>>({1}, 3), at<std::vector<int>>({1, 9}, 3),
         {1, 9}, {}},
        {"new revision, empty list", at<std::vector<int>>({1}, 3), at<std::vector<int>>({}, 4), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outputs<ListMachine>(c.before, c.after), c.compared);
        EXPECT_EQ(outputs<RevisionOnlyMachine>(c.before, c.after), c.revision_only);
    }
}

TEST(Outputs, OptionalViews) {
    using Opt = std::optional<int>;
    EXPECT_EQ(outputs<OptionalMachine>(at<Opt>(7, 1), at<Opt>(7, 1)), std::vector<int>{});
    EXPECT_EQ(outputs<OptionalMachine>(at<Opt>(7, 1), at<Opt>(7, 2)), std::vector<int>{7});
    EXPECT_EQ(outputs<OptionalMachine>(at<Opt>(7, 1), at<Opt>(8, 1)), std::vector<int>{8});
    EXPECT_EQ(outputs<OptionalMachine>(at<Opt>(7, 1), at<Opt>(std::nullopt, 2)), std::vector<int>{});
}

TEST(Outputs, BatchViewsUseTheMachinesConversion) {
    Batch b{{1, 2}, {3}};
    EXPECT_EQ(outputs<BatchMachine>(at(b, 1), at(b, 1)), std::vector<std::string>{});
    EXPECT_EQ(outputs<BatchMachine>(at(b, 1), at(b, 2)),
              (std::vector<std::string>{"+1", "+2", "-3"}));
}

}  // namespace
}  // namespace qel::state_machine_fx
