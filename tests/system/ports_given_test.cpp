// Ports given by themselves, seen from the window: at its start and at
// each "OK" an adapter that no COMn leads to takes the lowest free one, and
// each COMn of the list tells (tooltip and accessible description) where it
// leads and what is there. The adapters come from a sysfs-shaped tree, as
// the window does not run in the virtual machine; there the serial layer
// and testrs232-ports meet the kernel's own drivers.
#include <QComboBox>
#include <QTimer>
#include <unistd.h>

#include <filesystem>

#include "port_map/ports_found.h"
#include "port_map/ports_given.h"
#include "tests/support/child_process.h"
#include "tests/support/devices_present.h"
#include "tests/support/sysfs_tree.h"
#include "tests/system/window_fixture.h"

namespace {

const SysfsTree::Usb kFtdi{"ttyUSB0", "ftdi_sio", "0403", "6001", "FTDI", "FT232R USB UART", "A1"};
const char* const kFtdiById = "usb-FTDI_FT232R_USB_UART_A1-if00-port0";
// Two cheap adapters alike, with no serial number: udev gives their
// shared by-id name to the one plugged last.
SysfsTree::Usb Ch340(const char* name) { return {name, "ch341", "1a86", "7523", "", "USB Serial", ""}; }

// COM1 has a UART behind its ttyS0, COM3 leads nowhere by hand: COM2 and
// COM4 are free.
class PortsGivenTest : public WindowTest {
 protected:
  void BeforeTheWindow() override {
    tree.AddUart("ttyS0", "4", "1843200", false);
    tree.AddUart("ttyS1", "0", "0", false);
    ports.Unmap(1);
    ports.Unmap(2);
    ports.Unmap(4);
    UseDeviceRootsForTests(tree.Roots());
    Plug();
  }
  void TearDown() override {
    UseDeviceRootsForTests({});
    WindowTest::TearDown();
  }
  virtual void Plug() {}

  // What the list's item says, as the operator hovers it and as a screen
  // reader reads it; the two must agree.
  std::string Hint(int index) {
    const auto* combo = static_cast<QComboBox*>(WidgetOf(form->Conf_com));
    const QString tip = combo->itemData(index, Qt::ToolTipRole).toString();
    EXPECT_EQ(tip, combo->itemData(index, Qt::AccessibleDescriptionRole).toString()) << "COM" << index + 1;
    return tip.toStdString();
  }
  void Ok(unsigned number) {
    as_operator::PickComboItem(form->Conf_com, static_cast<int>(number) - 1);
    as_operator::Click(form->OK_init);
  }

