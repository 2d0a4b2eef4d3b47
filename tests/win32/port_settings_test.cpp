// An open port on a pseudo-terminal: opening again at once, the settings
// the far end sees, what GetCommState reads back.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

#include "tests/support/pty_port.h"
#include "tests/win32/open_port.h"

namespace {

// The map is declared before the pseudo-terminal because pty is built from it, and members are
// built in the order of their declaration.
class PortSettings : public testing::Test {
 protected:
  // COM3 open and set to the block; a failure ends the test.
  HANDLE OpenSetTo(DCB& dcb) {
    HANDLE port = OpenPort("COM3");
    EXPECT_NE(port, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetCommState(port, &dcb)) << GetLastError();
    // An ASSERT cannot be used in a function that returns a value, and an EXPECT lets it go on;
    // the exception is what stops the test here. HasFailure also counts failures from earlier in
    // the same test.
    if (testing::Test::HasFailure()) throw std::runtime_error("COM3 cannot be set up");
    return port;
  }

  PortMap map;
  PtyPort pty{map, 3};
};

// A lock or an exclusive mode that outlived CloseHandle would make the second round's open fail.
TEST_F(PortSettings, OpensClosesAndOpensAgainAtOnce) {
  for (int round = 0; round < 3; ++round) {
    HANDLE port = OpenPort("COM3");
    ASSERT_NE(port, INVALID_HANDLE_VALUE) << "round " << round << ": " << GetLastError();
    EXPECT_TRUE(CloseHandle(port));
  }
  HANDLE lower = OpenPort("com3");
  ASSERT_NE(lower, INVALID_HANDLE_VALUE) << "names in any case";
  EXPECT_TRUE(CloseHandle(lower));
}

TEST_F(PortSettings, FreshPortIsRawWithNoTimeouts) {
  HANDLE port = OpenPort("COM3");
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  const termios t = pty.FarEndSettings();
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
  EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});

  // Filled with values other than zero, so that the zeros expected below can only come from the
  // call.
  COMMTIMEOUTS timeouts{1, 2, 3, 4, 5};
  ASSERT_TRUE(GetCommTimeouts(port, &timeouts));
  EXPECT_EQ(timeouts.ReadIntervalTimeout, 0u);
  EXPECT_EQ(timeouts.ReadTotalTimeoutMultiplier, 0u);
  EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 0u);
  EXPECT_EQ(timeouts.WriteTotalTimeoutMultiplier, 0u);
  EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, 0u);

  COMMTIMEOUTS set{65535, 0, 5000, 0, 0};
  ASSERT_TRUE(SetCommTimeouts(port, &set));
  ASSERT_TRUE(GetCommTimeouts(port, &timeouts));
  EXPECT_EQ(timeouts.ReadIntervalTimeout, 65535u);
  EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 5000u);
  EXPECT_TRUE(SetCommMask(port, EV_RXFLAG));
  CloseHandle(port);
}

// The speed stands here twice: baud is the number that goes into the DCB, speed the termios
// constant that the far end must then show.
struct FarEndRow {
  DWORD baud;
  speed_t speed;
  BYTE stop;
  bool xon_xoff;
};

// Names the row in GoogleTest's messages. StopBits is a BYTE, which a stream would print as a
// character, hence the int.
std::ostream& operator<<(std::ostream& out, const FarEndRow& row) {
  return out << row.baud << " baud, stop " << int(row.stop) << (row.xon_xoff ? ", XON/XOFF" : "");
}

class FarEndSees : public PortSettings, public testing::WithParamInterface<FarEndRow> {};

// What a pseudo-terminal keeps: speed, stop bits, XON/XOFF.
TEST_P(FarEndSees, SpeedStopBitsAndXonXoff) {
  const FarEndRow& row = GetParam();
  HANDLE port = OpenPort("COM3");
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  DCB dcb{};
  ASSERT_TRUE(BuildCommDCBA("COM3", &dcb));
  dcb.BaudRate = row.baud;
  dcb.Parity = NOPARITY;
  dcb.ByteSize = 8;
  dcb.StopBits = row.stop;
  dcb.fOutX = dcb.fInX = row.xon_xoff;
  dcb.EvtChar = 13;
  ASSERT_TRUE(SetCommState(port, &dcb)) << GetLastError();

  const termios t = pty.FarEndSettings();
  EXPECT_EQ(cfgetospeed(&t), row.speed);
  EXPECT_EQ((t.c_cflag & CSTOPB) != 0, row.stop == TWOSTOPBITS);
  EXPECT_EQ((t.c_iflag & IXON) != 0, row.xon_xoff);
  EXPECT_EQ((t.c_iflag & IXOFF) != 0, row.xon_xoff);
  // The test sets no XonChar or XoffChar of its own, so the usual Ctrl-Q and Ctrl-S have to be
  // there without being asked for.
  if (row.xon_xoff) {
    EXPECT_EQ(t.c_cc[VSTART], 0x11);
    EXPECT_EQ(t.c_cc[VSTOP], 0x13);
  }

  // Read into a fresh block, so that nothing of what was asked can pass for what was read back.
  DCB back{};
  ASSERT_TRUE(GetCommState(port, &back));
  EXPECT_EQ(back.BaudRate, row.baud);
  EXPECT_EQ(back.StopBits, row.stop);
  EXPECT_EQ(back.fOutX, row.xon_xoff ? 1u : 0u);
  EXPECT_EQ(back.EvtChar, 13);
  CloseHandle(port);
}

