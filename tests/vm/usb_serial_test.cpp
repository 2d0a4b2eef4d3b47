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
// What the guest cannot show: there is no udev, so no /dev/serial/by-id; a
// link made here as udev names it stands for one. The emulated FTDI chip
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
  static constexpr const char* kDevice = "usb-serial,id=ftdi0,bus=xhci.0,chardev=ftdi,serial=TR232F1";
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

}  // namespace