  std::string Dev(const std::string& name) const { return tree.Roots().dev + "/" + name; }
  std::string ById(const std::string& link) const { return tree.Roots().dev + "/serial/by-id/" + link; }
  std::string ByPath(const std::string& link) const { return tree.Roots().dev + "/serial/by-path/" + link; }
  SysfsTree tree;
};

class AtTheStart : public PortsGivenTest {
 protected:
  void Plug() override {
    tree.AddUsbAdapter(Ch340("ttyUSB0"));
    tree.AddUsbAdapter(Ch340("ttyUSB1"));
    tree.AddUsbAdapter({"ttyUSB2", "ftdi_sio", "0403", "6001", "FTDI", "FT232R USB UART", "A1"});
    tree.AddByIdLink("usb-1a86_USB_Serial-if00-port0", "ttyUSB1");
    tree.AddByIdLink(kFtdiById, "ttyUSB2");
    tree.AddByPathLink("pci-0000:00:14.0-usb-0:1:1.0-port0", "ttyUSB0");
    tree.AddByPathLink("pci-0000:00:14.0-usb-0:2:1.0-port0", "ttyUSB1");
  }
};

TEST_F(AtTheStart, AdaptersTakeTheFreePortsInOrderAndTheListTellsWhatIsBehindEach) {
  // The twins by their sockets, as their by-id name may change hands.
  EXPECT_EQ(LinkText(ports.Entry(2)), ByPath("pci-0000:00:14.0-usb-0:1:1.0-port0"));
  EXPECT_EQ(LinkText(ports.Entry(4)), ByPath("pci-0000:00:14.0-usb-0:2:1.0-port0"));
  EXPECT_EQ(LinkText(ports.Entry(3)), ports.Directory() + "/no-device-COM3");              // by hand: left alone
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(ports.Entry(1))));  // its UART

  // The list, its texts and its state are as ever; nothing was said.
  const std::vector<std::string> items{"COM1", "COM2", "COM3", "COM4"};
  ASSERT_EQ(form->Conf_com->Items().Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(form->Conf_com->Items()[i].Bytes(), items[static_cast<size_t>(i)]);
  EXPECT_EQ(form->Conf_com->Text(), AnsiString("Choix COM"));
  EXPECT_EQ(form->Conf_com->ItemIndex(), -1);
  EXPECT_TRUE(messages.Messages().empty());

  EXPECT_EQ(Hint(0).rfind("Mène à /dev/ttyS0 (par défaut) : ", 0), 0u) << Hint(0);
  EXPECT_EQ(Hint(1), "Mène à " + ByPath("pci-0000:00:14.0-usb-0:1:1.0-port0") + " (" + Dev("ttyUSB0") +
                         ") : USB Serial (ttyUSB0). Port donné de lui-même à cet adaptateur.");
  EXPECT_EQ(Hint(2), "Mène à " + ports.Directory() + "/no-device-COM3 : aucun port série à cet emplacement.");
  EXPECT_EQ(Hint(3), "Mène à " + ByPath("pci-0000:00:14.0-usb-0:2:1.0-port0") + " (" + Dev("ttyUSB1") +
                         ") : USB Serial (ttyUSB1). Port donné de lui-même à cet adaptateur.");

  // The one left over is named, with the command that maps it, by its
  // lasting name.
  Ok(3);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("testrs232-ports COM3 " + ById(kFtdiById)), std::string::npos)
      << messages.Messages()[0];
}

TEST_F(PortsGivenTest, AtOkAnAdapterPluggedMeanwhileTakesAPortAndKeepsItUnpluggedAndOnAnotherNode) {
  EXPECT_EQ(Hint(1).rfind("Mène à /dev/ttyS1 (par défaut) : ", 0), 0u) << Hint(1);
  tree.AddUsbAdapter(kFtdi);
  tree.AddByIdLink(kFtdiById, "ttyUSB0");
  Ok(2);
  EXPECT_EQ(LinkText(ports.Entry(2)), ById(kFtdiById));
  EXPECT_EQ(Hint(1), "Mène à " + ById(kFtdiById) + " (" + Dev("ttyUSB0") +
                         ") : FT232R USB UART de FTDI (ttyUSB0). Port donné de lui-même à cet adaptateur.");

  // Unplugged: COM2 is kept for it; a newcomer with no udev name takes COM4
  // by its kernel name.
  tree.Remove("ttyUSB0");
  tree.AddUsbAdapter({"ttyACM0", "cdc_acm", "2341", "0043", "Arduino (www.arduino.cc)", "Uno", ""});
  Ok(2);
  EXPECT_EQ(LinkText(ports.Entry(2)), ById(kFtdiById));
  EXPECT_EQ(LinkText(ports.Entry(4)), Dev("ttyACM0"));
  EXPECT_EQ(Hint(1), "Mène à " + ById(kFtdiById) +
                         " : gardé pour FT232R USB UART (FTDI, 0403:6001, n° de série A1), débranché. "
                         "Port donné de lui-même à cet adaptateur.");
  EXPECT_EQ(Hint(3), "Mène à " + Dev("ttyACM0") +
                         " : Uno de Arduino (www.arduino.cc) (ttyACM0). Port donné de lui-même à cet adaptateur.");

  // Back on another node behind the same name: the same port, nothing more.
  tree.AddUsbAdapter({"ttyUSB1", "ftdi_sio", "0403", "6001", "FTDI", "FT232R USB UART", "A1"});
  tree.AddByIdLink(kFtdiById, "ttyUSB1");
  Ok(4);
  EXPECT_EQ(LinkText(ports.Entry(2)), ById(kFtdiById));
  EXPECT_EQ(LinkText(ports.Entry(4)), Dev("ttyACM0"));
  EXPECT_EQ(Hint(1), "Mène à " + ById(kFtdiById) + " (" + Dev("ttyUSB1") +
                         ") : FT232R USB UART de FTDI (ttyUSB1). Port donné de lui-même à cet adaptateur.");
  std::vector<unsigned> ftdi_ports;
  for (const DevicePresent& device : SerialDevicesPresent()) {
    if (device.info.name == "ttyUSB1") ftdi_ports = device.ports;
  }
  EXPECT_EQ(ftdi_ports, std::vector<unsigned>{2});
}

