// Small file-system reads that the port map, the device list and the
// holders' search share. None follows more than it says, none opens a device.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace win32 {

// The names in a folder, "." and ".." left out; none when it cannot be read.
std::vector<std::string> FolderNames(const std::string& folder);

// What a symbolic link holds, as written; empty when path is no link.
std::string LinkText(const std::string& path);

// The path with every link resolved (realpath); empty when it leads nowhere.
std::string CanonicalPath(const std::string& path);

// The path less its last component ("/a/b" -> "/a"); empty for "/a" or "a".
std::string ParentOf(const std::string& path);

// An account's name where the user database has one, else its uid.
std::string AccountName(uid_t uid);

}  // namespace win32
