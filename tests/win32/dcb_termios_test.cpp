// The DCB -> termios mapping on its own: every choice the window offers,
// and what termios cannot express.
#include "platform/win32/src/dcb_termios.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/win32/open_port.h"

namespace {

using win32::LineRequest;
using win32::TermiosFromDcb;

// Builds the starting settings in memory, so the mapping is tested without a terminal. B38400 is a
// speed no test here requests, so a mapping that forgets to set the speed is noticed.
termios RawTerminal() {
  termios t{};
  cfmakeraw(&t);
  cfsetspeed(&t, B38400);
  return t;
}

// Pairs the DCB values that go in with the termios bits that must come out; each expected flag set
// is compared under its full mask, so it also says which bits must be clear.
struct LineRow {
  DWORD baud;
  speed_t speed;
  BYTE parity;
  tcflag_t parity_flags;
  BYTE data;
  tcflag_t size;
  BYTE stop;
  bool two_stop_bits;
};

std::ostream& operator<<(std::ostream& out, const LineRow& row) {
  // BYTE is a character type, so without the casts 7 data bits would print as a control character
  // instead of a digit.
  return out << row.baud << " baud, parity " << int(row.parity) << ", " << int(row.data) << " bits, stop "
             << int(row.stop);
}

class WindowLineSettings : public testing::TestWithParam<LineRow> {};

TEST_P(WindowLineSettings, MapOntoTermios) {
  const LineRow& row = GetParam();
  const auto request = TermiosFromDcb(WindowDcb(row.baud, row.parity, row.data, row.stop), RawTerminal());
  ASSERT_TRUE(request.has_value());
  const termios& t = request->settings;
  EXPECT_EQ(cfgetospeed(&t), row.speed);
  EXPECT_EQ(cfgetispeed(&t), row.speed);
  // All three parity bits are compared at once: odd parity must give PARENB and PARODD with CMSPAR
  // clear, and no parity must clear them all.
  EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), row.parity_flags);
  EXPECT_EQ(t.c_iflag & INPCK, 0u) << "fParity is 0: parity is sent, not checked";
  EXPECT_EQ(t.c_cflag & CSIZE, row.size);
  EXPECT_EQ((t.c_cflag & CSTOPB) != 0, row.two_stop_bits);
  // RawTerminal sets neither bit, so the mapping has to add both: CREAD enables the receiver, and
  // CLOCAL makes the terminal ignore the modem status lines.
  EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
  EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw mode kept";
}

