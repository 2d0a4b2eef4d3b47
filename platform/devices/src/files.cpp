/*
 * Wraps directory, link and user-database calls so that a failure comes back as an empty result,
 * or as the uid in digits.
 */
#include "files.h"

#include <dirent.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace win32 {
namespace {

struct CloseFolder {
  // unique_ptr skips its deleter for null, so a failed opendir never reaches closedir.
  void operator()(DIR* listing) const { closedir(listing); }
};

}  // namespace

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, CloseFolder> listing(opendir(folder.c_str()));
  if (!listing) return names;
  while (const dirent* entry = readdir(listing.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  return names;
}

std::string LinkText(const std::string& path) {
  char text[PATH_MAX];
  // readlink writes no terminating NUL; only the returned length bounds the text.
  const ssize_t length = readlink(path.c_str(), text, sizeof text);
  return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
}

std::string CanonicalPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // A trailing slash counts: "/a/b/" gives "/a/b".
  return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

std::string AccountName(uid_t uid) {
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  // An unknown uid also returns 0, with found left null; pw_name points into buffer, so it is
  // copied out here.
  if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) return found->pw_name;
  return std::to_string(uid);
}

}  // namespace win32
