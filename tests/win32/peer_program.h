// Another serial program (picocom, minicom) run in the background on a
// terminal of its own, as an operator would run it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class PeerProgram {
 public:
  // Starts argv[0] from PATH in a new session on a new pseudo-terminal.
  explicit PeerProgram(const std::vector<std::string>& argv);
  // Ends the program if it still runs.
  ~PeerProgram();
  PeerProgram(const PeerProgram&) = delete;
  PeerProgram& operator=(const PeerProgram&) = delete;

  static bool Installed(const std::string& program);

  pid_t Pid() const { return pid_; }
  // Reads the program's screen until it shows text; false when the time is
  // up or the program ended first.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds within);
  // The exit status once the program has ended within the time, none if it
  // still runs.
  std::optional<int> WaitForExit(std::chrono::milliseconds within);
  const std::string& Output() const { return output_; }

 private:
  void Drain(int timeout_ms);

  pid_t pid_ = -1;
  int terminal_ = -1;  // master side of the program's terminal
  std::string output_;
  std::optional<int> status_;
};
