#pragma once
// A method written in Python, as the dispatch store keeps it: its globals and its callable
// behind the method's own lock, which one call holds from start to end so that calls from
// several threads run one at a time. The lock is re-entrant for the thread that holds it (a
// method may call itself), and a thread that must wait for it waits with the interpreter lock
// released, so the holder can take the interpreter lock and finish.
#include <memory>

#include "fx/codebase_manager/method_dispatch_store.hpp"
#include "python/binding.hpp"

namespace qel::python {

// The interpreter lock is held. Takes new references to both objects.
std::shared_ptr<fx::codebase_manager::PythonMethodRecord> make_python_method(PyObject* globals, PyObject* callable);

}  // namespace qel::python
