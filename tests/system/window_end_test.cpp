// The program ends with a port held: by the operator closing the window, or
// by a request from outside (a kill, Ctrl-C, a logout). Either way the port
// is given back whole while another process (this test) keeps the terminal
// open: no lock file is left, TIOCEXCL is cleared, the next open succeeds,
// and the program's exit code is 0.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "tests/support/operator.h"
#include "tests/support/pty_port.h"
#include "ui/TestRS.h"

namespace {

struct EndRow {
  const char* what;
  int signal;  // 0: the operator closes the window
};

std::ostream& operator<<(std::ostream& out, const EndRow& row) { return out << row.what; }

// What the program in the child does once its window is up.
int report_fd = -1;
int go_fd = -1;  // the operator closes the window once the test has seen the port held
bool close_as_operator = false;

void WhenQtStarts() {
  QTimer::singleShot(0, [] {
    as_operator::ShowForm(TestRS232);
    as_operator::PickComboItem(TestRS232->Conf_com, 0);  // "OK" waits for a port chosen
    as_operator::Click(TestRS232->OK_init);
    const char held = TestRS232->State.line.Port_com() != nullptr ? 'y' : 'n';
    if (write(report_fd, &held, 1) != 1) std::_Exit(20);
    if (!close_as_operator) return;
    char go = 0;
    if (read(go_fd, &go, 1) != 1) std::_Exit(21);
    WidgetOf(TestRS232)->close();
  });
}

// The program, as main() runs it, in a child of this test; gives its pid
// once it holds COM1, or -1. With close_window, the operator closes the
// window once a byte comes through go_writer.
pid_t StartProgramHoldingCom1(bool close_window, int& go_writer) {
  int report[2];
  int go[2];
  if (pipe(report) != 0 || pipe(go) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    close(go[1]);
    alarm(60);  // never outlives a test that gave up on it
    report_fd = report[1];
    go_fd = go[0];
    close_as_operator = close_window;
    qAddPreRoutine(WhenQtStarts);
    SetMessageSink([](const AnsiString& m) { std::fprintf(stderr, "%s\n", m.ToUtf8().c_str()); });
    static char empty[] = "";
    std::exit(WinMain(nullptr, nullptr, empty, SW_SHOWNORMAL));
  }
  close(report[1]);
  close(go[0]);
  go_writer = go[1];
  char held = 0;
  const bool holds = read(report[0], &held, 1) == 1 && held == 'y';
  close(report[0]);
  if (holds) return child;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return -1;
}

class ProgramEnd : public ::testing::TestWithParam<EndRow> {};

TEST_P(ProgramEnd, GivesThePortBackWholeAndEndsWithZero) {
  PortMap ports;
  PtyPort com1(ports, 1);
  const std::string lock = "/run/lock/LCK.." + com1.Device().substr(5).replace(3, 1, "_");

  int go = -1;
  const pid_t program = StartProgramHoldingCom1(GetParam().signal == 0, go);
  ASSERT_GT(program, 0) << "the program did not open COM1";
  int exclusive = 0;
  ASSERT_EQ(ioctl(com1.SlaveFd(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1) << "the program does not hold the port exclusively";
  if (GetParam().signal != 0) {
    EXPECT_EQ(kill(program, GetParam().signal), 0);
  } else {
    EXPECT_EQ(write(go, "c", 1), 1);
  }
  close(go);

  int status = 0;
  ASSERT_EQ(waitpid(program, &status, 0), program);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  struct stat ignored {};
  EXPECT_NE(lstat(lock.c_str(), &ignored), 0) << lock << " is left behind";
  ASSERT_EQ(ioctl(com1.SlaveFd(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0) << "TIOCEXCL outlived the program";
  HANDLE next = CreateFileA("COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(next, INVALID_HANDLE_VALUE) << "the next open fails: " << GetLastError();
  if (next != INVALID_HANDLE_VALUE) CloseHandle(next);
}

INSTANTIATE_TEST_SUITE_P(Ends, ProgramEnd,
                         ::testing::Values(EndRow{"WindowClosed", 0}, EndRow{"Sigterm", SIGTERM},
                                           EndRow{"Sigint", SIGINT}, EndRow{"Sighup", SIGHUP}),
                         [](const ::testing::TestParamInfo<EndRow>& info) { return std::string(info.param.what); });

}  // namespace
