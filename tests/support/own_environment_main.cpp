// own-environment COMMAND [ARGUMENT...]: runs the command in the tests'
// own environment (own_environment.cpp, before main), then removes the
// private home it was given. Gives the command's exit status.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "own-environment COMMAND [ARGUMENT...]\n");
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) return 126;
  if (child == 0) {
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
  }
  // An end asked of us (ctest's time-out, Ctrl-C) is the command's.
  static pid_t command = child;
  for (const int request : {SIGTERM, SIGINT, SIGHUP}) signal(request, [](int number) { kill(command, number); });
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
