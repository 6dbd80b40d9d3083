#pragma once
// Creating a database and registering it as active. Only what the codebase manager needs is
// here: a dictionary database held in memory (the stand-in of fx/dbms/dict_database.hpp), named
// by a fresh random UID and kept in the registry of active databases until the process ends.
// Databases on disk, array databases and the rest of the options come with the memory-mapped
// databases, which replace this file.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "fx/dbms/dict_database.hpp"
#include "layout_types/any0.hpp"

namespace qel::fx::dbms {

enum class Persistence { InMemory, LocalDisk, Vault };

struct CreateDbOptions {
    layout_types::EntityType_ entity_type;  // DictDatabase or ArrayDatabase
    Persistence persistence = Persistence::InMemory;
    std::optional<std::string> path;
    std::optional<std::uint64_t> size;  // bytes to reserve
};

// The new database's handle (a DictDatabase_ for a dictionary database), or the failure text.
// Anything but an in-memory dictionary database panics "not yet implemented".
std::expected<layout_types::Any0_, std::string> create_db(const CreateDbOptions& options);

}  // namespace qel::fx::dbms
