#pragma once
// The state-machine framework: machines, effect modules, boundaries and the runtimes that drive
// them, all on the owner's thread, with no locks and no threads of its own.
#include "state_machine_fx/effect_module.hpp"
#include "state_machine_fx/owned_runtime.hpp"
#include "state_machine_fx/revisioned.hpp"
#include "state_machine_fx/runtime.hpp"
#include "state_machine_fx/small_vector.hpp"
#include "state_machine_fx/state_machine.hpp"
