#pragma once

// The savepoint that keeps each command's work apart on PostgreSQL. The backend moves it when commands go one
// at a time and the pipeline when they go ahead, so both must speak of the same one.
namespace zeltorav::oracle::commandSavepoint {

inline constexpr const char* set = "SAVEPOINT zeltorav_command";
inline constexpr const char* release = "RELEASE SAVEPOINT zeltorav_command";
inline constexpr const char* returnTo = "ROLLBACK TO SAVEPOINT zeltorav_command";

}  // namespace zeltorav::oracle::commandSavepoint
