#pragma once
// A pure state machine: one event and the current state in, the next state and the commands of
// the transition out, with a revisioned view inside the state whose changes become outputs.
//
// A machine type M supplies:
//   types   State, Event (copyable), Command, Output, View
//   State   initial_state() const
//   State   transition_push(Event, State, CommandPush<Command>) const
//               every command goes to the push callback, in emission order
//   const Revisioned<View>& output_view(const State&) const   (may be static)
// and may supply:
//   static constexpr bool compare_view_items
//               whether two views with the same revision are also compared item by item;
//               defaults to whether View has ==
//   static std::vector<Output> view_outputs(const View&)
//               required unless View is std::vector<Output> or std::optional<Output>
// The framework supplies `transition` and `outputs` on top of these.
#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "kit/panic.hpp"
#include "state_machine_fx/revisioned.hpp"
#include "state_machine_fx/small_vector.hpp"

namespace qel::state_machine_fx {

// The commands of one transition: two fit without touching the heap.
template <class C>
using CommandList = SmallVector<C, 2>;

// A non-owning callback that takes one command; it never allocates, so a transition's only
// allocation is a command list longer than two.
template <class C>
class CommandPush {
public:
    template <class F>
        requires(!std::same_as<std::remove_cvref_t<F>, CommandPush> && std::invocable<F&, C &&>)
    CommandPush(F& sink) noexcept  // NOLINT: implicit by design
        : sink_(std::addressof(sink)),
          call_([](void* s, C&& command) { (*static_cast<F*>(s))(std::move(command)); }) {}

    void operator()(C command) const { call_(sink_, std::move(command)); }

private:
    void* sink_;
    void (*call_)(void*, C&&);
};

template <class M>
concept StateMachine =
    requires(const M& machine, typename M::State state, typename M::Event event,
             CommandPush<typename M::Command> push) {
        typename M::Output;
        typename M::View;
        { machine.initial_state() } -> std::same_as<typename M::State>;
        {
            machine.transition_push(std::move(event), std::move(state), push)
        } -> std::same_as<typename M::State>;
        {
            machine.output_view(std::as_const(state))
        } -> std::same_as<const Revisioned<typename M::View>&>;
    } && std::copy_constructible<typename M::Event> && std::move_constructible<typename M::State>;

namespace detail {

// A fatal internal error of the framework: a panic with the given text.
[[noreturn]] inline void fatal(std::string_view message) { throw qel::Panic(std::string(message)); }

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class M>
constexpr bool compares_view_items() {
    if constexpr (requires { M::compare_view_items; }) {
        static_assert(!M::compare_view_items || std::equality_comparable<typename M::View>,
                      "a machine that compares view items needs == on its view");
        return M::compare_view_items;
    } else {
        return std::equality_comparable<typename M::View>;
    }
}

}  // namespace detail

// Two views are equal when their revisions are, and, for machines that compare items, their
// items are too.
template <StateMachine M>
bool views_equal(const Revisioned<typename M::View>& a, const Revisioned<typename M::View>& b) {
    if (a.revision() != b.revision()) return false;
    if constexpr (detail::compares_view_items<M>()) return a.value() == b.value();
    return true;
}

// The outputs a view stands for.
template <StateMachine M>
std::vector<typename M::Output> view_outputs(const typename M::View& view) {
    using Output = typename M::Output;
    using View = typename M::View;
    if constexpr (requires { { M::view_outputs(view) } -> std::same_as<std::vector<Output>>; }) {
        return M::view_outputs(view);
    } else if constexpr (std::same_as<View, std::vector<Output>>) {
        return view;
    } else if constexpr (std::same_as<View, std::optional<Output>>) {
        std::vector<Output> out;
        if (view) out.push_back(*view);
        return out;
    } else {
        static_assert(sizeof(View) == 0,
                      "a view that is neither a list nor an optional of outputs needs "
                      "M::view_outputs");
    }
}

// What a transition published: nothing when the views before and after are equal, otherwise the
// outputs of the view after.
template <StateMachine M>
std::vector<typename M::Output> outputs(const Revisioned<typename M::View>& before,
                                        const Revisioned<typename M::View>& after) {
    if (views_equal<M>(before, after)) return {};
    return view_outputs<M>(after.value());
}

template <StateMachine M>
struct Transition {
    CommandList<typename M::Command> commands;
    typename M::State state;
};

// Runs one transition, gathering its commands in emission order.
template <StateMachine M>
Transition<M> transition(const M& machine, typename M::Event event, typename M::State state) {
    using Command = typename M::Command;
    CommandList<Command> commands;
    auto append = [&commands](Command&& command) { commands.push_back(std::move(command)); };
    typename M::State next =
        machine.transition_push(std::move(event), std::move(state), CommandPush<Command>(append));
    return Transition<M>{std::move(commands), std::move(next)};
}

}  // namespace qel::state_machine_fx
