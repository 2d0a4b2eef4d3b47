// What every command of TestRS232 says of itself: its version and its
// licence, the same words for each (--version, and the end of --help).
#pragma once

#include <string>

// The licence, in a sentence.
extern const char kLicenceNotice[];

// "testrs232-ports (TestRS232) 1.0.0", the copyright and the licence, as
// --version prints them.
std::string VersionText(const std::string& program);
