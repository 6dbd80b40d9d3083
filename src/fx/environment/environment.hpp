#pragma once
// FX.GetEnvVar, FX.GetEnvVars and FX.SetEnvVars: the process's environment variables. Every read
// and write here goes through one process-wide reader-writer lock, so that a walk of the whole
// environment never sees a variable half written. The environment belongs to the whole process:
// what is set is seen by every thread and by every child process started afterwards.
#include "layout_types/any0.hpp"

namespace qel::fx::environment {

layout_types::Any0_ get_env_var_handler(const layout_types::Entity_& entity);
// Variables whose name or value is not UTF-8 are left out.
layout_types::Any0_ get_env_vars_handler(const layout_types::Entity_& entity);
// Not atomic: a refused pair stops the walk, and the variables set before it stay set. A name
// that the system cannot hold (empty, or with "=" or NUL) or a value with NUL is refused with an
// error value instead of being passed on.
layout_types::Any0_ set_env_vars_handler(const layout_types::Entity_& entity);

}  // namespace qel::fx::environment
