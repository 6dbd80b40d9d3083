#pragma once
// Effect modules and the boundaries that wire them to a machine.
//
// An effect module A supplies the types Command and Event and:
//   void submit(Command)   queue or start one command; results come back later as events
//   void step()            one pass of work: start what is queued, collect what finished
//                          (without blocking) into the outbox
//   bool has_work() const  queued commands or work in flight remain
//   take_events()          moves the outbox out, oldest first (any range of Event)
//
// A boundary may keep state of its own (correlation counters, maps), so the runtimes call it
// through a mutable reference.
#include <concepts>
#include <cstddef>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <variant>

#include "state_machine_fx/state_machine.hpp"

namespace qel::state_machine_fx {

template <class A>
concept EffectModule = requires(A& module, const A& const_module, typename A::Command command) {
    typename A::Event;
    module.submit(std::move(command));
    module.step();
    { const_module.has_work() } -> std::convertible_to<bool>;
    { module.take_events() } -> std::ranges::input_range;
} && std::convertible_to<std::ranges::range_reference_t<decltype(std::declval<A&>().take_events())>,
                         typename A::Event>;

// One machine command becomes exactly one module command; a module event becomes a machine event
// or nothing (dropped without trace).
template <class B, class M, class A>
concept Boundary1 = StateMachine<M> && EffectModule<A> &&
                    requires(B& boundary, typename M::Command command, typename A::Event event) {
                        { boundary.route(std::move(command)) } -> std::convertible_to<typename A::Command>;
                        {
                            boundary.adapt(std::move(event))
                        } -> std::same_as<std::optional<typename M::Event>>;
                    };

// A command for exactly one of three modules, told apart by index (0 = A, 1 = B, 2 = C), so
// two modules may share a command type.
template <class A, class B, class C>
using Routed3 = std::variant<typename A::Command, typename B::Command, typename C::Command>;

template <class D, class M, class A, class B, class C>
concept Boundary3 =
    StateMachine<M> && EffectModule<A> && EffectModule<B> && EffectModule<C> &&
    requires(D& boundary, typename M::Command command, typename A::Event a, typename B::Event b,
             typename C::Event c) {
        { boundary.route(std::move(command)) } -> std::same_as<Routed3<A, B, C>>;
        { boundary.adapt_a(std::move(a)) } -> std::same_as<std::optional<typename M::Event>>;
        { boundary.adapt_b(std::move(b)) } -> std::same_as<std::optional<typename M::Event>>;
        { boundary.adapt_c(std::move(c)) } -> std::same_as<std::optional<typename M::Event>>;
    };

}  // namespace qel::state_machine_fx
