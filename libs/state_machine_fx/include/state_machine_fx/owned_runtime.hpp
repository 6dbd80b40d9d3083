#pragma once
// A machine without effect modules: the owner carries out the gathered commands itself. A failure
// inside a transition leaves the runtime without a state, poisoned for good; the owner builds a
// new one.
#include <cstddef>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "state_machine_fx/state_machine.hpp"

namespace qel::state_machine_fx {

inline constexpr std::string_view kOwnedRuntimePoisoned = "owned runtime is poisoned";

template <StateMachine M>
class OwnedRuntime0 {
public:
    using State = typename M::State;
    using Event = typename M::Event;
    using Command = typename M::Command;
    using Output = typename M::Output;
    using View = typename M::View;

    explicit OwnedRuntime0(M machine)
        : machine_(std::move(machine)), state_(std::in_place, machine_.initial_state()) {}

    // Queues an event behind those already waiting. A poisoned runtime refuses it (and the
    // event is destroyed).
    void submit(Event event) {
        if (!state_) detail::fatal(kOwnedRuntimePoisoned);
        queue_.push_back(std::move(event));
    }

    // Transitions at most the events queued when it starts.
    void step() {
        if (!state_) detail::fatal(kOwnedRuntimePoisoned);
        for (std::size_t budget = queue_.size(); budget > 0 && !queue_.empty(); --budget) {
            Event event = queue_.front();
            if (!state_) detail::fatal("checked non-poisoned runtime");
            // From here until the next state is stored the runtime has no state: a failure in
            // between leaves it poisoned, with the event still at the front of the queue.
            State state = std::move(*state_);
            state_.reset();
            // Only the view is copied, not the whole state.
            Revisioned<View> before = machine_.output_view(state);
            Transition<M> step = transition(machine_, std::move(event), std::move(state));
            std::vector<Output> produced = outputs<M>(before, machine_.output_view(step.state));
            queue_.pop_front();
            state_.emplace(std::move(step.state));
            append(outputs_, std::move(produced));
            for (Command& command : step.commands) commands_.push_back(std::move(command));
        }
    }

    const State& state() const {
        if (!state_) detail::fatal(kOwnedRuntimePoisoned);
        return *state_;
    }
    bool is_poisoned() const noexcept { return !state_; }

    std::vector<Output> take_outputs() { return std::exchange(outputs_, {}); }
    std::vector<Command> take_commands() { return std::exchange(commands_, {}); }

    const M& machine() const noexcept { return machine_; }
    const std::deque<Event>& queue() const noexcept { return queue_; }

private:
    static void append(std::vector<Output>& into, std::vector<Output>&& items) {
        if (into.empty()) {
            into = std::move(items);
            return;
        }
        for (Output& item : items) into.push_back(std::move(item));
    }

    M machine_;
    std::optional<State> state_;
    std::deque<Event> queue_;
    std::vector<Output> outputs_;
    std::vector<Command> commands_;
};

}  // namespace qel::state_machine_fx
