// A request to end from outside (a kill, Ctrl-C, a logout) closes the main
// window as the operator would: Run returns as after a close, and the
// signal's own action is back afterwards.
#include <signal.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "tests/vcl/test_form.h"
#include "vcl/testing.h"

namespace {

class TerminationRequest : public ::testing::TestWithParam<int> {};

TEST_P(TerminationRequest, ClosesTheMainWindowAndRunReturns) {
  Application->Initialize();
  TTestForm* main = nullptr;
  Application->CreateForm(&main);
  bool shown = false;
  QTimer::singleShot(0, [&] {
    shown = main->Visible();
    raise(GetParam());
  });
  Application->Run();  // a signal left to its own action would end the test here
  EXPECT_TRUE(shown);
  EXPECT_EQ(Application->ComponentCount(), 0) << "the forms are destroyed as after a close";

  struct sigaction now {};
  ASSERT_EQ(sigaction(GetParam(), nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "the signal's action is not given back";
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationRequest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// The request reaches the loop also while a message box waits for the
// operator: the box goes with the window.
TEST(TerminationRequestDuringAMessage, EndsTheMessageAndTheWindow) {
  Application->Initialize();
  SetMessageSink(nullptr);
  TTestForm* main = nullptr;
  Application->CreateForm(&main);
  bool returned = false;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [] { raise(SIGTERM); });
    Application->ShowMessage("Réception interrompue");
    returned = true;
  });
  Application->Run();
  EXPECT_TRUE(returned);
  EXPECT_EQ(Application->MainForm(), nullptr);
}

}  // namespace
