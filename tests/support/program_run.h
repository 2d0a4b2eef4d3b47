// Another program run by a test, and a file read by one; no Qt, so that the
// virtual machine's guest programs, linked statically, take them too.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ProgramRun {
  int status = -1;  // the exit status; -1 when it did not end normally
  std::string out, err;
};

// A program started with its output and errors on pipes of their own;
// FinishProgram collects them and waits for its end.
struct StartedProgram {
  pid_t pid = -1;
  int out = -1, err = -1;
};

StartedProgram StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& directory = ".");
// What it said (at most 10 s of silence), and how it ended.
ProgramRun FinishProgram(const StartedProgram& started);
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory = ".");

// The first line of a file (of sysfs, say), without its newline; "" when it
// cannot be read.
std::string FirstLine(const std::string& path);

// What a run said, both streams, for a failure's message.
std::string Said(const ProgramRun& run);

// The row of a table that a command printed: the line that starts with
// check and a space; "" when there is none.
std::string TableRow(const std::string& out, const std::string& check);

bool EndsWith(const std::string& text, const std::string& end);
