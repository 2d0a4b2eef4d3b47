// The real window, built from its description, with the line state of a
// fresh start, COM ports mapped to pseudo-terminals at the test's will, and
// the operator's messages caught.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "line/line_settings.h"
#include "line/line_session.h"
#include "tests/support/devices_present.h"
#include "tests/support/operator.h"
#include "tests/support/pty_port.h"
#include "tests/support/sysfs_tree.h"
#include "ui/TestRS.h"

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Application->Initialize(); }

  void SetUp() override {
    // No port reaches a real device (here /dev/ttyS0 may be a console)
    // unless a test puts a pseudo-terminal there.
    for (unsigned n = 1; n <= 4; ++n) ports.Map(n, ports.Directory() + "/no-device-COM" + std::to_string(n));
    BeforeTheWindow();

    form = std::make_unique<TTestRS232>(nullptr);
    form->LoadDescription(TTestRS232::Published());
    as_operator::ShowForm(form.get());
  }

  void TearDown() override { form.reset(); }

  // What the machine holds when the window starts (the map, the devices).
  virtual void BeforeTheWindow() {}

  // The operator's way to a held port: a settings choice, then "OK".
  void OpenWithSpeed(int speed_index = 0) {
    as_operator::ClickRadioItem(form->Conf_vitesse, speed_index);
    as_operator::Click(form->OK_init);
  }

  static std::string Text(const TEdit* edit) { return as_operator::EditText(edit); }

  void ExpectInitialised(bool done) {
    EXPECT_EQ(form->Init_faite->State(), done ? cbChecked : cbUnchecked);
    EXPECT_EQ(form->Recepteur->Enabled(), done);
    EXPECT_EQ(form->Emetteur->Enabled(), done);
    EXPECT_TRUE(form->OK_init->Enabled());
  }

  // "OK" refused: no port held, nothing to exchange with, and the one
  // message the operator is shown.
  std::string OpenRefused() {
    OpenWithSpeed(0);
    EXPECT_EQ(form->State.line.Port_com(), nullptr);
    ExpectInitialised(false);
    EXPECT_EQ(messages.Messages().size(), 1u);
    return messages.Messages().size() == 1 ? messages.Messages()[0] : std::string("(no single message)");
  }

  PortMap ports;
  MessageCatcher messages;
  std::unique_ptr<TTestRS232> form;
};

// The window on a sysfs-shaped tree of the test's own as the devices
// present: the adapters a test needs, which this machine lacks.
class WindowOnDevicesTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseDeviceRootsForTests(tree.Roots());
  }
  void TearDown() override {
    UseDeviceRootsForTests({});
    WindowTest::TearDown();
  }
  SysfsTree tree;
};

// The window with COM1 on a pseudo-terminal, opened as the operator would.
class OpenPortTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    com1 = std::make_unique<PtyPort>(ports, 1);
    OpenWithSpeed(0);
    ASSERT_NE(form->State.line.Port_com(), nullptr);
  }
  std::unique_ptr<PtyPort> com1;
};
