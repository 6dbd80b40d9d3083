#pragma once
// The codebase database: a dictionary database that belongs to the codebase manager. Two effects
// hand it out:
// - "FX.GetCodebaseDB": the process's own database, held only in memory, created at first use
//   (one line on standard output announces it) and the same handle ever after;
// - "FX.ActivateCodebaseDB": the persistent database "codebase_db.qel" in the first vault
//   directory of the user configuration, activated or created (the vault directory too), or a
//   fresh in-memory database when the configuration names no usable vault (two warning lines
//   on standard error). It does all its work by running other effects, as a user would, and
//   leaves the process's own database alone.
#include "layout_types/any0.hpp"

namespace qel::fx::codebase_manager_interface {

layout_types::Any0_ get_codebase_db_handler(const layout_types::Entity_& entity);
layout_types::Any0_ activate_codebase_db_handler(const layout_types::Entity_& entity);

// The handle of the process's in-memory codebase database, created at the first call. A failed
// creation stops the call ("Failed to create codebase database: ...") and the next call tries
// again.
layout_types::DictDatabase_ codebase_db();

}  // namespace qel::fx::codebase_manager_interface
