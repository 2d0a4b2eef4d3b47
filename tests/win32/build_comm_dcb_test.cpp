// BuildCommDCBA: the defaults of a bare port name, the one form it takes,
// and definitions it refuses.
#include <gtest/gtest.h>

#include <cstring>

#include "win32/win32.h"

namespace {

// Every member set to something BuildCommDCBA would not write.
DCB Filled() {
  DCB dcb;
  // The fill also reaches the members not set below and any padding, so EvtChar carries 0xA5 as a
  // marker and a later memcmp sees a write to a member that no test names.
  std::memset(&dcb, 0xA5, sizeof dcb);
  dcb.BaudRate = 4800;
  dcb.ByteSize = 7;
  dcb.Parity = EVENPARITY;
  dcb.StopBits = TWOSTOPBITS;
  // The flow members get the opposite of what ExpectFlowDefaults demands, so a call that returns
  // TRUE without writing them still fails the test.
  dcb.fOutX = dcb.fInX = 1;
  dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = 1;
  dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
  dcb.fRtsControl = RTS_CONTROL_TOGGLE;
  return dcb;
}

void ExpectFlowDefaults(const DCB& dcb) {
  EXPECT_EQ(dcb.DCBlength, sizeof(DCB));
  EXPECT_EQ(dcb.fBinary, 1u);
  EXPECT_EQ(dcb.fOutX, 0u);
  EXPECT_EQ(dcb.fInX, 0u);
  EXPECT_EQ(dcb.fOutxCtsFlow, 0u);
  EXPECT_EQ(dcb.fOutxDsrFlow, 0u);
  EXPECT_EQ(dcb.fDtrControl, DTR_CONTROL_ENABLE);
  EXPECT_EQ(dcb.fRtsControl, RTS_CONTROL_ENABLE);
  EXPECT_EQ(dcb.XonChar, 0x11);
  EXPECT_EQ(dcb.XoffChar, 0x13);
  EXPECT_GT(dcb.XonLim, 0);
  EXPECT_GT(dcb.XoffLim, 0);
}

TEST(BuildCommDCBA, PortNameAloneGivesTheDefaultsAndKeepsTheLineSettings) {
  // Letter case, a closing colon, blanks on both sides and a two-digit number must not change the
  // result.
  for (const char* definition : {"COM1", "com2", "COM3:", "  COM12  "}) {
    SCOPED_TRACE(definition);
    DCB dcb = Filled();
    ASSERT_TRUE(BuildCommDCBA(definition, &dcb));
    ExpectFlowDefaults(dcb);
    // A bare port name says nothing about speed or framing, so these four must still hold the
    // values from Filled.
    EXPECT_EQ(dcb.BaudRate, 4800u);
    EXPECT_EQ(dcb.ByteSize, 7);
    EXPECT_EQ(dcb.Parity, EVENPARITY);
    EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);
    // EvtChar is a char, which may be signed: 0xA5 would then read as -91 and never equal 165,
    // hence the cast.
    EXPECT_EQ(static_cast<unsigned char>(dcb.EvtChar), 0xA5);
  }
}

TEST(BuildCommDCBA, RefusesWhatItDoesNotUnderstandAndLeavesTheBlock) {
  // The list runs from bad port names (number 0, a leading zero, a trailing letter) through bad
  // values to well-formed settings such as "9600,n,8,1", which are refused as well.
  for (const char* definition : {"",
                                 "COM",
                                 "COM0",
                                 "COM01",
                                 "LPT1",
                                 "COM1x",
                                 "COM1: baud=fast",
                                 "COM1: parity=q",
                                 "COM1: data=9",
                                 "COM1: stop=3",
                                 "COM1: xon=maybe",
                                 "COM1: dtr=tg",
                                 "COM1: colour=blue",
                                 "COM1: baud",
                                 "9600,n,8",
                                 "9600,n,8,1,z",
                                 "9600,n,8,1,",
                                 "0,n,8,1",
                                 "COM1: baud=9600",
                                 "COM2:2400,e,7,2",
                                 "9600,n,8,1"}) {
    SCOPED_TRACE(definition);
    DCB dcb = Filled();
    const DCB before = dcb;
    EXPECT_FALSE(BuildCommDCBA(definition, &dcb));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Comparing the whole block catches a partial write: "9600,n,8,1,z" goes wrong in its last
    // field, by which time a parser storing as it reads would already have changed BaudRate from
    // 4800 to 9600.
    EXPECT_EQ(std::memcmp(&dcb, &before, sizeof dcb), 0);
  }
  DCB dcb{};
  EXPECT_FALSE(BuildCommDCBA(nullptr, &dcb));
  EXPECT_FALSE(BuildCommDCBA("COM1", nullptr));
}

}  // namespace
