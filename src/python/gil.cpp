#include "python/gil.hpp"

namespace qel::python::gil {
namespace {
thread_local int t_holds = 0;
}

int hold_count() noexcept { return t_holds; }

Held::Held() noexcept { ++t_holds; }
Held::~Held() { --t_holds; }

Acquire::Acquire() noexcept : state_(PyGILState_Ensure()) { ++t_holds; }
Acquire::~Acquire() {
    --t_holds;
    PyGILState_Release(state_);
}

Release::Release() noexcept : saved_(PyEval_SaveThread()), count_(t_holds) { t_holds = 0; }
Release::~Release() {
    PyEval_RestoreThread(saved_);
    t_holds = count_;
}

}  // namespace qel::python::gil
