#pragma once
// Runtimes that wire a machine to effect modules: commands go to the modules within the step,
// and what the modules finished comes back as machine events for the next step. These runtimes
// are never poisoned: the transition works on a copy of the state, so a failure leaves the old
// state and the queued event in place.
#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

#include "state_machine_fx/effect_module.hpp"
#include "state_machine_fx/state_machine.hpp"

namespace qel::state_machine_fx {

namespace detail {

// Transitions at most the events queued at the start; `route` takes each command in emission
// order. Events queued while this runs wait for the next step.
template <StateMachine M, class Route>
void run_transitions(const M& machine, typename M::State& state,
                     std::deque<typename M::Event>& queue,
                     std::vector<typename M::Output>& gathered, Route&& route) {
    using State = typename M::State;
    for (std::size_t budget = queue.size(); budget > 0 && !queue.empty(); --budget) {
        typename M::Event event = queue.front();
        Transition<M> step = transition(machine, std::move(event), State(state));
        auto produced = outputs<M>(machine.output_view(state), machine.output_view(step.state));
        queue.pop_front();
        state = std::move(step.state);
        for (auto& item : produced) gathered.push_back(std::move(item));
        for (auto& command : step.commands) route(std::move(command));
    }
}

template <class Events, class Adapt, class Event>
void adapt_into(Events&& events, Adapt&& adapt, std::deque<Event>& queue) {
    for (auto&& event : events) {
        if (auto adapted = adapt(std::move(event))) queue.push_back(std::move(*adapted));
    }
}

}  // namespace detail

// A machine with one effect module A behind the boundary B.
template <StateMachine M, EffectModule A, class B>
    requires Boundary1<B, M, A> && std::copy_constructible<typename M::State>
class Runtime1 {
public:
    using State = typename M::State;
    using Event = typename M::Event;
    using Output = typename M::Output;

    Runtime1(M machine, A module, B boundary)
        : machine_(std::move(machine)), state_(machine_.initial_state()),
          module_(std::move(module)), boundary_(std::move(boundary)) {}

    void submit(Event event) { queue_.push_back(std::move(event)); }
    // Goes ahead of every event already waiting (a cancellation, say).
    void submit_front(Event event) { queue_.push_front(std::move(event)); }

    // Transitions the events queued at the start, then steps the module once (also when nothing
    // was queued) and queues its adapted events for the next step.
    void step() {
        detail::run_transitions(machine_, state_, queue_, outputs_, [this](auto&& command) {
            module_.submit(boundary_.route(std::move(command)));
        });
        module_.step();
        detail::adapt_into(module_.take_events(),
                           [this](auto&& event) { return boundary_.adapt(std::move(event)); },
                           queue_);
    }

    // Nothing queued and nothing left in the module: another step would do nothing.
    bool is_idle() const { return queue_.empty() && !module_.has_work(); }

    const State& state() const noexcept { return state_; }
    const M& machine() const noexcept { return machine_; }
    A& module() noexcept { return module_; }
    const A& module() const noexcept { return module_; }
    B& boundary() noexcept { return boundary_; }
    const std::deque<Event>& queue() const noexcept { return queue_; }
    std::vector<Output> take_outputs() { return std::exchange(outputs_, {}); }

private:
    M machine_;
    State state_;
    A module_;
    B boundary_;
    std::deque<Event> queue_;
    std::vector<Output> outputs_;
};

// A machine with three effect modules A, B and C behind the boundary D.
template <StateMachine M, EffectModule A, EffectModule B, EffectModule C, class D>
    requires Boundary3<D, M, A, B, C> && std::copy_constructible<typename M::State>
class Runtime3 {
public:
    using State = typename M::State;
    using Event = typename M::Event;
    using Output = typename M::Output;

    Runtime3(M machine, A module_a, B module_b, C module_c, D boundary)
        : machine_(std::move(machine)), state_(machine_.initial_state()),
          module_a_(std::move(module_a)), module_b_(std::move(module_b)),
          module_c_(std::move(module_c)), boundary_(std::move(boundary)) {}

    void submit(Event event) { queue_.push_back(std::move(event)); }

    // Transitions the events queued at the start, then steps A, B and C once each, and only
    // then adapts their events (A's, B's, C's) into the queue for the next step.
    void step() {
        detail::run_transitions(machine_, state_, queue_, outputs_, [this](auto&& command) {
            dispatch(boundary_.route(std::move(command)));
        });
        module_a_.step();
        module_b_.step();
        module_c_.step();
        detail::adapt_into(module_a_.take_events(),
                           [this](auto&& event) { return boundary_.adapt_a(std::move(event)); },
                           queue_);
        detail::adapt_into(module_b_.take_events(),
                           [this](auto&& event) { return boundary_.adapt_b(std::move(event)); },
                           queue_);
        detail::adapt_into(module_c_.take_events(),
                           [this](auto&& event) { return boundary_.adapt_c(std::move(event)); },
                           queue_);
    }

    bool is_idle() const {
        return queue_.empty() && !module_a_.has_work() && !module_b_.has_work() &&
               !module_c_.has_work();
    }

    const State& state() const noexcept { return state_; }
    const M& machine() const noexcept { return machine_; }
    A& module_a() noexcept { return module_a_; }
    B& module_b() noexcept { return module_b_; }
    C& module_c() noexcept { return module_c_; }
    D& boundary() noexcept { return boundary_; }
    const std::deque<Event>& queue() const noexcept { return queue_; }
    std::vector<Output> take_outputs() { return std::exchange(outputs_, {}); }

private:
    void dispatch(Routed3<A, B, C>&& routed) {
        switch (routed.index()) {
            case 0: module_a_.submit(std::get<0>(std::move(routed))); return;
            case 1: module_b_.submit(std::get<1>(std::move(routed))); return;
            case 2: module_c_.submit(std::get<2>(std::move(routed))); return;
            default: detail::fatal("routed command holds no module command");
        }
    }

    M machine_;
    State state_;
    A module_a_;
    B module_b_;
    C module_c_;
    D boundary_;
    std::deque<Event> queue_;
    std::vector<Output> outputs_;
};

}  // namespace qel::state_machine_fx
