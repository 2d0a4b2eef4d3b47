// The tests' environment is their own, not the desktop's they were started
// from: what a session, a compositor, an accessibility setting or the
// account's own configuration would change is taken away before main().
// Linked into every test program (test_support) and into own-environment,
// which starts the suites that are not C++ programs the same way.
#pragma once

#include <string>

// The private home made for this process (HOME), removed at its exit.
const std::string& OwnHome();
