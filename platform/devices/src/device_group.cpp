// FindDeviceGroup: whether the account, or only this session, is in the
// group that owns a device.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "devices/devices.h"
#include "win32/win32.h"

namespace win32 {
namespace {

// The group database (NSS, not only /etc/group): the account's primary
// group, or a member list that names it.
bool AccountInGroup(gid_t group) {
  const passwd* account = getpwuid(geteuid());
  if (account == nullptr) return false;
  if (account->pw_gid == group) return true;
  const struct group* entry = getgrgid(group);
  if (entry == nullptr || entry->gr_mem == nullptr) return false;
  for (char** member = entry->gr_mem; *member != nullptr; ++member)
    if (std::strcmp(*member, account->pw_name) == 0) return true;
  return false;
}

// The groups this process runs with, fixed at login: joining a group later
// changes the database, not them.
bool SessionInGroup(gid_t group) {
  if (getegid() == group) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = getgroups(count, groups.data());
  for (int i = 0; i < got; ++i)
    if (groups[static_cast<size_t>(i)] == group) return true;
  return false;
}

}  // namespace

DeviceGroupInfo FindDeviceGroup(const std::string& device) {
  DeviceGroupInfo info;
  struct stat status {};
  if (stat(device.c_str(), &status) != 0) return info;
  const struct group* entry = getgrgid(status.st_gid);
  info.group = entry != nullptr ? entry->gr_name : std::to_string(status.st_gid);
  info.group_may_use = (status.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
  info.account_member = AccountInGroup(status.st_gid);
  info.session_member = SessionInGroup(status.st_gid);
  return info;
}

}  // namespace win32
