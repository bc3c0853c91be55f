#pragma once
// The service's schema: numbered migrations, one text for every database. Two
// tokens stand for what differs: "{id}" (an integer key the database numbers
// itself) and "{id:N}" (the same, numbered from N).

#include <string>
#include <vector>

#include "Store/ISqlSession.h"

namespace op {

struct Migration {
    int version;
    const char* sql;
};

const std::vector<Migration>& Migrations();

// The migration text with the tokens replaced for the database.
std::string ForDialect(const std::string& sql, SqlDialect dialect);

}  // namespace op