// Data bits and parity are the one thing a pseudo-terminal keeps to itself:
// every framing the window offers, with every line request, is accepted.
TEST_F(PortSettings, EveryFramingIsAcceptedWhateverTheLines) {
  HANDLE port = OpenPort("COM3");
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  // Two sizes, three parities and two line requests make twelve blocks, all set on the same open
  // port, each over the one before. The speed must still be 1200 after each.
  for (BYTE bits : {7, 8})
    for (BYTE parity : {NOPARITY, ODDPARITY, EVENPARITY})
      for (DWORD lines : {DTR_CONTROL_DISABLE, DTR_CONTROL_ENABLE}) {
        DCB dcb = WindowDcb(CBR_1200, parity, bits, ONESTOPBIT);
        dcb.fDtrControl = lines;
        dcb.fRtsControl = lines;
        EXPECT_TRUE(SetCommState(port, &dcb))
            << int(bits) << " bits, parity " << int(parity) << ", lines " << lines << ": error " << GetLastError();
        const termios far = pty.FarEndSettings();
        EXPECT_EQ(cfgetospeed(&far), B1200);
      }
  CloseHandle(port);
}

// The four rows pair one and two stop bits with XON/XOFF on and off, each pair at a speed of its
// own. A setting that leaked into the other's flag would show in at least one row.
INSTANTIATE_TEST_SUITE_P(Choices, FarEndSees,
                         testing::Values(FarEndRow{CBR_9600, B9600, ONESTOPBIT, false},
                                         FarEndRow{CBR_4800, B4800, TWOSTOPBITS, true},
                                         FarEndRow{CBR_2400, B2400, ONESTOPBIT, true},
                                         FarEndRow{CBR_1200, B1200, TWOSTOPBITS, false}));

// Only the speed and the byte size are filled in; the rest stays as the zeroed block and
// BuildCommDCBA left it.
TEST_F(PortSettings, BuildCommDcbDefaultsAreAccepted) {
  HANDLE port = OpenPort("COM3");
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  DCB dcb{};
  ASSERT_TRUE(BuildCommDCBA("COM3", &dcb));
  dcb.BaudRate = CBR_9600;
  dcb.ByteSize = 8;
  EXPECT_TRUE(SetCommState(port, &dcb)) << "DTR and RTS requests on a terminal without modem lines";
  CloseHandle(port);
}

// A pseudo-terminal drops parity and data bits: GetCommState tells what is
// in force, not what was asked.
TEST_F(PortSettings, GetCommStateReadsBackWhatIsInForce) {
  DCB dcb = WindowDcb(CBR_2400, EVENPARITY, 7, TWOSTOPBITS);
  HANDLE port = OpenSetTo(dcb);
  const termios t = pty.FarEndSettings();
  DCB back{};
  ASSERT_TRUE(GetCommState(port, &back));
  EXPECT_EQ(back.BaudRate, 2400u);
  EXPECT_EQ(back.StopBits, TWOSTOPBITS);
  // Size and parity are expected from the terminal's own flags, not from the 7 bits and even
  // parity asked: where the terminal has gone back to CS8 without PARENB, the answer must be 8 and
  // NOPARITY.
  EXPECT_EQ(back.ByteSize, (t.c_cflag & CSIZE) == CS7 ? 7 : 8);
  EXPECT_EQ(back.Parity, (t.c_cflag & PARENB) ? EVENPARITY : NOPARITY);
  CloseHandle(port);
}

TEST_F(PortSettings, RefusedBlockChangesNothing) {
  DCB dcb = WindowDcb(CBR_9600, NOPARITY, 8, ONESTOPBIT);
  HANDLE port = OpenSetTo(dcb);
  const termios before = pty.FarEndSettings();

  DCB refused = dcb;
  // Linux's termios has no constant for 14400 baud, so the block must be refused for its speed.
  // The stop bits and XON/XOFF changed beside it are valid by themselves: were they applied before
  // the speed is checked, c_cflag or c_iflag would differ below.
  refused.BaudRate = 14400;
  refused.StopBits = TWOSTOPBITS;
  refused.fOutX = 1;
  EXPECT_FALSE(SetCommState(port, &refused));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  const termios after = pty.FarEndSettings();
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  CloseHandle(port);
}

}  // namespace