// Crosses 4 speeds, 3 parities, 2 sizes and 2 stop settings into 48 rows, so a setting that
// disturbs another's bits shows up in some combination.
std::vector<LineRow> EveryLineChoice() {
  std::vector<LineRow> rows;
  const std::pair<DWORD, speed_t> speeds[] = {
      {CBR_9600, B9600}, {CBR_4800, B4800}, {CBR_2400, B2400}, {CBR_1200, B1200}};
  const std::pair<BYTE, tcflag_t> parities[] = {{NOPARITY, 0}, {ODDPARITY, PARENB | PARODD}, {EVENPARITY, PARENB}};
  const std::pair<BYTE, tcflag_t> sizes[] = {{7, CS7}, {8, CS8}};
  const std::pair<BYTE, bool> stops[] = {{ONESTOPBIT, false}, {TWOSTOPBITS, true}};
  for (const auto& speed : speeds)
    for (const auto& parity : parities)
      for (const auto& size : sizes)
        for (const auto& stop : stops)
          rows.push_back({speed.first, speed.second, parity.first, parity.second, size.first, size.second, stop.first,
                          stop.second});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(All, WindowLineSettings, testing::ValuesIn(EveryLineChoice()),
                         [](const testing::TestParamInfo<LineRow>& info) {
                           const LineRow& r = info.param;
                           // The parity value indexes the letters, so it must stay between 0 and
                           // 4. 9600 baud, EVENPARITY (2), 7 bits and two stop bits give
                           // "9600_E7_2"; test names must be unique and free of punctuation such
                           // as commas.
                           return std::to_string(r.baud) + "_" + "NOEMS"[r.parity] + std::to_string(r.data) + "_" +
                                  (r.stop == TWOSTOPBITS ? "2" : "1");
                         });

// "AUCUN" drops both lines, "RTS/CTS et DTR/DSR" raises them; neither asks
// for a handshake or for XON/XOFF.
TEST(FlowChoices, LineChoicesDropOrRaiseWithoutHandshake) {
  struct Case {
    DWORD control;
    LineRequest line;
  } cases[] = {{DTR_CONTROL_DISABLE, LineRequest::drop}, {DTR_CONTROL_ENABLE, LineRequest::raise}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    DCB dcb = WindowDcb(CBR_9600, NOPARITY, 8, ONESTOPBIT);
    dcb.fDtrControl = c.control;
    dcb.fRtsControl = c.control;  // RTS_CONTROL_DISABLE and _ENABLE have the same values
    const auto request = TermiosFromDcb(dcb, RawTerminal());
    ASSERT_TRUE(request.has_value());
    // termios has no flag for holding DTR or RTS at a level, so the request carries both beside
    // the settings.
    EXPECT_EQ(request->dtr, c.line);
    EXPECT_EQ(request->rts, c.line);
    EXPECT_EQ(request->settings.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(request->settings.c_iflag & (IXON | IXOFF), 0u);
  }
}

TEST(FlowChoices, XonXoffUsesTheBlocksCharacters) {
  DCB dcb = WindowDcb(CBR_9600, NOPARITY, 8, ONESTOPBIT);
  dcb.fOutX = 1;
  dcb.fInX = 1;
  const auto request = TermiosFromDcb(dcb, RawTerminal());
  ASSERT_TRUE(request.has_value());
  // IXANY is in the mask because it must stay clear: with it, any received character would restart
  // stopped output, not just XonChar.
  EXPECT_EQ(request->settings.c_iflag & (IXON | IXOFF | IXANY), tcflag_t{IXON | IXOFF});
  EXPECT_EQ(request->settings.c_cc[VSTART], 0x11);
  EXPECT_EQ(request->settings.c_cc[VSTOP], 0x13);
  EXPECT_EQ(request->dtr, LineRequest::raise) << "BuildCommDCBA's DTR_CONTROL_ENABLE";
}

// Linux has one flag for RTS/CTS flow in both directions, so either DCB member on its own must set
// CRTSCTS.
TEST(FlowChoices, CtsOutputFlowAndRtsHandshakeAreCrtscts) {
  DCB cts = WindowDcb(CBR_9600, NOPARITY, 8, ONESTOPBIT);
  cts.fOutxCtsFlow = 1;
  DCB handshake = WindowDcb(CBR_9600, NOPARITY, 8, ONESTOPBIT);
  handshake.fRtsControl = RTS_CONTROL_HANDSHAKE;
  for (const DCB& dcb : {cts, handshake}) {
    const auto request = TermiosFromDcb(dcb, RawTerminal());
    ASSERT_TRUE(request.has_value());
    EXPECT_NE(request->settings.c_cflag & CRTSCTS, 0u);
  }
}

TEST(FlowChoices, LeavingXonXoffClearsIt) {
  // Starts from a terminal that already has both kinds of flow control on: a mapping that only
  // adds bits would pass the other tests and fail here.
  termios with_flow = RawTerminal();
  with_flow.c_iflag |= IXON | IXOFF;
  with_flow.c_cflag |= CRTSCTS;
  const auto request = TermiosFromDcb(WindowDcb(CBR_9600, NOPARITY, 8, ONESTOPBIT), with_flow);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->settings.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_EQ(request->settings.c_cflag & CRTSCTS, 0u);
}

TEST(OtherValues, MarkSpaceParityAndCheckingMapOntoCmsparAndInpck) {
  DCB mark = WindowDcb(CBR_9600, MARKPARITY, 7, ONESTOPBIT);
  mark.fParity = 1;
  const auto marked = TermiosFromDcb(mark, RawTerminal());
  ASSERT_TRUE(marked.has_value());
  // CMSPAR makes the parity bit constant, and PARODD then picks its value: set for mark, clear for
  // space.
  EXPECT_EQ(marked->settings.c_cflag & (PARENB | PARODD | CMSPAR), tcflag_t{PARENB | PARODD | CMSPAR});
  EXPECT_NE(marked->settings.c_iflag & INPCK, 0u);

  const auto space = TermiosFromDcb(WindowDcb(CBR_9600, SPACEPARITY, 5, ONESTOPBIT), RawTerminal());
  ASSERT_TRUE(space.has_value());
  EXPECT_EQ(space->settings.c_cflag & (PARENB | PARODD | CMSPAR), tcflag_t{PARENB | CMSPAR});
  // CS5 is the zero value of the CSIZE field, so this holds only if the CS8 left by cfmakeraw is
  // cleared first.
  EXPECT_EQ(space->settings.c_cflag & CSIZE, tcflag_t{CS5});
}

// A named edit to a DCB that is otherwise accepted, so a refusal can be put down to that edit. The
// name also becomes the test name, so it has to be a plain identifier.
struct RefusedRow {
  const char* what;
  void (*change)(DCB&);
};

std::ostream& operator<<(std::ostream& out, const RefusedRow& row) { return out << row.what; }

class RefusedValues : public testing::TestWithParam<RefusedRow> {};

TEST_P(RefusedValues, HaveNoTermiosForm) {
  DCB dcb = WindowDcb(CBR_9600, NOPARITY, 8, ONESTOPBIT);
  GetParam().change(dcb);
  EXPECT_FALSE(TermiosFromDcb(dcb, RawTerminal()).has_value());
}

// CSTOPB chooses between one and two stop bits, which leaves no place for one and a half. A zero
// baud rate must not slip through as B0, which in termios means hang up.
INSTANTIATE_TEST_SUITE_P(All, RefusedValues,
                         testing::Values(RefusedRow{"UnknownBaud", [](DCB& d) { d.BaudRate = 14400; }},
                                         RefusedRow{"ZeroBaud", [](DCB& d) { d.BaudRate = 0; }},
                                         RefusedRow{"FourDataBits", [](DCB& d) { d.ByteSize = 4; }},
                                         RefusedRow{"NineDataBits", [](DCB& d) { d.ByteSize = 9; }},
                                         RefusedRow{"OneAndAHalfStopBits", [](DCB& d) { d.StopBits = ONE5STOPBITS; }},
                                         RefusedRow{"StopBitsThree", [](DCB& d) { d.StopBits = 3; }},
                                         RefusedRow{"ParityFive", [](DCB& d) { d.Parity = 5; }},
                                         RefusedRow{"SameXonXoffChar",
                                                    [](DCB& d) {
                                                      // The equal characters matter only because flow
                                                      // control is on: a single character cannot both stop
                                                      // and resume output.
                                                      d.fOutX = 1;
                                                      d.XoffChar = d.XonChar;
                                                    }},
                                         RefusedRow{"DsrOutputFlow", [](DCB& d) { d.fOutxDsrFlow = 1; }},
                                         RefusedRow{"DsrSensitivity", [](DCB& d) { d.fDsrSensitivity = 1; }},
                                         RefusedRow{"DtrHandshake",
                                                    [](DCB& d) { d.fDtrControl = DTR_CONTROL_HANDSHAKE; }},
                                         RefusedRow{"RtsToggle", [](DCB& d) { d.fRtsControl = RTS_CONTROL_TOGGLE; }},
                                         RefusedRow{"NulStripping", [](DCB& d) { d.fNull = 1; }},
                                         RefusedRow{"ErrorReplacement", [](DCB& d) { d.fErrorChar = 1; }}),
                         [](const testing::TestParamInfo<RefusedRow>& info) { return std::string(info.param.what); });

TEST(OtherValues, SameXonXoffCharIsFineWithoutXonXoff) {
  DCB dcb = WindowDcb(CBR_9600, NOPARITY, 8, ONESTOPBIT);
  // Both characters are equal here too, but with fOutX and fInX at 0 they are not used and must
  // not cause a refusal.
  dcb.XonChar = dcb.XoffChar = 0;
  EXPECT_TRUE(TermiosFromDcb(dcb, RawTerminal()).has_value());
}

TEST(ReadBack, TermiosGivesTheLineSettingsAndKeepsTheRest) {
  DCB dcb = WindowDcb(CBR_2400, EVENPARITY, 7, TWOSTOPBITS);
  dcb.fOutX = dcb.fInX = 1;
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  const auto request = TermiosFromDcb(dcb, RawTerminal());
  ASSERT_TRUE(request.has_value());
  // kept starts zeroed, so speed, framing, flow flags and XonChar in the result can come only from
  // the termios, while EvtChar 13, which termios cannot hold, can come only from kept.
  DCB kept{};
  kept.fDtrControl = DTR_CONTROL_DISABLE;
  kept.EvtChar = 13;
  const DCB back = win32::DcbFromTermios(request->settings, kept);
  EXPECT_EQ(back.BaudRate, CBR_2400);
  EXPECT_EQ(back.Parity, EVENPARITY);
  EXPECT_EQ(back.ByteSize, 7);
  EXPECT_EQ(back.StopBits, TWOSTOPBITS);
  EXPECT_EQ(back.fOutX, 1u);
  EXPECT_EQ(back.fInX, 1u);
  EXPECT_EQ(back.XonChar, 0x11);
  EXPECT_EQ(back.fDtrControl, DTR_CONTROL_DISABLE);
  EXPECT_EQ(back.EvtChar, 13);
}

}  // namespace
