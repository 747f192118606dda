#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zeltorav::oracle {

// The catalogue query that lists what psql's \d, \dt, \di, \dv, \df or \dn (with or without '+') lists,
// the names matching psql's pattern (* any text, ? one character, letters in lower case unless in double
// quotes, schema.name); none for another word.
std::optional<std::string> psqlListingQuery(std::string_view word, std::string_view pattern);

// Whether \d's argument names one relation rather than a pattern of many.
bool namesOneRelation(std::string_view pattern);

}  // namespace zeltorav::oracle
