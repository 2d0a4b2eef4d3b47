// Folders and files of the owner's alone: what the port map and its
// records hold (where adapters lead, their serial numbers) is nobody
// else's to read, and a lock there nobody else's to take.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "devices/devices.h"

namespace win32 {

// Like mkdir -p, each folder made 0700; the last one, made or found,
// tightened as TightenPrivate does. 0 or an errno.
int MakePrivateFolders(const std::string& folder);

// A folder or file of ours found open to others is closed to them (0700 or
// 0600, less what its owner lacks); another owner's is left as it is.
void TightenPrivate(const std::string& path);
void TightenPrivate(int fd);

// What is not this account's own in home (<config>/<program>) and in the
// folders of ours inside it, moved to home/set-aside: a folder of ours,
// made 0700, that is never looked into again. The caller tightens the
// folders first, so that nothing more can come.
std::vector<SetAsideEntry> SetAsideOthers(const std::string& home);

// Whether what path names (not followed) is this account's own.
bool OwnEntry(const std::string& path);

// Whether an entry (status, from lstat) of the folder at path's parent was
// put there by an account that is neither ours nor the folder's owner: in
// a folder of ours, anything of another account's.
bool ForeignEntry(const std::string& path, const struct stat& status);

}  // namespace win32