// Alone, a cheap adapter without a serial number still goes by its socket:
// its by-id name is the one a twin plugged later takes from it.
TEST_F(PortsGivenTest, ATwinPluggedLaterTakesNoPortFromTheFirst) {
  const char* const kShared = "usb-1a86_USB_Serial-if00-port0";
  tree.AddUsbAdapter(Ch340("ttyUSB0"));
  tree.AddByIdLink(kShared, "ttyUSB0");
  tree.AddByPathLink("pci-0000:00:14.0-usb-0:1:1.0-port0", "ttyUSB0");
  Ok(2);
  EXPECT_EQ(LinkText(ports.Entry(2)), ByPath("pci-0000:00:14.0-usb-0:1:1.0-port0"));

  tree.AddUsbAdapter(Ch340("ttyUSB1"));
  std::filesystem::remove(ById(kShared));  // udev moves the shared name to the newcomer
  tree.AddByIdLink(kShared, "ttyUSB1");
  tree.AddByPathLink("pci-0000:00:14.0-usb-0:2:1.0-port0", "ttyUSB1");
  Ok(2);
  EXPECT_EQ(LinkText(ports.Entry(2)), ByPath("pci-0000:00:14.0-usb-0:1:1.0-port0"));
  EXPECT_EQ(LinkText(ports.Entry(4)), ByPath("pci-0000:00:14.0-usb-0:2:1.0-port0"));
  EXPECT_EQ(win32::DescribePortMapEntry(2).device, Dev("ttyUSB0"));
}

// Records that cannot be read or written: no port is given (a link without
// its record would count as made by hand), and the operator is told.
TEST_F(PortsGivenTest, RecordsThatCannotBeKeptAreSaidAndNoPortIsGiven) {
  std::filesystem::create_directories(GivenPortsFile());
  tree.AddUsbAdapter(kFtdi);
  tree.AddByIdLink(kFtdiById, "ttyUSB0");
  Ok(2);
  ASSERT_FALSE(messages.Messages().empty());
  EXPECT_EQ(messages.Messages()[0].rfind("Impossible de tenir à jour " + GivenPortsFile() + " [", 0), 0u)
      << messages.Messages()[0];
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(ports.Entry(2))));
}

// A port beyond the list, mapped by hand to the adapter, is its port too.
TEST_F(PortsGivenTest, AnAdapterMappedByHandBeyondCom4IsGivenNoOther) {
  tree.AddUsbAdapter(kFtdi);
  tree.AddByIdLink(kFtdiById, "ttyUSB0");
  ports.Map(7, ById(kFtdiById));
  Ok(2);
  EXPECT_EQ(LinkText(ports.Entry(2)), "(no link)");
  EXPECT_EQ(LinkText(ports.Entry(4)), "(no link)");
}

// Another run of ours resolving (here holding the turn for a second): "OK"
// waits for its turn with the window served, then gives the port.
TEST_F(PortsGivenTest, OkWaitsForAnotherRunsTurnWithTheWindowServed) {
  tree.AddUsbAdapter(kFtdi);
  tree.AddByIdLink(kFtdiById, "ttyUSB0");
  HoldingChild other([] {
    new win32::PortMapTurn;  // held until the process ends
    alarm(1);
  });
  int ticks = 0;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] { ++ticks; });
  watcher.start(100);
  Ok(2);
  watcher.stop();
  EXPECT_GT(ticks, 3) << "the window was not served while it waited";
  EXPECT_EQ(LinkText(ports.Entry(2)), ById(kFtdiById));
}

}  // namespace
