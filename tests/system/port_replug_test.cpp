// A replug in the middle of a session: COM1 leads to the adapter's lasting
// name (here a by-id-like link of the test's own), whose far end is hung up
// and replaced by a new pseudo-terminal pair behind the same name; at the
// end, the whole way with a port given by itself on a sysfs-shaped tree. The next "RECEPTEUR" or
// "EMETTEUR" reopens the port with the last "OK"'s settings; anything else
// behind the port is not reopened.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "port_map/ports_found.h"
#include "tests/support/devices_present.h"
#include "tests/support/sysfs_tree.h"
#include "tests/system/window_fixture.h"

namespace {

using namespace std::chrono_literals;

class ReplugTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    by_id = ports.Directory() + "/usb-Essai_Adaptateur_A1-if00-port0";
    first = std::make_unique<PtyPort>(ports, 1);
    Repoint(by_id, first->Device());
    ports.Map(1, by_id);
    as_operator::ClickRadioItem(form->Conf_vitesse, 3);  // 1200, which a fresh pseudo-terminal is not
    as_operator::Click(form->OK_init);
    ASSERT_NE(form->State.line.Port_com(), nullptr);
    opened = form->State.line.Port_com();
  }

  static void Repoint(const std::string& link, const std::string& target) {
    unlink(link.c_str());
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;
  }

  // The same adapter back: a new far end behind the same lasting name.
  PtyPort& Replug() {
    first->HangUp();
    second = std::make_unique<PtyPort>(ports, 4);
    ports.Map(4, ports.Directory() + "/no-device-COM4");
    Repoint(by_id, second->Device());
    return *second;
  }

  std::string OpenedDevice() const {
    char device[4096] = {};
    GetFinalPathNameByHandleA(form->State.line.Port_com(), device, sizeof device, 0);
    return device;
  }

  std::string by_id;
  std::unique_ptr<PtyPort> first, second;
  HANDLE opened = nullptr;
};

TEST_F(ReplugTest, ReceptionReopensTheSameAdapterAndLosesNothingThatCame) {
  PtyPort& back = Replug();
  back.Send("revenu\r");  // before the click: it waits in the new device
  as_operator::Click(form->Recepteur);

  EXPECT_EQ(messages.Messages(), std::vector<std::string>{});
  EXPECT_NE(form->State.line.Port_com(), opened);
  EXPECT_EQ(OpenedDevice(), back.Device());
  EXPECT_EQ(Text(form->Chaine_recue), "revenu\r");
  EXPECT_EQ(Text(form->Nbre_car_lus), "7");
  ExpectInitialised(true);
  const termios settings = back.FarEndSettings();
  EXPECT_EQ(cfgetospeed(&settings), B1200) << "the last OK's settings";
}

TEST_F(ReplugTest, EmissionReopensTheSameAdapterAndSendsOnce) {
  as_operator::Click(form->Emetteur);
  as_operator::ClearEdit(form->Chaine_a_emettre);
  as_operator::TypeIntoEdit(form->Chaine_a_emettre, "encore");
  first->Receive(100, 100ms);
  PtyPort& back = Replug();
  as_operator::Click(form->Emetteur);

  EXPECT_EQ(messages.Messages(), std::vector<std::string>{});
  EXPECT_EQ(back.Receive(100, 300ms), "encore\r");
  EXPECT_EQ(OpenedDevice(), back.Device());
  ExpectInitialised(true);
  // The live port is not reopened again: the next send goes on it.
  const HANDLE reopened = form->State.line.Port_com();
  as_operator::Click(form->OK_emet_trame);
  EXPECT_EQ(back.Receive(100, 300ms), "encore\r");
  EXPECT_EQ(form->State.line.Port_com(), reopened);
}

// What may be behind the port after the far end went: nothing, another
// device under another name, a same name that cannot be opened as a port.
struct NotTheSameAdapter {
  const char* name;
  enum What { kNothing, kAnotherName, kNotAPort } what;
};

void PrintTo(const NotTheSameAdapter& row, std::ostream* out) { *out << row.name; }

class NotReopenedTest : public ReplugTest, public ::testing::WithParamInterface<NotTheSameAdapter> {};

TEST_P(NotReopenedTest, BothExchangesSayTheDeviceIsGoneAndTheIndicatorGoesOff) {
  first->HangUp();
  PtyPort other(ports, 4);
  ports.Map(4, ports.Directory() + "/no-device-COM4");
  switch (GetParam().what) {
    case NotTheSameAdapter::kNothing: Repoint(by_id, ports.Directory() + "/unplugged"); break;
    case NotTheSameAdapter::kAnotherName: ports.Map(1, other.Device()); break;
    case NotTheSameAdapter::kNotAPort: {
      const std::string file = ports.Directory() + "/a-file";
      std::ofstream(file) << "x";
      Repoint(by_id, file);
      break;
    }
  }

  as_operator::Click(form->Recepteur);
  as_operator::Click(form->Emetteur);

  ASSERT_EQ(messages.Messages().size(), 2u);
  EXPECT_EQ(messages.Messages()[0].rfind("Réception interrompue : COM1 (" + first->Device() + ") ne répond plus", 0),
            0u)
      << messages.Messages()[0];
  EXPECT_EQ(messages.Messages()[1].rfind("Envoi impossible : COM1 (" + first->Device() + ") ne répond plus", 0), 0u)
      << messages.Messages()[1];
  EXPECT_EQ(form->Init_faite->State(), cbUnchecked);
  EXPECT_EQ(form->State.line.Port_com(), opened) << "the dead handle is kept for a later try";
  EXPECT_EQ(other.Receive(100, 100ms), "") << "nothing went to another device";
}

