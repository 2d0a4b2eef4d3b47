// The serial layer and the list of serial devices on the kernel's own USB
// serial drivers, in a QEMU guest:
//   FTDI     QEMU's usb-serial (an FTDI chip, id ftdi0) on a qemu-xhci
//            controller, driver ftdi_sio; its far end (chardev ftdi) is
//            the host's; unplugged and plugged back through the monitor.
//   CDC-ACM  the guest's own gadget (configfs, usb_f_acm) on dummy_hcd,
//            driver cdc_acm; its far end is /dev/ttyGS0 in the guest;
//            unplugged and plugged back by unbinding it from its UDC.
// Each is listed with its identity, opened through a COMn map link, used
// for a frame each way, and unplugged during a ReadFile; then the list no
// longer shows it and the open says "no such port"; plugged back while the
// dead handle is still open, it comes back under the next name.
//
// What the guest cannot show: there is no udev, so no /dev/serial/by-id or
// by-path; a link made here as udev names it stands for one. The emulated FTDI chip
// does no flow control and no pacing at the baud rate, and ftdi_sio
// refuses mark and space parity with only a kernel log line (tcsetattr
// still succeeds); the window offers neither.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <algorithm>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "devices/devices.h"
#include "win32/win32.h"
#include "line/line_block.h"
#include "port_map/port_words.h"
#include "port_map/program_name.h"
#include "port_map/ports_found.h"
#include "line/replugged_port.h"
#include "tests/support/program_run.h"
#include "tests/vm/guest/host.h"
#include "tests/vm/guest/reception.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The device present with this serial number, waited for up to a time;
// none once the time is up.
std::unique_ptr<win32::SerialDeviceInfo> WaitForDevice(const std::string& serial, bool present, int ms = 5000) {
  const auto start = Clock::now();
  for (;;) {
    std::unique_ptr<win32::SerialDeviceInfo> found;
    for (const win32::SerialDeviceInfo& info : win32::ListSerialDevices()) {
      if (info.serial == serial) found = std::make_unique<win32::SerialDeviceInfo>(info);
    }
    if ((found != nullptr) == present || MillisecondsSince(start) > ms) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  file.flush();
  ASSERT_TRUE(file.good()) << path;
}

// One USB adapter, plugged or not, and the far end of its line.
class Adapter {
 public:
  virtual ~Adapter() = default;
  virtual void Unplug() = 0;
  virtual void Plug() = 0;
  virtual void FarSend(const std::string& bytes) = 0;
  virtual std::string FarReceive(size_t count, int ms) = 0;
};

class Ftdi : public Adapter {
 public:
  static constexpr const char* kDevice = "usb-serial,id=ftdi0,bus=xhci.0,port=3,chardev=ftdi,serial=TR232F1";
  void Unplug() override { host::Tell("unplug ftdi0"); }
  // QEMU may still hold the chardev for a moment after the unplug.
  void Plug() override {
    std::string refusal;
    for (int attempt = 0; attempt < 5; ++attempt) {
      refusal = host::Monitor(std::string("device_add ") + kDevice);
      if (refusal.empty()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    ADD_FAILURE() << "device_add: " << refusal;
  }
  void FarSend(const std::string& bytes) override { host::FarSend("ftdi", bytes); }
  std::string FarReceive(size_t count, int ms) override { return host::FarWait("ftdi", count, ms); }
};

// The gadget's far end reads only while /dev/ttyGS0 is open, and raw, or
// it would echo what comes back down the line.
class GadgetAcm : public Adapter {
 public:
  static constexpr const char* kGadget = "/sys/kernel/config/usb_gadget/testrs232";

  // Once a boot, whichever test comes first.
  static void Build() {
    if (access(kGadget, F_OK) == 0) return;
    mkdir("/sys/kernel/config", 0755);
    ASSERT_EQ(mount("configfs", "/sys/kernel/config", "configfs", 0, nullptr), 0);
    const std::string g = kGadget;
    for (const std::string& folder : {g, g + "/strings/0x409", g + "/configs/c.1", g + "/functions/acm.usb0"})
      ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << folder;
    WriteText(g + "/idVendor", "0x1d6b");
    WriteText(g + "/idProduct", "0x0104");
    WriteText(g + "/strings/0x409/manufacturer", "TestRS232");
    WriteText(g + "/strings/0x409/product", "Gadget ACM");
    WriteText(g + "/strings/0x409/serialnumber", "TR232G1");
    ASSERT_EQ(symlink((g + "/functions/acm.usb0").c_str(), (g + "/configs/c.1/acm.usb0").c_str()), 0);
  }

  GadgetAcm() {
    far_ = open("/dev/ttyGS0", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios settings{};
    if (far_ >= 0 && tcgetattr(far_, &settings) == 0) {
      cfmakeraw(&settings);
      tcsetattr(far_, TCSANOW, &settings);
    }
  }
  ~GadgetAcm() override {
    if (far_ >= 0) close(far_);
  }
  bool Ready() const { return far_ >= 0; }

  static bool Plugged() {
    std::ifstream udc(std::string(kGadget) + "/UDC");
    std::string name;
    return static_cast<bool>(udc >> name);
  }
  void Unplug() override { WriteText(std::string(kGadget) + "/UDC", "\n"); }
  void Plug() override { WriteText(std::string(kGadget) + "/UDC", "dummy_udc.0"); }
  void FarSend(const std::string& bytes) override {
    ASSERT_EQ(write(far_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string FarReceive(size_t count, int ms) override {
    std::string bytes;
    const auto start = Clock::now();
    while (bytes.size() < count && MillisecondsSince(start) < ms) {
      char buffer[256];
      const ssize_t got = read(far_, buffer, sizeof buffer);
      if (got > 0) {
        bytes.append(buffer, static_cast<size_t>(got));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    return bytes;
  }

 private:
  int far_ = -1;
};

struct Identity {
  const char* name;  // of the test
  const char *tty, *replugged_tty;
  const char *driver, *vendor_id, *product_id, *manufacturer, *product, *serial;
  const char* by_id;  // as udev would name it
};

void PrintTo(const Identity& identity, std::ostream* out) { *out << identity.name; }

HANDLE OpenPort(const char* name) { return OpenLine(name); }

class UsbAdapterTest : public testing::TestWithParam<Identity> {
 protected:
  static void SetUpTestSuite() {
    setenv("XDG_CONFIG_HOME", "/tmp/config", 1);
    win32::SetProgramName(kProgramName);
    mkdir("/dev/serial", 0755);
    mkdir("/dev/serial/by-id", 0755);
    GadgetAcm::Build();
  }

  void SetUp() override {
    if (std::string(GetParam().driver) == "cdc_acm") {
      auto gadget = std::make_unique<GadgetAcm>();
      ASSERT_TRUE(gadget->Ready()) << "no /dev/ttyGS0";
      gadget->Plug();
      adapter_ = std::move(gadget);
    } else {
      adapter_ = std::make_unique<Ftdi>();
    }
  }

  std::unique_ptr<Adapter> adapter_;
};

TEST_P(UsbAdapterTest, ListedOpenedUsedUnpluggedDuringAReadAndPluggedBack) {
  const Identity& expected = GetParam();
  const auto plugged = Clock::now();
  const std::unique_ptr<win32::SerialDeviceInfo> found = WaitForDevice(expected.serial, true);
  ASSERT_NE(found, nullptr) << "no device with serial number " << expected.serial;
  std::printf("%s: %s listed %.0f ms after the test began\n", expected.name, found->name.c_str(),
              MillisecondsSince(plugged));
  EXPECT_EQ((std::vector<std::string>{found->name, found->driver, found->bus, found->vendor_id, found->product_id,
                                      found->manufacturer, found->product}),
            (std::vector<std::string>{expected.tty, expected.driver, "usb", expected.vendor_id, expected.product_id,
                                      expected.manufacturer, expected.product}));
  EXPECT_EQ(found->by_id, "");

  // The lasting name, as udev would make it, is listed and mapped as given.
  const std::string by_id = std::string("/dev/serial/by-id/") + expected.by_id;
  ASSERT_EQ(symlink((std::string("../../") + expected.tty).c_str(), by_id.c_str()), 0);
  ASSERT_TRUE(win32::MapPort(1, by_id));
  bool mapped = false;
  for (const DevicePresent& device : SerialDevicesPresent()) {
    if (device.info.name != expected.tty) continue;
    EXPECT_EQ(device.info.by_id, by_id);
    EXPECT_EQ(device.ports, std::vector<unsigned>{1});
    mapped = true;
  }
  EXPECT_TRUE(mapped);

  HANDLE port = OpenPort("COM1");
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
  DCB dcb{};
  FillLineBlock(dcb, "COM1", CBR_9600, NOPARITY, 8, ONESTOPBIT);
  ASSERT_TRUE(SetCommState(port, &dcb)) << GetLastError();
  COMMTIMEOUTS frame_timeouts{100, 0, 5000, 0, 5000};
  ASSERT_TRUE(SetCommTimeouts(port, &frame_timeouts));

  // A frame each way.
  adapter_->FarReceive(1000, 200);  // whatever the line said on opening
  const std::string out = "Trame sortante\r";
  DWORD moved = 0;
  ASSERT_TRUE(WriteFile(port, out.data(), static_cast<DWORD>(out.size()), &moved, nullptr)) << GetLastError();
  EXPECT_EQ(moved, out.size());
  EXPECT_EQ(adapter_->FarReceive(out.size(), 5000), out);
  const std::string in = "Trame entrante \xe9\r";
  adapter_->FarSend(in);
  char buffer[101] = {};
  ASSERT_TRUE(ReadFile(port, buffer, 100, &moved, nullptr)) << GetLastError();
  EXPECT_EQ(std::string(buffer, moved), in);

  // Unplugged during a read that would otherwise wait 30 s.
  COMMTIMEOUTS long_read{0, 0, 30000, 0, 0};
  ASSERT_TRUE(SetCommTimeouts(port, &long_read));
  BOOL read_ok = TRUE;
  DWORD read_error = 0;
  Clock::time_point read_ended;
  std::thread reader([&] {
    read_ok = ReadFile(port, buffer, 100, &moved, nullptr);
    read_error = GetLastError();
    read_ended = Clock::now();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto unplug = Clock::now();
  adapter_->Unplug();
  const auto unplugged = Clock::now();
  reader.join();
  EXPECT_FALSE(read_ok);
  EXPECT_EQ(read_error, ERROR_BAD_UNIT) << "the window's \"device gone\"";
  const double woke = std::chrono::duration<double, std::milli>(read_ended - unplug).count();
  std::printf("%s: the read ended %.0f ms after the unplug began (%.0f ms for the unplug itself)\n", expected.name,
              woke, std::chrono::duration<double, std::milli>(unplugged - unplug).count());
  EXPECT_LT(woke, 10000.0) << "the read waited for its time-out";

  // Gone from the list; COM1 no longer leads anywhere.
  EXPECT_EQ(WaitForDevice(expected.serial, false), nullptr) << "still listed after the unplug";
  HANDLE again = OpenPort("COM1");
  EXPECT_EQ(again, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(std::string(OpenReasonText(GetLastError())).rfind("aucun périphérique n'existe", 0), 0u);
  if (again != INVALID_HANDLE_VALUE) CloseHandle(again);

  // Back while the dead handle is still open: under the next name.
  const auto replug = Clock::now();
  adapter_->Plug();
  const std::unique_ptr<win32::SerialDeviceInfo> back = WaitForDevice(expected.serial, true);
  ASSERT_NE(back, nullptr) << "not listed after the replug";
  std::printf("%s: back as %s, listed %.0f ms after the replug began\n", expected.name, back->name.c_str(),
              MillisecondsSince(replug));
  EXPECT_EQ(back->name, expected.replugged_tty);
  EXPECT_TRUE(CloseHandle(port));

  unlink(by_id.c_str());
  win32::UnmapPort(1);
}

// Ports given by themselves, by testrs232-ports run alone as a user runs
// it (the guest's /bin/testrs232-ports, the same program as on a desktop):
// each adapter that no COMn leads to takes the lowest free port (COM1 is
// the console's ttyS0 here, ttyS1-ttyS3 have no UART) by its by-id name,
// made here as udev would make it; a hand-made link is left alone; an
// adapter unplugged and plugged back while a dead handle holds its old
// node comes back under another name and keeps its port; --reset frees the
// port for good; mapping by hand moves an adapter and gives it back the
// right to a port of its own.
struct PortsRun {
  int status = -1;
  std::string out;  // what it said, errors after the rest
};

PortsRun RunPorts(const std::vector<std::string>& arguments) {
  const ProgramRun run = RunProgram("/bin/testrs232-ports", arguments);
  return {run.status, run.out + run.err};
}

std::string MapLink(unsigned number) {
  char text[4096];
  const ssize_t length =
      readlink(("/tmp/config-given/testrs232/ports/COM" + std::to_string(number)).c_str(), text, sizeof text);
  return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string("(none)");
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One adapter of the pair, as the test follows it.
struct Followed {
  const char* serial;
  const char* by_id_name;
  const char* adapter;  // as the list says it
  Adapter* line;
  std::string tty;  // its node now
  std::string By_id() const { return std::string("/dev/serial/by-id/") + by_id_name; }
  // What udev does on a plug: the by-id name follows the adapter.
  void Relink() {
    unlink(By_id().c_str());
    ASSERT_EQ(symlink(("../../" + tty).c_str(), By_id().c_str()), 0);
  }
  void Unplugged() {
    line->Unplug();
    unlink(By_id().c_str());
    EXPECT_EQ(WaitForDevice(serial, false), nullptr) << serial << " still listed";
  }
  void Plugged() {
    line->Plug();
    const std::unique_ptr<win32::SerialDeviceInfo> found = WaitForDevice(serial, true);
    ASSERT_NE(found, nullptr) << serial << " not listed";
    tty = found->name;
    Relink();
  }
};

class PortsGivenByThemselves : public testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", "/tmp/config-given", 1);
    win32::SetProgramName(kProgramName);
    mkdir("/dev/serial", 0755);
    mkdir("/dev/serial/by-id", 0755);
    GadgetAcm::Build();
    gadget = std::make_unique<GadgetAcm>();
    ASSERT_TRUE(gadget->Ready()) << "no /dev/ttyGS0";
    if (!GadgetAcm::Plugged()) gadget->Plug();
    for (Followed* adapter : {&acm, &ftdi}) {
      const std::unique_ptr<win32::SerialDeviceInfo> found = WaitForDevice(adapter->serial, true);
      ASSERT_NE(found, nullptr) << adapter->serial;
      adapter->tty = found->name;
      adapter->Relink();
    }
  }
  // The adapters as the next test expects them: the FTDI chip on its first
  // node again (a replug with nothing holding it), the gadget unplugged.
  void TearDown() override {
    for (unsigned n = 1; n <= 4; ++n) win32::UnmapPort(n);
    unlink("/tmp/config-given/testrs232/automatic-ports");
    ftdi.Unplugged();
    ftdi.Plugged();
    unlink(ftdi.By_id().c_str());
    if (GadgetAcm::Plugged()) gadget->Unplug();
    unlink(acm.By_id().c_str());
    unsetenv("XDG_CONFIG_HOME");
  }

  Ftdi ftdi_line;
  std::unique_ptr<GadgetAcm> gadget;
  Followed ftdi{"TR232F1",
                "usb-QEMU_QEMU_USB_SERIAL_TR232F1-if00-port0",
                "QEMU USB SERIAL (QEMU, 0403:6001, n° de série TR232F1)",
                &ftdi_line,
                {}};
  Followed acm{"TR232G1",
               "usb-TestRS232_Gadget_ACM_TR232G1-if00",
               "Gadget ACM (TestRS232, 1d6b:0104, n° de série TR232G1)",
               nullptr,
               {}};
};

TEST_F(PortsGivenByThemselves, EachAdapterTakesTheLowestFreePortAndAHandMadeOneIsLeftAlone) {
  acm.line = gadget.get();
  // By hand, as ln -s makes it: COM2 leads nowhere, and stays so.
  mkdir("/tmp/config-given", 0755);
  mkdir("/tmp/config-given/testrs232", 0755);
  mkdir("/tmp/config-given/testrs232/ports", 0755);
  ASSERT_EQ(symlink("/dev/ttyS1", "/tmp/config-given/testrs232/ports/COM2"), 0);

  const PortsRun first = RunPorts({});
  std::printf("%s", first.out.c_str());
  EXPECT_EQ(first.status, 0);
  // ttyACM before ttyUSB, in the kernel's natural order.
  EXPECT_EQ(MapLink(3), acm.By_id());
  EXPECT_EQ(MapLink(4), ftdi.By_id());
  EXPECT_EQ(MapLink(2), "/dev/ttyS1");
  EXPECT_EQ(MapLink(1), "(none)");
  for (const std::string& line :
       {std::string("COM3 est donné de lui-même à ") + acm.adapter + ".\n",
        std::string("COM4 est donné de lui-même à ") + ftdi.adapter + ".\n",
        "COM3 → " + acm.By_id() + ", soit /dev/" + acm.tty + " : " + acm.adapter + " ; donné de lui-même\n",
        "COM4 → " + ftdi.By_id() + ", soit /dev/" + ftdi.tty + " : " + ftdi.adapter + " ; donné de lui-même\n",
        std::string("COM2 → /dev/ttyS1 : aucun port série à cet emplacement\n"),
        std::string("Aucun autre port série n'est présent.\n")})
    EXPECT_TRUE(Has(first.out, line)) << line;

  // Run again: every adapter has its port, nothing more is given.
  const PortsRun again = RunPorts({});
  EXPECT_FALSE(Has(again.out, "est donné de lui-même")) << again.out;
  EXPECT_EQ(MapLink(3), acm.By_id());
  EXPECT_EQ(MapLink(4), ftdi.By_id());
}

TEST_F(PortsGivenByThemselves, AReplugWhileADeadHandleIsOpenKeepsThePortWhichLeadsToTheNewNode) {
  acm.line = gadget.get();
  ASSERT_EQ(RunPorts({}).status, 0);
  struct Case {
    Followed* adapter;
    unsigned port;
  };
  // COM2 to COM4 are free: ttyACM first, then ttyUSB.
  for (const Case& c : {Case{&ftdi, 3}, Case{&acm, 2}}) {
    Followed& adapter = *c.adapter;
    const std::string port = win32::PortName(c.port);
    ASSERT_EQ(MapLink(c.port), adapter.By_id()) << port;
    HANDLE dead = OpenPort(port.c_str());
    ASSERT_NE(dead, INVALID_HANDLE_VALUE) << port << ": " << GetLastError();
    const std::string old_tty = adapter.tty;

    adapter.Unplugged();
    const PortsRun unplugged = RunPorts({});
    EXPECT_TRUE(Has(unplugged.out, port + " → " + adapter.By_id() + " : gardé pour " + adapter.adapter +
                                       ", débranché ; donné de lui-même\n"))
        << unplugged.out;
    EXPECT_FALSE(Has(unplugged.out, "est donné de lui-même")) << unplugged.out;

    adapter.Plugged();
    if (&adapter == &acm) {
      // The gadget's own end was hung up with the unplug.
      gadget = std::make_unique<GadgetAcm>();
      acm.line = gadget.get();
    }
    EXPECT_NE(adapter.tty, old_tty) << "the kernel gave the old node again: the dead handle holds it no more";
    const PortsRun back = RunPorts({});
    EXPECT_FALSE(Has(back.out, "est donné de lui-même")) << back.out;
    EXPECT_TRUE(Has(back.out, port + " → " + adapter.By_id() + ", soit /dev/" + adapter.tty + " : ")) << back.out;
    EXPECT_EQ(win32::DescribePortMapEntry(c.port).device, "/dev/" + adapter.tty);
    EXPECT_TRUE(CloseHandle(dead));

    // And it is the new node that the port opens: a byte each way.
    HANDLE port_handle = OpenPort(port.c_str());
    ASSERT_NE(port_handle, INVALID_HANDLE_VALUE) << port << ": " << GetLastError();
    COMMTIMEOUTS timeouts{0, 0, 3000, 0, 3000};
    ASSERT_TRUE(SetCommTimeouts(port_handle, &timeouts));
    adapter.line->FarReceive(1000, 200);
    DWORD moved = 0;
    ASSERT_TRUE(WriteFile(port_handle, "R\r", 2, &moved, nullptr)) << GetLastError();
    EXPECT_EQ(adapter.line->FarReceive(2, 3000), "R\r") << port;
    CloseHandle(port_handle);
  }
}

TEST_F(PortsGivenByThemselves, ResetFreesThePortForGoodUntilTheAdapterIsMappedByHand) {
  acm.line = gadget.get();
  ASSERT_EQ(RunPorts({}).status, 0);
  ASSERT_EQ(MapLink(2), acm.By_id());
  ASSERT_EQ(MapLink(3), ftdi.By_id());

  const PortsRun reset = RunPorts({"--reset", "COM3"});
  EXPECT_EQ(reset.status, 0) << reset.out;
  EXPECT_TRUE(Has(reset.out, std::string(ftdi.adapter) + " ne reçoit plus de port de lui-même")) << reset.out;
  const PortsRun after = RunPorts({});
  EXPECT_EQ(MapLink(3), "(none)");
  EXPECT_EQ(MapLink(4), "(none)");
  EXPECT_FALSE(Has(after.out, "est donné de lui-même")) << after.out;
  EXPECT_TRUE(Has(after.out, "COM3 → /dev/ttyS2 (par défaut) : ")) << after.out;
  EXPECT_TRUE(Has(after.out, "/dev/" + ftdi.tty + " : " + ftdi.adapter + ", alias " + ftdi.By_id() +
                                 " ; ne reçoit plus de port de lui-même (--reset)\n"))
      << after.out;
  // Replugged, it is still not given one.
  ftdi.Unplugged();
  ftdi.Plugged();
  EXPECT_FALSE(Has(RunPorts({}).out, "est donné de lui-même"));
  EXPECT_EQ(MapLink(3), "(none)");
  EXPECT_EQ(MapLink(4), "(none)");

  // The gadget mapped by hand to COM4 moves there: its automatic COM2 goes.
  const PortsRun moved = RunPorts({"COM4", acm.By_id()});
  EXPECT_EQ(moved.status, 0) << moved.out;
  EXPECT_EQ(MapLink(4), acm.By_id());
  EXPECT_EQ(MapLink(2), "(none)");
  // The FTDI chip mapped by hand, then reset: it may be given one again,
  // and takes the lowest free port.
  ASSERT_EQ(RunPorts({"COM3", ftdi.By_id()}).status, 0);
  const PortsRun hand_reset = RunPorts({"--reset", "COM3"});
  EXPECT_FALSE(Has(hand_reset.out, "ne reçoit plus de port")) << hand_reset.out;
  const PortsRun given_again = RunPorts({});
  EXPECT_TRUE(Has(given_again.out, std::string("COM2 est donné de lui-même à ") + ftdi.adapter + ".\n"))
      << given_again.out;
  EXPECT_EQ(MapLink(2), ftdi.By_id());
  EXPECT_EQ(MapLink(4), acm.By_id());
}

// On the 8250 driver itself: the console (ttyS0) and the ports it reserves
// with no UART behind them (ttyS1 to ttyS3 here) are not present.
TEST(SerialDevicesOnThe8250, NeitherTheConsoleNorPortsWithoutAUartArePresent) {
  struct stat status {};
  ASSERT_EQ(stat("/sys/class/tty/ttyS1/device", &status), 0) << "the 8250 driver reserved no ttyS1";
  for (const win32::SerialDeviceInfo& info : win32::ListSerialDevices())
    EXPECT_NE(info.name.rfind("ttyS", 0), 0u) << info.name << " is listed";
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, UsbAdapterTest,
    testing::Values(Identity{"Ftdi", "ttyUSB0", "ttyUSB1", "ftdi_sio", "0403", "6001", "QEMU", "QEMU USB SERIAL",
                             "TR232F1", "usb-QEMU_QEMU_USB_SERIAL_TR232F1-if00-port0"},
                    Identity{"CdcAcm", "ttyACM0", "ttyACM1", "cdc_acm", "1d6b", "0104", "TestRS232", "Gadget ACM",
                             "TR232G1", "usb-TestRS232_Gadget_ACM_TR232G1-if00"}),
    [](const testing::TestParamInfo<Identity>& info) { return std::string(info.param.name); });

// Low latency on ftdi_sio, whose latency timer (sysfs latency_timer) is
// what ASYNC_LOW_LATENCY sets to 1 ms. QEMU's emulated chip adds no latency
// of its own, so the gain on a frame's end is not measured here: only that
// the driver is asked, and that what was there comes back at the close and
// at the end of a process that still held the port.
TEST(LowLatencyOnFtdi, TheLatencyTimerIsOneWhileOpenAndAsItWasOnceClosed) {
  setenv("XDG_CONFIG_HOME", "/tmp/config", 1);
  const std::unique_ptr<win32::SerialDeviceInfo> ftdi = WaitForDevice("TR232F1", true);
  ASSERT_NE(ftdi, nullptr);
  const std::string timer = "/sys/class/tty/" + ftdi->name + "/device/latency_timer";
  // ftdi_sio reads the chip's own value at the probe (QEMU's says 0, a real
  // FT232R 16); one the operator set is what must come back.
  const std::string found_there = FirstLine(timer);
  WriteText(timer, "10");
  ASSERT_EQ(FirstLine(timer), "10");
  ASSERT_TRUE(win32::MapPort(1, ftdi->device));

  HANDLE port = OpenPort("COM1");
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_EQ(FirstLine(timer), "1");
  EXPECT_TRUE(CloseHandle(port));
  EXPECT_EQ(FirstLine(timer), "10");

  // A process that ends holding the port.
  const pid_t child = fork();
  if (child == 0) {
    const bool opened = OpenPort("COM1") != INVALID_HANDLE_VALUE;
    const bool low = FirstLine(timer) == "1";
    std::exit(opened && low ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not hold it at 1 ms";
  EXPECT_EQ(FirstLine(timer), "10");

  // A run killed while it holds the port leaves the flag on; the next
  // close of ours puts back what was there before the killed run set it.
  const pid_t killed = fork();
  if (killed == 0) {
    if (OpenPort("COM1") == INVALID_HANDLE_VALUE) std::exit(1);
    raise(SIGKILL);
  }
  ASSERT_EQ(waitpid(killed, &status, 0), killed);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the run was not killed holding the port";
  EXPECT_EQ(FirstLine(timer), "1") << "a kill ends no close";
  port = OpenPort("COM1");
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_TRUE(CloseHandle(port));
  EXPECT_EQ(FirstLine(timer), "10");

  WriteText(timer, found_there);
  win32::UnmapPort(1);
}

// The reopen after a replug, on the kernel's own driver: the adapter comes
// back under the next kernel name (the dead handle keeps the old one), and
// its by-id link, made here as udev would, leads to it again.
TEST(ReplugOnFtdi, TheSameAdapterBackBehindItsLastingNameIsReopenedWithTheLastSettings) {
  setenv("XDG_CONFIG_HOME", "/tmp/config", 1);
  mkdir("/dev/serial", 0755);
  mkdir("/dev/serial/by-id", 0755);
  const std::unique_ptr<win32::SerialDeviceInfo> found = WaitForDevice("TR232F1", true);
  ASSERT_NE(found, nullptr);
  const std::string by_id = "/dev/serial/by-id/usb-QEMU_QEMU_USB_SERIAL_TR232F1-if00-port0";
  const auto link_to = [&](const std::string& name) {
    unlink(by_id.c_str());
    ASSERT_EQ(symlink(("../../" + name).c_str(), by_id.c_str()), 0);
  };
  link_to(found->name);
  ASSERT_TRUE(win32::MapPort(1, by_id));

  HANDLE port = OpenPort("COM1");
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
  DCB dcb{};
  FillLineBlock(dcb, "COM1", CBR_4800, NOPARITY, 8, ONESTOPBIT);
  ASSERT_TRUE(SetCommState(port, &dcb)) << GetLastError();
  const OpenedPort opened = DescribeOpenedPort("COM1", dcb);
  EXPECT_EQ(opened.link, by_id);
  EXPECT_FALSE(DeviceGone(port));

  Ftdi ftdi;
  ftdi.Unplug();
  ASSERT_EQ(WaitForDevice("TR232F1", false), nullptr);
  EXPECT_TRUE(DeviceGone(port));
  EXPECT_EQ(ReopenSameAdapter(opened), INVALID_HANDLE_VALUE) << "nothing is back";

  ftdi.Plug();
  const std::unique_ptr<win32::SerialDeviceInfo> back = WaitForDevice("TR232F1", true);
  ASSERT_NE(back, nullptr);
  EXPECT_NE(back->name, found->name) << "the kernel did not renumber it";
  link_to(back->name);
  HANDLE fresh = ReopenSameAdapter(opened);
  ASSERT_NE(fresh, INVALID_HANDLE_VALUE) << GetLastError();
  char device[256] = {};
  GetFinalPathNameByHandleA(fresh, device, sizeof device, 0);
  EXPECT_EQ(std::string(device), back->device);
  DCB applied{};
  ASSERT_TRUE(GetCommState(fresh, &applied));
  EXPECT_EQ(applied.BaudRate, CBR_4800);
  EXPECT_FALSE(DeviceGone(fresh));

  // A frame each way on the reopened port.
  COMMTIMEOUTS frame_timeouts{100, 0, 5000, 0, 5000};
  ASSERT_TRUE(SetCommTimeouts(fresh, &frame_timeouts));
  ftdi.FarReceive(1000, 200);
  const std::string out = "Apres rebranchement\r";
  DWORD moved = 0;
  ASSERT_TRUE(WriteFile(fresh, out.data(), static_cast<DWORD>(out.size()), &moved, nullptr)) << GetLastError();
  EXPECT_EQ(ftdi.FarReceive(out.size(), 5000), out);
  const std::string in = "Retour\r";
  ftdi.FarSend(in);
  char buffer[101] = {};
  ASSERT_TRUE(ReadFile(fresh, buffer, 100, &moved, nullptr)) << GetLastError();
  EXPECT_EQ(std::string(buffer, moved), in);

  EXPECT_TRUE(CloseHandle(port));
  EXPECT_TRUE(CloseHandle(fresh));
  unlink(by_id.c_str());
  win32::UnmapPort(1);
  // Left as found, under its first name, for the cases that follow.
  ftdi.Unplug();
  ASSERT_EQ(WaitForDevice("TR232F1", false), nullptr);
  ftdi.Plug();
  const std::unique_ptr<win32::SerialDeviceInfo> again = WaitForDevice("TR232F1", true);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->name, found->name);
}

// A break from the far end while "RECEPTEUR" reads. QEMU's chip reports a
// break in the status bytes of a packet that carries no data, and ftdi_sio
// counts a break only with the NUL of a packet with data (a status-only
// packet would count it twice over): so through this emulator the break is
// not counted, and what the guest can show is the rest of the path, a
// driver that counts, a frame whose bytes around the break all come, and
// words said exactly when something was counted. A real FTDI adapter
// sends the NUL with the break; make test-hw shows its counts.
TEST(LineErrorsOnFtdi, ABreakDuringAReceptionLosesNoByteAndIsSaidWhenCounted) {
  setenv("XDG_CONFIG_HOME", "/tmp/config", 1);
  const std::unique_ptr<win32::SerialDeviceInfo> ftdi = WaitForDevice("TR232F1", true);
  ASSERT_NE(ftdi, nullptr);
  ASSERT_TRUE(win32::MapPort(1, ftdi->device));

  const guest::Reception reception = guest::ReceiveWhile("COM1", [] {
    host::FarSend("ftdi", "AB");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    host::FarBreak("ftdi");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    host::FarSend("ftdi", "CD");
  });
  ASSERT_TRUE(reception.opened) << GetLastError();
  EXPECT_TRUE(reception.errors.counted) << "ftdi_sio counts line errors";
  EXPECT_TRUE(reception.frame == "ABCD" || reception.frame == std::string("AB\0CD", 5)) << reception.frame;
  EXPECT_EQ(reception.errors.frame + reception.errors.parity + reception.errors.overrun + reception.errors.rx_over, 0u);
  if (reception.errors.breaks == 0) {
    EXPECT_EQ(reception.words, "");
  } else {
    EXPECT_NE(reception.words.find(std::to_string(reception.errors.breaks) + " break"), std::string::npos)
        << reception.words;
  }

  win32::UnmapPort(1);
}

// --- Modem lines on the CDC-ACM gadget --------------------------------------

// The gadget says DSR and DCD present while its own end (/dev/ttyGS0) is
// open and absent once that closes (its serial state notification), the
// only change of an input line that the guest can make from the far end;
// cdc_acm always says CTS present, and the gadget never rings. QEMU's FTDI
// chip reports fixed modem status bits that nothing on the host side
// changes: through it no change of a line can be shown, only its reading.
class GadgetLines : public testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", "/tmp/config", 1);
    win32::SetProgramName(kProgramName);
    GadgetAcm::Build();
    far_ = std::make_unique<GadgetAcm>();
    ASSERT_TRUE(far_->Ready()) << "no /dev/ttyGS0";
    if (!GadgetAcm::Plugged()) far_->Plug();
    const std::unique_ptr<win32::SerialDeviceInfo> found = WaitForDevice("TR232G1", true);
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(win32::MapPort(1, found->device));
    port_ = OpenPort("COM1");
    ASSERT_NE(port_, INVALID_HANDLE_VALUE) << GetLastError();
  }
  void TearDown() override {
    if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
    win32::UnmapPort(1);
    if (GadgetAcm::Plugged()) far_->Unplug();
    unsetenv("XDG_CONFIG_HOME");
  }
  DWORD Status(win32::ModemLineCounts* counts = nullptr) {
    DWORD status = 0;
    EXPECT_TRUE(GetCommModemStatus(port_, &status, counts)) << GetLastError();
    return status;
  }

  std::unique_ptr<GadgetAcm> far_;
  HANDLE port_ = INVALID_HANDLE_VALUE;
};

TEST_F(GadgetLines, TheFarEndsCloseIsWaitedForCountedAndItsOpenKeptForTheNextWait) {
  win32::ModemLineCounts before;
  EXPECT_EQ(Status(&before), DWORD{MS_DSR_ON | MS_RLSD_ON | MS_CTS_ON});
  ASSERT_TRUE(before.counted) << "cdc_acm counts the lines' changes";

  ASSERT_TRUE(SetCommMask(port_, EV_RXFLAG | EV_DSR | EV_RLSD));
  DWORD events = 99;
  BOOL waited = FALSE;
  Clock::time_point ended;
  std::thread waiting([&] {
    waited = WaitCommEvent(port_, &events, nullptr);
    ended = Clock::now();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const Clock::time_point closed = Clock::now();
  far_.reset();
  waiting.join();
  ASSERT_TRUE(waited) << GetLastError();
  std::printf("the far end's close seen after %.1f ms\n",
              std::chrono::duration<double, std::milli>(ended - closed).count());
  // Both lines in the one notification; a slower one may end the wait at
  // the first.
  EXPECT_NE(events & (EV_DSR | EV_RLSD), 0u);
  EXPECT_EQ(events & ~DWORD{EV_DSR | EV_RLSD}, 0u);

  win32::ModemLineCounts after;
  EXPECT_EQ(Status(&after), DWORD{MS_CTS_ON});
  EXPECT_EQ(after.dsr - before.dsr, 1u);
  EXPECT_EQ(after.rlsd - before.rlsd, 1u);
  EXPECT_EQ(after.cts, before.cts);
  EXPECT_EQ(after.ring, before.ring);

  // The far end back before the next wait: that wait ends at once with it.
  if ((events & EV_RLSD) == 0 || (events & EV_DSR) == 0) {
    ASSERT_TRUE(WaitCommEvent(port_, &events, nullptr));
  }
  far_ = std::make_unique<GadgetAcm>();
  ASSERT_TRUE(far_->Ready());
  for (int i = 0; i < 100 && (Status() & MS_DSR_ON) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(WaitCommEvent(port_, &events, nullptr)) << GetLastError();
  EXPECT_NE(events & (EV_DSR | EV_RLSD), 0u);
  EXPECT_EQ(Status(), DWORD{MS_DSR_ON | MS_RLSD_ON | MS_CTS_ON});
}

// DTR and RTS driven by hand reach the gadget's end as its lines.
TEST_F(GadgetLines, EscapeCommFunctionOnDtrAndRtsIsTaken) {
  for (DWORD function : {CLRDTR, SETDTR, CLRRTS, SETRTS}) EXPECT_TRUE(EscapeCommFunction(port_, function)) << function;
}

// Two clones with one serial number, as FTDI clones and CP210x boards that
// all say "0001" are: QEMU's chip plugged twice with the same serial= on
// sockets 1 and 2. Such a serial number identifies neither. A port given by
// the by-id name while one was alone moves to the socket it was given in
// once the twin comes (udev gives the name to the one plugged last), and
// the twin is given a port of its own by its socket; a by-id name mapped by
// hand is warned of; a session on one is not reopened on the other, only
// on the same adapter back in its socket.
class Clone : public Adapter {
 public:
  Clone(const char* id, const char* chardev, int socket) : id_(id), chardev_(chardev), socket_(socket) {}
  void Unplug() override { host::Tell(std::string("unplug ") + id_); }
  void Plug() override {
    const std::string device = std::string("device_add usb-serial,id=") + id_ +
                               ",bus=xhci.0,port=" + std::to_string(socket_) + ",chardev=" + chardev_ +
                               ",serial=" + kSerial;
    std::string refusal;
    for (int attempt = 0; attempt < 5; ++attempt) {
      refusal = host::Monitor(device);
      if (refusal.empty()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    ADD_FAILURE() << "device_add: " << refusal;
  }
  void FarSend(const std::string& bytes) override { host::FarSend(chardev_, bytes); }
  std::string FarReceive(size_t count, int ms) override { return host::FarWait(chardev_, count, ms); }

  static constexpr const char* kSerial = "A50285BI";
  static constexpr const char* kById = "/dev/serial/by-id/usb-QEMU_QEMU_USB_SERIAL_A50285BI-if00-port0";

 private:
  const char* id_;
  const char* chardev_;
  int socket_;
};

// The kernel names of the devices present with this serial number.
std::vector<std::string> NodesWithSerial(const std::string& serial) {
  std::vector<std::string> nodes;
  for (const win32::SerialDeviceInfo& info : win32::ListSerialDevices()) {
    if (info.serial == serial) nodes.push_back(info.name);
  }
  return nodes;
}

// Waits until exactly these nodes have the serial number; those there then.
std::vector<std::string> WaitForNodes(const std::string& serial, const std::vector<std::string>& expected) {
  const auto start = Clock::now();
  std::vector<std::string> nodes = NodesWithSerial(serial);
  while (nodes != expected && MillisecondsSince(start) < 5000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    nodes = NodesWithSerial(serial);
  }
  return nodes;
}

// Waits for a new node with the serial number, not one of those known.
std::string WaitForNewNode(const std::string& serial, const std::vector<std::string>& known) {
  const auto start = Clock::now();
  while (MillisecondsSince(start) < 5000) {
    for (const std::string& node : NodesWithSerial(serial)) {
      if (std::find(known.begin(), known.end(), node) == known.end()) return node;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

// The by-path name udev gives a tty of a USB adapter, from its place in
// sysfs: pci-<controller>-usb-0:<socket>:<interface>-port0.
std::string ByPathOf(const std::string& node) {
  char place[4096];
  if (realpath(("/sys/class/tty/" + node + "/device").c_str(), place) == nullptr) return {};
  std::string controller, interface;
  std::istringstream parts(place);
  for (std::string part; std::getline(parts, part, '/');) {
    if (part.compare(0, 5, "0000:") == 0) controller = part;
    if (part.find(':') != std::string::npos && part.find('-') != std::string::npos) interface = part;
  }
  const size_t dash = interface.find('-');
  return "/dev/serial/by-path/pci-" + controller + "-usb-0:" + interface.substr(dash + 1) + "-port0";
}

void LinkTo(const std::string& link, const std::string& node) {
  unlink(link.c_str());
  ASSERT_EQ(symlink(("../../" + node).c_str(), link.c_str()), 0) << link;
}

bool Sends(HANDLE port, Adapter& to, const std::string& bytes) {
  DWORD moved = 0;
  return WriteFile(port, bytes.data(), static_cast<DWORD>(bytes.size()), &moved, nullptr) && moved == bytes.size() &&
         to.FarReceive(bytes.size(), 3000) == bytes;
}

TEST(ClonesOnFtdi, OneSerialNumberOnTwoAdaptersIdentifiesNeitherTheirSocketsTellThemApart) {
  setenv("XDG_CONFIG_HOME", "/tmp/config-clones", 1);
  win32::SetProgramName(kProgramName);
  mkdir("/dev/serial", 0755);
  mkdir("/dev/serial/by-id", 0755);
  mkdir("/dev/serial/by-path", 0755);
  Clone first("clone_a", "clone1", 1), second("clone_b", "clone2", 2);

  // The first alone: given a port by its by-id name, which is its own.
  first.Plug();
  const std::string node_a = WaitForNewNode(Clone::kSerial, {});
  ASSERT_FALSE(node_a.empty()) << "the first clone is not listed";
  const std::string path_a = ByPathOf(node_a);
  LinkTo(Clone::kById, node_a);
  LinkTo(path_a, node_a);
  const PortsRun alone = RunPorts({});
  std::printf("%s", alone.out.c_str());
  unsigned port_a = 0;
  for (unsigned n = 1; n <= 4; ++n) {
    if (win32::DescribePortMapEntry(n).link == Clone::kById) port_a = n;
  }
  ASSERT_NE(port_a, 0u) << "no port given by the by-id name:\n" << alone.out;

  // The twin comes, and udev gives it the by-id name.
  second.Plug();
  const std::string node_b = WaitForNewNode(Clone::kSerial, {node_a});
  ASSERT_FALSE(node_b.empty()) << "the second clone is not listed";
  const std::string path_b = ByPathOf(node_b);
  ASSERT_NE(path_a, path_b);
  LinkTo(Clone::kById, node_b);
  LinkTo(path_b, node_b);
  const PortsRun twins = RunPorts({});
  std::printf("%s", twins.out.c_str());
  EXPECT_EQ(win32::DescribePortMapEntry(port_a).link, path_a) << "the port went with the by-id name";
  EXPECT_EQ(win32::DescribePortMapEntry(port_a).device, "/dev/" + node_a);
  unsigned port_b = 0;
  for (unsigned n = 1; n <= 4; ++n) {
    if (win32::DescribePortMapEntry(n).device == "/dev/" + node_b) port_b = n;
  }
  ASSERT_NE(port_b, 0u) << "the twin has no port:\n" << twins.out;
  EXPECT_EQ(win32::DescribePortMapEntry(port_b).link, path_b) << "a by-id name that both share";
  EXPECT_TRUE(Has(twins.out, win32::PortName(port_b) + " est donné de lui-même")) << twins.out;

  // By hand to the by-id name they share: warned, with the socket's name.
  const PortsRun by_hand = RunPorts({"COM1", Clone::kById});
  EXPECT_EQ(by_hand.status, 0) << by_hand.out;
  EXPECT_TRUE(Has(by_hand.out, std::string("Attention : ") + Clone::kById +
                                   " n'est pas à cet adaptateur seul : un autre adaptateur branché a le même numéro "
                                   "de série (A50285BI)"))
      << by_hand.out;
  EXPECT_TRUE(Has(by_hand.out, "testrs232-ports COM1 " + path_b)) << by_hand.out;

  // A session on COM1, on the second (udev's by-id holder): unplugged, it
  // is not reopened on the first, which takes the by-id name.
  HANDLE port = OpenLine("COM1");
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
  DCB dcb{};
  FillLineBlock(dcb, "COM1", CBR_9600, NOPARITY, 8, ONESTOPBIT);
  ASSERT_TRUE(SetCommState(port, &dcb)) << GetLastError();
  const OpenedPort opened = DescribeOpenedPort("COM1", dcb);
  COMMTIMEOUTS timeouts{0, 0, 3000, 0, 3000};
  ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
  first.FarReceive(1000, 200);
  second.FarReceive(1000, 200);
  EXPECT_TRUE(Sends(port, second, "B\r")) << "COM1 is not on the second";

  second.Unplug();
  unlink(path_b.c_str());
  LinkTo(Clone::kById, node_a);
  ASSERT_EQ(WaitForNodes(Clone::kSerial, {node_a}), std::vector<std::string>{node_a});
  EXPECT_TRUE(DeviceGone(port));
  HANDLE wrong = ReopenSameAdapter(opened);
  EXPECT_EQ(wrong, INVALID_HANDLE_VALUE) << "reopened on the first";
  if (wrong != INVALID_HANDLE_VALUE) {
    EXPECT_FALSE(Sends(wrong, first, "A\r")) << "and sent there";
    CloseHandle(wrong);
  }

  // Back in its socket, under another node: reopened there, and the
  // frame goes to it, not to the first.
  second.Plug();
  const std::string back = WaitForNewNode(Clone::kSerial, {node_a});
  ASSERT_FALSE(back.empty());
  EXPECT_NE(back, node_b) << "the kernel gave the old node again";
  EXPECT_EQ(ByPathOf(back), path_b);
  LinkTo(Clone::kById, back);
  LinkTo(path_b, back);
  HANDLE fresh = ReopenSameAdapter(opened);
  ASSERT_NE(fresh, INVALID_HANDLE_VALUE) << GetLastError();
  ASSERT_TRUE(SetCommTimeouts(fresh, &timeouts));
  first.FarReceive(1000, 200);
  second.FarReceive(1000, 200);
  EXPECT_TRUE(Sends(fresh, second, "B2\r"));
  EXPECT_EQ(first.FarReceive(1, 300), "") << "the first received it";
  CloseHandle(fresh);
  CloseHandle(port);

  for (unsigned n = 1; n <= 4; ++n) win32::UnmapPort(n);
  unlink("/tmp/config-clones/testrs232/automatic-ports");
  first.Unplug();
  second.Unplug();
  for (const std::string& link : {std::string(Clone::kById), path_a, path_b}) unlink(link.c_str());
  EXPECT_TRUE(WaitForNodes(Clone::kSerial, {}).empty());
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
