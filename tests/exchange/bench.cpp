/*
 * Provides the far side of the exchange suite: a pseudo-terminal pair made on the spot, or one or
 * two named devices, as the environment asks. The first call of TheBench makes the bench and then
 * a private port map with COM1 on its near end; both last until the process exits. The far end's
 * bytes go through far_fd_ and its modem lines through lines_fd_, which are one descriptor when
 * two devices are named. Before a case runs, Missing gives the reason why the bench cannot show
 * it, or an empty string. The free functions build frames, framings and time bounds from a Line.
 */
#include "tests/exchange/bench.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "devices/devices.h"
#include "port_map/program_name.h"
#include "tests/support/program_run.h"

namespace exchange_bench {
namespace {

// The reason comes from errno, so this must follow the failed call before another call can change
// it.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Commas and white space both separate, and a run of them gives no empty word: "a, b" yields a and
// b.
std::vector<std::string> Words(std::string text) {
  for (char& c : text)
    if (c == ',') c = ' ';
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A path that cannot be resolved comes back as given, so callers need no error case.
std::string Resolved(const std::string& path) {
  char real[PATH_MAX];
  return realpath(path.c_str(), real) != nullptr ? real : path;
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Unix98 pseudo-terminal slaves have majors 136 to 143.
bool IsPseudoTerminal(const std::string& device) {
  struct stat node {};
  return stat(device.c_str(), &node) == 0 && S_ISCHR(node.st_mode) && major(node.st_rdev) >= 136 &&
         major(node.st_rdev) <= 143;
}

// The USB device (its sysfs folder) that a tty hangs on, "" if none.
std::string UsbDeviceOf(const std::string& device) {
  std::string path = Resolved("/sys/class/tty/" + BaseName(Resolved(device)) + "/device");
  // Up from the tty's interface (1-2:1.0) to the device (1-2), which holds idVendor.
  for (; path.size() > 1; path = path.substr(0, path.rfind('/'))) {
    if (access((path + "/idVendor").c_str(), F_OK) == 0) return path;
    // A path without "/usb" has no parent with it either, so the climb can end here rather than at
    // the root.
    if (path.find("/usb") == std::string::npos) break;
  }
  return "";
}

// A 16550-family UART's type number (/sys/class/tty/ttySn/type), named.
std::string UartName(const std::string& type) {
  static const char* const names[] = {"unknown", "8250",  "16450",    "16550",  "16550A", "Cirrus", "16650",
                                      "16650V2", "16750", "Startech", "16C950", "16654",  "16850",  "RSA"};
  // atoi makes 0 of an empty text, which reads as "unknown". The table covers 0 to 13: "4" gives
  // 16550A, while "14" is shown as "type 14".
  const int number = std::atoi(type.c_str());
  return number >= 0 && number < static_cast<int>(sizeof names / sizeof *names) ? names[number] : "type " + type;
}

// The device list is searched by the base name of the resolved path, so a link given in place of
// the node still finds its driver.
std::string Describe(const std::string& given) {
  const std::string device = Resolved(given);
  std::string line = given + (device != given ? " (" + device + ")" : "") + ": ";
  if (IsPseudoTerminal(device)) return line + "pseudo-terminal, no driver or chip";
  const std::string name = BaseName(device);
  for (const win32::SerialDeviceInfo& info : win32::ListSerialDevices()) {
    if (info.name != name) continue;
    line += info.driver;
    if (info.bus == "usb") {
      line += ", " + info.manufacturer + " " + info.product + " (" + info.vendor_id + ":" + info.product_id + ")";
      if (!info.serial.empty()) line += ", serial " + info.serial;
    } else {
      const std::string tty = "/sys/class/tty/" + name;
      line += ", " + UartName(FirstLine(tty + "/type")) + " UART at " + FirstLine(tty + "/port") + " on " + info.bus;
    }
    return line;
  }
  return line + "not in the kernel's list of serial devices";
}

// Raw, local, non-blocking: the far end as an instrument.
int OpenInstrument(const std::string& device) {
  // O_NONBLOCK keeps the open from waiting for a carrier and lets FarSend and FarReceive do their
  // waiting in poll. O_NOCTTY keeps the device from becoming the controlling terminal.
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) Fail("open " + device);
  SetRawFraming(fd, Line{CBR_9600, 8, NOPARITY, ONESTOPBIT});
  return fd;
}

// The port map of this process, in a folder of its own: COM1 is the near end.
class PortMap {
 public:
  explicit PortMap(const std::string& near) {
    win32::SetProgramName(kProgramName);
    std::string name = (std::filesystem::temp_directory_path() / "testrs232-bench-XXXXXX").string();
    // mkdtemp replaces the X's in name itself, so the folder's real name is there only after this
    // call.
    if (mkdtemp(name.data()) == nullptr) Fail("mkdtemp");
    directory_ = name;
    // Must come before MapPort, so that COM1 is entered in this folder and not in the user's own
    // map.
    setenv("XDG_CONFIG_HOME", directory_.c_str(), 1);
    if (!win32::MapPort(1, near)) throw std::runtime_error("cannot map COM1 to " + near);
  }
  ~PortMap() {
    win32::UnmapPort(1);
    // The map's turn leaves its lock file beside the links.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  // A copy's destructor would unmap COM1 and delete the folder while the first object still needs
  // them.
  PortMap(const PortMap&) = delete;
  PortMap& operator=(const PortMap&) = delete;

 private:
  std::string directory_;
};

// Shared by the pair made here and by named devices that turn out to be pseudo-terminals. An empty
// answer means that nothing stands in the way.
std::string PseudoTerminalMissing(Need need) {
  if (need == kModemLines) return "a pseudo-terminal has no modem lines";
  if (need == kRealFraming) return "a pseudo-terminal drops parity and data bits: no bits on a wire";
  if (need == kPacing) return "a pseudo-terminal passes bytes at once, at no baud rate";
  return "";
}

// A pair made here: the slave is the port, the master the far end. The two
// share one termios, which the port sets alone.
class PseudoTerminalBench : public Bench {
 public:
  PseudoTerminalBench() {
    char slave_name[256];
    if (openpty(&far_fd_, &slave_, slave_name, nullptr, nullptr) != 0) Fail("openpty");
    // FarSend and FarReceive count on EAGAIN from the master to fall back to poll; a blocking
    // master would outlast their time limits.
    fcntl(far_fd_, F_SETFL, fcntl(far_fd_, F_GETFL) | O_NONBLOCK);
    fcntl(far_fd_, F_SETFD, FD_CLOEXEC);
    // Neither end passes to a program started from the tests, where an inherited copy would keep
    // the pair up.
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    termios settings{};
    tcgetattr(slave_, &settings);
    // A new terminal echoes and edits lines, which would alter the bytes; raw mode is set before
    // any pass.
    cfmakeraw(&settings);
    tcsetattr(slave_, TCSANOW, &settings);
    near_device_ = slave_name;
  }
  std::string Name() const override { return "pseudo-terminal pair"; }
  std::vector<std::string> Adapters() const override { return {Describe(near_device_) + ", far end its master"}; }
  std::string Missing(Need need) const override {
    if (need == kUnplug) return "no USB adapter (the system tests hang a pseudo-terminal up)";
    return PseudoTerminalMissing(need);
  }
  // Left empty because setting the master would overwrite the framing the port has just applied to
  // the shared termios.
  void FarFraming(const Line&) const override {}
  ~PseudoTerminalBench() override {
    close(far_fd_);
    close(slave_);
  }

 private:
  int slave_ = -1;  // kept open so that the pair stays up between opens
};

// Named devices: real ports, or a test machine's UARTs (emulated), or
// pseudo-terminals named as ports (which then show what a pair shows).
class DeviceBench : public Bench {
 public:
  DeviceBench(const std::vector<std::string>& devices, bool emulated)
      : devices_(devices), emulated_(emulated), unplug_by_hand_(Environment("TESTRS232_UNPLUG") == "hand") {
    near_device_ = devices.at(0);
    // One pseudo-terminal among the names is enough to put its limits on the whole bench.
    for (const std::string& device : devices) pseudo_ |= IsPseudoTerminal(Resolved(device));
    // On a loopback plug the far end's lines are the port's own, read on a
    // descriptor opened before the port is (which then holds it alone).
    if (devices.size() > 1) {
      // One descriptor under two names: the destructor closes it through lines_fd_ alone.
      far_fd_ = lines_fd_ = OpenInstrument(devices.at(1));
    } else {
      lines_fd_ = OpenInstrument(near_device_);
    }
    usb_ = UsbDeviceOf(near_device_);
    // For a port that is not on USB power_ stays empty, and access to an empty path fails.
    if (!usb_.empty()) power_ = usb_ + "/port/disable";
  }

  std::string Name() const override {
    if (emulated_) return "two UARTs of a test machine, joined by its harness";
    std::string name = devices_.size() > 1 ? "two ports joined by a null-modem cable" : "one port with a loopback plug";
    return pseudo_ ? name + " (pseudo-terminals named as ports)" : name;
  }
  std::vector<std::string> Adapters() const override {
    std::vector<std::string> lines;
    for (const std::string& device : devices_) lines.push_back(Describe(device));
    return lines;
  }
  std::string Missing(Need need) const override {
    // The number of devices alone settles this need, whatever kind they are.
    if (need == kTwoEnds) return devices_.size() > 1 ? "" : "one port with a loopback plug: no far end of its own";
    if (pseudo_ && !PseudoTerminalMissing(need).empty()) return PseudoTerminalMissing(need);
    if (emulated_) {
      if (need == kModemLines) return "the emulated UARTs hold CTS, DSR and DCD high, whatever the far end does";
      if (need == kRealFraming) return "the emulated UART hands whole bytes on: no parity bit, no word length";
      if (need == kPacing) return "the emulated UART sends at once, at no baud rate";
    }
    if (need == kUnplug) {
      if (usb_.empty()) return near_device_ + " is not a USB adapter";
      // Either the power file is writable, or unplugging by hand was asked for and standard input
      // is a terminal, so that somebody can be there to do it.
      if (access(power_.c_str(), W_OK) != 0 && !(unplug_by_hand_ && isatty(STDIN_FILENO)))
        return "no power control of " + near_device_ + "'s USB port (" + power_ +
               " is not writable here) and no TESTRS232_UNPLUG=hand on a terminal";
    }
    return "";
  }

  ~DeviceBench() override { close(lines_fd_); }

  // A descriptor left open on a device gone keeps its number taken: the
  // adapter would come back under another name.
  bool Unplug() const override {
    if (access(power_.c_str(), W_OK) == 0) {
      // The temporary stream closes at the end of the statement, so the value is written out
      // before the wait begins.
      std::ofstream(power_) << "1";
    } else {
      std::cerr << "\n>>> Unplug " << near_device_ << " now.\n" << std::flush;
    }
    const bool gone = WaitFor(false, 10);
    // Only on a loopback plug does lines_fd_ belong to the device that went. With two ports it is
    // the far one's and stays open.
    if (gone && Loopback()) {
      close(lines_fd_);
      lines_fd_ = -1;
    }
    return gone;
  }
  bool Replug() const override {
    if (access(power_.c_str(), W_OK) == 0) {
      std::ofstream(power_) << "0";
    } else {
      std::cerr << "\n>>> Plug " << near_device_ << " back in.\n" << std::flush;
    }
    // udev gives the node its group a little after it appears.
    const bool back = WaitFor(true, 30);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Negative only after Unplug closed it on a loopback plug; otherwise the descriptor is still
    // in use.
    if (back && lines_fd_ < 0) lines_fd_ = OpenInstrument(near_device_);
    return back;
  }

 private:
  bool WaitFor(bool present, int seconds) const {
    // Looks every 100 ms, the first time at once: 10 seconds make 100 looks, and a state already
    // reached costs no wait.
    for (int tenth = 0; tenth < seconds * 10; ++tenth) {
      if ((access(near_device_.c_str(), F_OK) == 0) == present) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  std::vector<std::string> devices_;
  bool emulated_ = false;
  bool pseudo_ = false;
  bool unplug_by_hand_ = false;
  std::string usb_, power_;
};

std::unique_ptr<Bench> MakeBench() {
  const std::string kind = Environment("TESTRS232_BENCH");
  const std::vector<std::string> devices = Words(Environment("TESTRS232_PORTS"));
  // An unset or empty variable also means the pair, and TESTRS232_PORTS is then not looked at.
  if (kind.empty() || kind == "pty") return std::make_unique<PseudoTerminalBench>();
  if ((kind != "hw" && kind != "vm") || devices.empty() || devices.size() > 2)
    throw std::runtime_error("TESTRS232_BENCH=hw or vm takes TESTRS232_PORTS, one or two devices");
  return std::make_unique<DeviceBench>(devices, kind == "vm");
}

// The order of the members matters: map is built from bench, so bench must come first, and map is
// taken down before it.
struct Setup {
  std::unique_ptr<Bench> bench = MakeBench();
  PortMap map{bench->NearDevice()};
};

speed_t Speed(DWORD baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    // A rate without a case here becomes 9600 unannounced, so a new rate in WindowLines needs its
    // own case.
    default: return B9600;
  }
}

}  // namespace

const Bench& TheBench() {
  // Built by the first call. If building throws, the exception reaches that caller and the next
  // call tries again.
  static Setup setup;
  return *setup.bench;
}

std::string Missing(std::initializer_list<Need> needs) {
  // The first need that is not met gives the reason, so the order of the list decides which one is
  // reported.
  for (Need need : needs) {
    const std::string reason = TheBench().Missing(need);
    if (!reason.empty()) return reason;
  }
  return "";
}

void Bench::FarSend(const std::string& bytes) const {
  for (size_t sent = 0; sent < bytes.size();) {
    // write may take only part of the bytes; the next round goes on from sent.
    const ssize_t put = write(far_fd_, bytes.data() + sent, bytes.size() - sent);
    if (put > 0) {
      sent += static_cast<size_t>(put);
    } else if (put < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd entry{far_fd_, POLLOUT, 0};
      // The 100 ms only pace the retries; they do not limit the whole send.
      poll(&entry, 1, 100);
    } else {
      Fail("write at the far end");
    }
  }
}

// Returns what has come by the time limit, possibly less than count or nothing, and leaves the
// verdict to the caller.
std::string Bench::FarReceive(size_t count, int within_ms) const {
  std::string received;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(within_ms);
  while (received.size() < count) {
    char chunk[256];
    // Asks for no more than is still wanted, so surplus bytes stay for the next call: with 80 of
    // 100 received it asks for 20.
    const ssize_t got = read(far_fd_, chunk, std::min(sizeof chunk, count - received.size()));
    if (got > 0) {
      received.append(chunk, static_cast<size_t>(got));
      continue;
    }
    // A read of 0 bytes is no end here: with VMIN and VTIME at 0 it means that nothing waits yet.
    // Only a real error stops the loop early.
    if (got < 0 && errno != EAGAIN && errno != EINTR) break;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    // The time is checked only after a read that found nothing, so bytes already waiting are taken
    // even with a limit of 0.
    if (left <= 0) break;
    pollfd entry{far_fd_, POLLIN, 0};
    poll(&entry, 1, static_cast<int>(left));
  }
  return received;
}

void Bench::FarDiscard() const {
  if (far_fd_ >= 0) {
    tcflush(far_fd_, TCIOFLUSH);
  } else {
    tcflush(lines_fd_, TCIFLUSH);  // the terminal's, whichever descriptor asks
  }
}

void Bench::FarFraming(const Line& line) const {
  // A loopback plug has no second side to set: the port's own framing serves both ways.
  if (far_fd_ >= 0) SetRawFraming(far_fd_, line);
}

void Bench::FarOutputs(bool dtr, bool rts) const {
  // Raising and lowering are separate calls on just these two bits, so other modem bits stay as
  // they are. With dtr true and rts false, DTR is raised and RTS lowered, which a null-modem cable
  // shows the port as CTS low.
  int set = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
  int clear = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
  if (set != 0) ioctl(lines_fd_, TIOCMBIS, &set);
  if (clear != 0) ioctl(lines_fd_, TIOCMBIC, &clear);
}

Lines Bench::FarInputs() const {
  int bits = 0;
  if (ioctl(lines_fd_, TIOCMGET, &bits) != 0) return {};
  return Lines{(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0, (bits & TIOCM_CAR) != 0};
}

void Bench::FarDrain() const {
  if (far_fd_ >= 0) tcdrain(far_fd_);
}

std::string Frame(BYTE data_bits, size_t count, bool printable) {
  std::string frame;
  for (size_t i = 0; frame.size() < count; ++i) {
    // 37 is odd, so 256 steps in a row pass through every byte value once: 11, 48, 85, 122, 159
    // and so on. The loop counts bytes kept, so skipped values do not shorten the frame.
    unsigned value = static_cast<unsigned>((i * 37 + 11) % 256);
    // Masked before the checks below, so a value that folds onto a skipped one is left out too:
    // 0x91 becomes 0x11.
    if (data_bits == 7) value &= 0x7f;
    // Code page 1252's letters above 0x7f, and the printable ASCII.
    if (printable && (value < 0x20 || value == 0x7f || (value > 0x7f && value < 0xc0))) continue;
    // XON and XOFF would be swallowed, or would stop the output, on a port with software flow
    // control.
    if (value == 0x11 || value == 0x13) continue;
    frame += static_cast<char>(value);
  }
  return frame;
}

void SetRawFraming(int fd, const Line& line) {
  termios t{};
  // A descriptor whose settings cannot be read is left alone, without an error.
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  // Parity, stop bits and handshake may remain from an earlier case, so all are cleared before
  // line's own are set. Without HUPCL the modem lines do not drop at close, and CLOCAL below
  // ignores the carrier.
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
  t.c_cflag |= (line.data == 7 ? CS7 : CS8) | CLOCAL | CREAD;
  if (line.parity != NOPARITY) t.c_cflag |= PARENB;
  if (line.parity == ODDPARITY) t.c_cflag |= PARODD;
  if (line.stop == TWOSTOPBITS) t.c_cflag |= CSTOPB;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetspeed(&t, Speed(line.baud));
  tcsetattr(fd, TCSANOW, &t);
}

std::string LineName(const Line& line) {
  // The index works because NOPARITY, ODDPARITY and EVENPARITY are 0, 1 and 2. 9600 baud, 8 bits,
  // no parity and one stop bit give "9600_8N1"; test names allow only letters, digits and
  // underscores.
  return std::to_string(line.baud) + "_" + std::to_string(line.data) + "NOE"[line.parity] +
         (line.stop == TWOSTOPBITS ? "2" : "1");
}

// GoogleTest finds this through the argument's namespace and shows the name in place of raw bytes
// when a case fails.
void PrintTo(const Line& line, std::ostream* out) { *out << LineName(line); }

std::vector<Line> WindowLines() {
  std::vector<Line> lines;
  // 4 speeds, 2 word lengths, 3 parities and 2 stop settings make 48 lines, each with a LineName
  // of its own, as the suite requires.
  for (DWORD baud : {CBR_9600, CBR_4800, CBR_2400, CBR_1200})
    for (BYTE data : {7, 8})
      for (BYTE parity : {NOPARITY, EVENPARITY, ODDPARITY})
        for (BYTE stop : {ONESTOPBIT, TWOSTOPBITS}) lines.push_back(Line{baud, data, parity, stop});
  return lines;
}

void PrintTo(const FlowChoice& choice, std::ostream* out) { *out << choice.name; }

// "RTS/CTS et DTR/DSR" raises the lines rather than asking for a handshake;
// XON/XOFF leaves them as BuildCommDCBA sets them, raised.
std::vector<FlowChoice> FlowChoices() {
  // The last two flags are what the far end should see: both lines low for the first choice, both
  // high for the others.
  return {FlowChoice{"Aucun", 0, DTR_CONTROL_DISABLE, RTS_CONTROL_DISABLE, false, false, false},
          FlowChoice{"RtsCtsDtrDsr", 1, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE, false, true, true},
          FlowChoice{"XonXoff", 2, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE, true, true, true}};
}

Lines AwaitFarInputs(const FlowChoice& choice) {
  Lines seen;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  // Looks at least once and returns the last state seen even when it never matched, so the test
  // can say which line is wrong.
  do {
    seen = TheBench().FarInputs();
    if (seen.cts == choice.rts && seen.dsr == choice.dtr && seen.dcd == choice.dtr) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < end);
  return seen;
}

void PrintTo(const Mismatch& mismatch, std::ostream* out) { *out << mismatch.name; }

std::vector<Mismatch> Mismatches() {
  const Line n81{CBR_9600, 8, NOPARITY, ONESTOPBIT};
  // In each entry the port's line comes first and the far end's second. The parity pairs both take
  // ten bits a character, 1 + 7 + 1 + 1 and 1 + 8 + 1, so the timing agrees and only the bit after
  // the seventh differs in meaning.
  return {Mismatch{"Speed9600Against2400", n81, Line{CBR_2400, 8, NOPARITY, ONESTOPBIT}},
          Mismatch{"Parity7E1Against8N1", Line{CBR_9600, 7, EVENPARITY, ONESTOPBIT}, n81},
          Mismatch{"Parity7O1Against8N1", Line{CBR_9600, 7, ODDPARITY, ONESTOPBIT}, n81}};
}

double CharacterSeconds(const Line& line) {
  // Start bit, data, parity if there is one, and stop bits: 8N1 takes 10 bits, so at 1200 baud a
  // character lasts 10 / 1200 s, about 8.33 ms.
  const int bits = 1 + line.data + (line.parity != NOPARITY ? 1 : 0) + (line.stop == TWOSTOPBITS ? 2 : 1);
  return bits / static_cast<double>(line.baud);
}

int FrameMs(const Line& line, size_t count) {
  // Adding 0.5 before the cast rounds to the nearest millisecond: 100 characters of 8N1 at 1200
  // baud take 833.3 ms and give 833.
  return static_cast<int>(CharacterSeconds(line) * 1000.0 * static_cast<double>(count) + 0.5);
}

// Four characters' time, cut to whole milliseconds, plus a fixed 26: 8N1 at 1200 baud gives 33 +
// 26 = 59 ms, and at 9600 baud 4 + 26 = 30 ms.
int AfterLastByteMs(const Line& line) { return static_cast<int>(4 * CharacterSeconds(line) * 1000.0) + 16 + 10; }

}  // namespace exchange_bench
