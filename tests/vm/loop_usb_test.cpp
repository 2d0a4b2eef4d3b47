// testrs232-loop on the kernel's USB serial driver ftdi_sio, in a QEMU
// guest (QEMU's FTDI chip on xHCI, whose far end the host holds and never
// sends back): the adapter named at the top as the system knows it, the
// internal loop refused on a USB adapter (its driver takes TIOCM_LOOP and
// keeps only DTR and RTS of it), and, with no plug, the plug explained.
//
// What the emulator cannot show: a loop through a USB adapter (the host's
// far end would hand bytes back unpaced, through the console's requests);
// that is the bench's, make test-hw.
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/program_run.h"
#include "tests/vm/guest/host.h"

namespace {

const char kLoop[] = "/bin/testrs232-loop";
const char kFar[] = "ftdi";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class LoopOnFtdi : public testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 250 && access("/dev/ttyUSB0", F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(access("/dev/ttyUSB0", F_OK), 0) << "no /dev/ttyUSB0";
    host::FarTake(kFar);
  }
};

TEST_F(LoopOnFtdi, TheInternalLoopIsSaidMissingAndNothingIsSent) {
  const ProgramRun run = RunProgram(kLoop, {"--internal", "--quick", "ttyUSB0"});
  EXPECT_EQ(run.status, 2) << Said(run);
  EXPECT_TRUE(Has(run.err, "/dev/ttyUSB0 n'offre pas de boucle interne")) << Said(run);
  EXPECT_TRUE(Has(run.out, "QEMU USB SERIAL (QEMU, 0403:6001, n° de série TR232F1), pilote ftdi_sio")) << Said(run);
  EXPECT_EQ(host::FarTake(kFar), "") << "a byte left for the connector";
}

TEST_F(LoopOnFtdi, WithoutAPlugNothingComesBackAndThePlugIsExplained) {
  const ProgramRun run = RunProgram(kLoop, {"--quick", "/dev/ttyUSB0"});
  EXPECT_EQ(run.status, 1) << Said(run);
  EXPECT_TRUE(Has(run.out,
                  "Port : /dev/ttyUSB0, QEMU USB SERIAL (QEMU, 0403:6001, n° de série TR232F1), pilote "
                  "ftdi_sio, faible latence : oui"))
      << Said(run);
  EXPECT_TRUE(Has(run.out, "broches 4 (DTR), 6 (DSR) et 1 (DCD) reliées ensemble")) << Said(run);
  // The first byte reached the connector, under the first settings.
  EXPECT_EQ(host::FarWait(kFar, 1, 1000), "\x55");
}

}  // namespace