INSTANTIATE_TEST_SUITE_P(Behind, NotReopenedTest,
                         ::testing::Values(NotTheSameAdapter{"Nothing", NotTheSameAdapter::kNothing},
                                           NotTheSameAdapter{"AnotherName", NotTheSameAdapter::kAnotherName},
                                           NotTheSameAdapter{"NotAPort", NotTheSameAdapter::kNotAPort}),
                         [](const auto& info) { return std::string(info.param.name); });

// Clicked while unplugged, then plugged back: the next click reopens.
TEST_F(ReplugTest, AClickOnceTheAdapterIsBackReopensAfterOneThatFailed) {
  first->HangUp();
  as_operator::Click(form->Recepteur);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(form->Init_faite->State(), cbUnchecked);

  second = std::make_unique<PtyPort>(ports, 4);
  ports.Map(4, ports.Directory() + "/no-device-COM4");
  Repoint(by_id, second->Device());
  second->Send("ici\r");
  as_operator::Click(form->Recepteur);
  EXPECT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(Text(form->Chaine_recue), "ici\r");
  ExpectInitialised(true);
}

// The whole way: an adapter that took COM2 by itself at the window's start
// (our link to its by-id name), pulled out and plugged back under the next
// kernel name; its node in the tree's /dev leads to a pseudo-terminal.
class GivenPortReplugTest : public WindowTest {
 protected:
  static constexpr const char* kById = "usb-FTDI_FT232R_USB_UART_A1-if00-port0";
  static constexpr const char* kSocket = "pci-0000:00:14.0-usb-0:1:1.0-port0";

  void BeforeTheWindow() override {
    tree.AddUart("ttyS0", "4", "1843200", false);  // COM1 has its UART: COM2 is the first free port
    ports.Unmap(2);
    first = Plug("ttyUSB0");
    UseDeviceRootsForTests(tree.Roots());
  }
  void TearDown() override {
    UseDeviceRootsForTests({});
    WindowTest::TearDown();
  }

  std::unique_ptr<PtyPort> Plug(const std::string& name, const std::string& serial = "A1") {
    auto far = std::make_unique<PtyPort>(ports, 4);
    ports.Unmap(4);
    tree.AddUsbAdapter({name, "ftdi_sio", "0403", "6001", "FTDI", "FT232R USB UART", serial});
    if (serial == "A1") tree.AddByIdLink(kById, name);
    tree.AddByPathLink(kSocket, name);
    const std::string node = tree.Roots().dev + "/" + name;  // the tree's stand-in, made a real terminal
    unlink(node.c_str());
    EXPECT_EQ(symlink(far->Device().c_str(), node.c_str()), 0) << node;
    return far;
  }

  SysfsTree tree;
  std::unique_ptr<PtyPort> first, second;
};

TEST_F(GivenPortReplugTest, TheNextExchangeReopensThePortOnTheNewNode) {
  as_operator::PickComboItem(form->Conf_com, 1);
  as_operator::Click(form->OK_init);
  ASSERT_NE(form->State.line.Port_com(), nullptr) << (messages.Messages().empty() ? "" : messages.Messages()[0]);
  EXPECT_EQ(win32::DescribePortMapEntry(2).link, tree.Roots().dev + "/serial/by-id/" + kById) << "not given by itself";

  first->HangUp();
  tree.Remove("ttyUSB0");
  second = Plug("ttyUSB1");
  second->Send("de retour\r");
  as_operator::Click(form->Recepteur);

  EXPECT_EQ(messages.Messages(), std::vector<std::string>{});
  EXPECT_EQ(Text(form->Chaine_recue), "de retour\r");
  ExpectInitialised(true);
  char opened[4096] = {};
  GetFinalPathNameByHandleA(form->State.line.Port_com(), opened, sizeof opened, 0);
  EXPECT_EQ(std::string(opened), second->Device());
}

// The port mapped by hand to a socket: another adapter plugged into it is
// not the one set up, and gets nothing.
TEST_F(GivenPortReplugTest, AnotherAdapterInTheSameSocketIsNotReopened) {
  ports.Map(2, tree.Roots().dev + "/serial/by-path/" + kSocket);
  as_operator::PickComboItem(form->Conf_com, 1);
  as_operator::Click(form->OK_init);
  ASSERT_NE(form->State.line.Port_com(), nullptr) << (messages.Messages().empty() ? "" : messages.Messages()[0]);

  first->HangUp();
  tree.Remove("ttyUSB0");
  second = Plug("ttyUSB1", "OTHER01");
  as_operator::Click(form->Recepteur);
  as_operator::Click(form->Emetteur);

  ASSERT_EQ(messages.Messages().size(), 2u);
  EXPECT_NE(messages.Messages()[0].find("ne répond plus"), std::string::npos) << messages.Messages()[0];
  EXPECT_NE(messages.Messages()[1].find("ne répond plus"), std::string::npos) << messages.Messages()[1];
  EXPECT_EQ(form->Init_faite->State(), cbUnchecked);
  EXPECT_EQ(second->Receive(100, 100ms), "") << "nothing went to the other adapter";
}

}  // namespace
