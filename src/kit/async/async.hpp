#pragma once
// The concurrency kit: runtime, blocking bridge, tasks, channels, cancellation and named threads.
//
// Rules for code that suspends:
// - Values on a thread's shelf never cross a suspension point. After a co_await a coroutine may
//   go on on another thread, whose shelf is not the one a handle points into (and the first
//   thread may meanwhile have moved its frontier back). Carry encoded bytes across instead.
// - Spawn with kit::spawn (the current runtime) or on a runtime's executor, not on
//   `co_await this_coro::executor`: inside Runtime::block_on that executor is the caller's
//   private context, which ends with the call.
// - Objects that outlive one call (sockets, timers kept in a struct) are made on a runtime's
//   executor for the same reason.
// - GCC 12 destroys twice a temporary made by a lambda expression, an aggregate's braced
//   initialisation or a default argument inside a statement holding a co_await (a closure
//   holding a shared_ptr copy releases it once too often). Build such values into a named local
//   or a coroutine parameter first; names passed by copy or std::move are destroyed once.
#include "kit/async/cancellation.hpp"
#include "kit/async/channel.hpp"
#include "kit/async/named_thread.hpp"
#include "kit/async/oneshot.hpp"
#include "kit/async/runtime.hpp"
#include "kit/async/spawn.hpp"
#include "kit/async/task.hpp"
