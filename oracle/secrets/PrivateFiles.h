#pragma once

#include <filesystem>

namespace zeltorav::oracle {

// What the program keeps for the user (the logon history, its data folder) is for the user alone: folders
// that it makes are readable by their owner only (0700), and so are the files (0600), whatever the umask.

// Makes the folder and any missing folders above it, each 0700; folders that exist are left as they are.
// False when one cannot be made.
bool createPrivateFolder(const std::filesystem::path& folder);

// Makes the file's folder as createPrivateFolder does and the file itself, empty, if it is missing; a file
// that exists is made 0600 if others could read it. False when that cannot be done.
bool preparePrivateFile(const std::filesystem::path& file);

}  // namespace zeltorav::oracle
