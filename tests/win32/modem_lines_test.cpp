// The modem lines on a pseudo-terminal, which has none: every request on
// them fails as the platform fails a device that does not support it, and
// nothing else is touched. What they do on lines that exist is shown on the
// 8250 UART in the virtual machine (tests/vm/serial_8250_test.cpp).
#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/pty_port.h"
#include "tests/win32/open_port.h"
#include "win32/modem_lines.h"

namespace {

using std::chrono::milliseconds;

class ModemLinesOnAPty : public testing::Test {
 protected:
  void SetUp() override {
    port_ = OpenPort("COM1");
    ASSERT_NE(port_, INVALID_HANDLE_VALUE) << GetLastError();
  }
  void TearDown() override { EXPECT_TRUE(CloseHandle(port_)); }

  PortMap map_;
  PtyPort pty_{map_, 1};
  HANDLE port_ = INVALID_HANDLE_VALUE;
};

TEST_F(ModemLinesOnAPty, GetCommModemStatusIsNotSupported) {
  DWORD lines = 0xffff;
  win32::ModemLineCounts counts;
  counts.counted = true;
  counts.dsr = 3;
  EXPECT_FALSE(GetCommModemStatus(port_, &lines, &counts));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
  EXPECT_EQ(lines, 0u);
  EXPECT_FALSE(counts.counted);
  EXPECT_EQ(counts.dsr, 0u);
}

TEST_F(ModemLinesOnAPty, EscapeCommFunctionOnTheLinesAndTheBreakIsNotSupported) {
  for (DWORD function : {SETDTR, CLRDTR, SETRTS, CLRRTS, SETBREAK, CLRBREAK}) {
    EXPECT_FALSE(EscapeCommFunction(port_, function)) << function;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION) << function;
  }
  // The far end got nothing: no break became a NUL, no line a byte.
  EXPECT_EQ(pty_.Receive(1, milliseconds(50)), "");
}

TEST_F(ModemLinesOnAPty, EscapeCommFunctionRefusesWhatItDoesNotOffer) {
  for (DWORD function : {DWORD{0}, RESETDEV, DWORD{10}, MAXDWORD}) {
    EXPECT_FALSE(EscapeCommFunction(port_, function)) << function;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << function;
  }
}

// The handshake drives RTS: the platform refuses it by hand before it
// looks at the device.
TEST_F(ModemLinesOnAPty, RtsUnderTheHandshakeIsRefused) {
  DCB dcb = WindowDcb();
  dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
  ASSERT_TRUE(SetCommState(port_, &dcb)) << GetLastError();
  for (DWORD function : {SETRTS, CLRRTS}) {
    EXPECT_FALSE(EscapeCommFunction(port_, function));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

// Output held as if XOFF had come needs no line: a pseudo-terminal holds it.
TEST_F(ModemLinesOnAPty, SetXoffHoldsTheOutputUntilSetXon) {
  COMMTIMEOUTS bounded{0, 0, 0, 0, 200};
  ASSERT_TRUE(SetCommTimeouts(port_, &bounded));
  ASSERT_TRUE(EscapeCommFunction(port_, SETXOFF)) << GetLastError();
  DWORD written = 99;
  WriteFile(port_, "held", 4, &written, nullptr);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(pty_.Receive(4, milliseconds(50)), "");
  ASSERT_TRUE(EscapeCommFunction(port_, SETXON)) << GetLastError();
  ASSERT_TRUE(WriteFile(port_, "free", 4, &written, nullptr));
  EXPECT_EQ(pty_.Receive(4, milliseconds(500)), "free");
}

TEST_F(ModemLinesOnAPty, TheMaskIsKeptAndAWaitForTheLinesIsNotSupported) {
  DWORD mask = 99;
  ASSERT_TRUE(GetCommMask(port_, &mask));
  EXPECT_EQ(mask, 0u) << "a fresh port";
  ASSERT_TRUE(SetCommMask(port_, EV_RXFLAG | EV_DSR));
  ASSERT_TRUE(GetCommMask(port_, &mask));
  EXPECT_EQ(mask, EV_RXFLAG | EV_DSR);

  DWORD events = 99;
  EXPECT_FALSE(WaitCommEvent(port_, &events, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
  EXPECT_EQ(events, 0u);
}

// A wait that nothing could ever end is refused rather than left hanging.
TEST_F(ModemLinesOnAPty, AWaitForNoLineIsRefused) {
  for (DWORD mask : {DWORD{0}, EV_RXFLAG, EV_RXCHAR | EV_TXEMPTY | EV_BREAK | EV_ERR}) {
    ASSERT_TRUE(SetCommMask(port_, mask));
    DWORD events = 99;
    EXPECT_FALSE(WaitCommEvent(port_, &events, nullptr)) << mask;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << mask;
    EXPECT_EQ(events, 0u);
  }
  ASSERT_TRUE(SetCommMask(port_, EV_DSR));
  EXPECT_FALSE(WaitCommEvent(port_, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(ModemLines, RefuseWhatIsNoPort) {
  for (HANDLE handle : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    DWORD value = 7;
    EXPECT_FALSE(GetCommModemStatus(handle, &value));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(EscapeCommFunction(handle, SETDTR));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetCommMask(handle, EV_DSR));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(GetCommMask(handle, &value));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(WaitCommEvent(handle, &value, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
}

// One row per line, each bit once: no line is mistaken for another.
TEST(ModemLines, TheTableNamesEachLineOnce) {
  DWORD status = 0, events = 0;
  int kernel = 0;
  for (const win32::ModemLine& line : win32::kModemLines) {
    EXPECT_EQ(status & line.status_bit, 0u) << line.name;
    EXPECT_EQ(events & line.event, 0u) << line.name;
    EXPECT_EQ(kernel & line.kernel_bit, 0) << line.name;
    status |= line.status_bit;
    events |= line.event;
    kernel |= line.kernel_bit;
  }
  EXPECT_EQ(status, MS_CTS_ON | MS_DSR_ON | MS_RING_ON | MS_RLSD_ON);
  EXPECT_EQ(events, win32::kModemLineEvents);
}

}  // namespace
