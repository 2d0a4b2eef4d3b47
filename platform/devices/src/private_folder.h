// Folders and files of the owner's alone: what the port map and its
// records hold (where adapters lead, their serial numbers) is nobody
// else's to read, and a lock there nobody else's to take.
#pragma once

#include <string>

namespace win32 {

// Like mkdir -p, each folder made 0700; the last one, made or found,
// tightened as TightenPrivate does. 0 or an errno.
int MakePrivateFolders(const std::string& folder);

// A folder or file of ours found open to others is closed to them (0700 or
// 0600, less what its owner lacks); another owner's is left as it is.
void TightenPrivate(const std::string& path);
void TightenPrivate(int fd);

}  // namespace win32
