/*
 * Runs another program with its output and errors caught on two pipes, and picks lines out of
 * text. StartProgram forks and returns the read ends; FinishProgram drains both until they close,
 * closes its descriptors and reaps the child, so each started program is finished once.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

StartedProgram StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& directory) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    // A failure before the program runs shows only as its exit status: 126 for the directory, 127
    // for execv.
    if (chdir(directory.c_str()) != 0) _exit(126);
    dup2(out[1], 1);
    dup2(err[1], 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // With a write end still open here, the reads would never see the end of the output.
  close(out[1]);
  close(err[1]);
  return {child, out[0], err[0]};
}

ProgramRun FinishProgram(const StartedProgram& started) {
  ProgramRun run;
  // Both pipes are watched together: draining one first could leave the child blocked on the
  // other, full one.
  pollfd fds[2] = {{started.out, POLLIN, 0}, {started.err, POLLIN, 0}};
  std::string* texts[2] = {&run.out, &run.err};
  for (int open = 2; open > 0;) {  // until both ends are closed
    if (poll(fds, 2, 10000) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<size_t>(got));
      } else {
        close(fds[i].fd);
        // poll skips a negative descriptor, so the other stream goes on alone.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  int status = 0;
  waitpid(started.pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory) {
  return FinishProgram(StartProgram(program, arguments, directory));
}

std::string FirstLine(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

std::string Said(const ProgramRun& run) { return "out:\n" + run.out + "\nerr:\n" + run.err; }

std::string TableRow(const std::string& out, const std::string& check) {
  const std::size_t at = out.find("\n" + check + " ");
  if (at == std::string::npos) return {};
  // With "a\nDTR ok\nb" and "DTR", at is 1 and the length 8 - 1 - 1 = 6: "DTR ok". A last row
  // without a newline runs to the end.
  return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
