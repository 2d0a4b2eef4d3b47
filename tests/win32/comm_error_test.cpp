// ClearCommError on a pseudo-terminal: what waits in each queue while the
// far end is there, "device gone" once it has hung up.
#include <gtest/gtest.h>

#include "tests/support/pty_port.h"
#include "tests/win32/open_port.h"

namespace {

TEST(ClearCommError, CountsWhatWaitsWhileTheDeviceIsThere) {
  PortMap map;
  PtyPort pty(map, 1);
  HANDLE port = OpenPort("COM1");
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
  pty.Send("abc");
  COMSTAT stat{};
  DWORD errors = 99;
  // The bytes reach the slave's queue through the pty's own work: wait for them.
  for (int i = 0; i < 100 && stat.cbInQue < 3; ++i) {
    ASSERT_TRUE(ClearCommError(port, &errors, &stat)) << GetLastError();
    if (stat.cbInQue < 3) pty.Receive(1, std::chrono::milliseconds(10));
  }
  EXPECT_EQ(errors, 0u);
  EXPECT_EQ(stat.cbInQue, 3u);
  EXPECT_EQ(stat.cbOutQue, 0u);
  EXPECT_TRUE(ClearCommError(port, nullptr, nullptr));

  pty.HangUp();
  stat.cbInQue = 7;
  EXPECT_FALSE(ClearCommError(port, &errors, &stat));
  EXPECT_EQ(GetLastError(), ERROR_BAD_UNIT);
  EXPECT_EQ(stat.cbInQue, 0u);
  EXPECT_TRUE(CloseHandle(port));
}

TEST(ClearCommError, RefusesWhatIsNoPort) {
  for (HANDLE handle : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    EXPECT_FALSE(ClearCommError(handle, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
}

}  // namespace
