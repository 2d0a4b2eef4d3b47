// testrs232-loop on a real port closed by a loopback plug, as make test-hw
// runs it (TESTRS232_BENCH=hw, TESTRS232_PORTS the one device): the
// default run, each combination's bytes back whole, its rate within 2 % of
// what its settings imply, the plug's wires, the break where the driver
// counts breaks. Skipped on any other bench: a pseudo-terminal and the
// emulator do not pace, and a null-modem cable's far end is another port.
// TESTRS232_BENCH_REPORT, when set, gets the command's table.
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/program_run.h"

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

TEST(LoopOnAPlug, EveryCombinationHoldsAtItsOwnPace) {
  const std::string port = Environment("TESTRS232_PORTS");
  if (Environment("TESTRS232_BENCH") != "hw" || port.empty() || port.find_first_of(" ,") != std::string::npos)
    GTEST_SKIP() << "needs one real port closed by a loopback plug: make test-hw PORTS=/dev/ttyUSB0";
  const ProgramRun run = RunProgram(TESTRS232_LOOP_BINARY, {port});
  std::printf("%s", run.out.c_str());
  if (const std::string report = Environment("TESTRS232_BENCH_REPORT"); !report.empty())
    std::ofstream(report, std::ios::app) << "\n## testrs232-loop " << port << "\n\n```\n" << run.out << "```\n";
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  for (const char* check :
       {"9600 8N1", "9600 8N2", "9600 8E1", "9600 8O1", "9600 7E1", "9600 7O2", "4800 8N1", "2400 7E2", "1200 8N1"}) {
    const std::string row = TableRow(run.out, check);
    // "959,8 pour 960,0 ... OK": measured on the line, within 2 %.
    EXPECT_NE(row.find(" pour "), std::string::npos) << row;
    EXPECT_TRUE(EndsWith(row, "  OK")) << row;
  }
  EXPECT_TRUE(EndsWith(TableRow(run.out, "Fils"), "  OK")) << run.out;
}

}  // namespace
