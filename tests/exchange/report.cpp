/*
 * Collects one Markdown table row per finished case and writes them all when the test program
 * ends. ReportTo registers a listener with GoogleTest, which then calls it after each case and
 * once at the end. Line error counts reach the row through a test property: RecordLineErrors sets
 * it while the case runs, and OnTestEnd reads it back under the same key. Rows stay in memory
 * until the end, so a run that dies early leaves none.
 */
#include "tests/exchange/report.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/exchange/bench.h"

namespace exchange_bench {
namespace {

const char kLineErrors[] = "line_errors";

// A cell of a Markdown table: one line, no column mark.
std::string Cell(std::string text) {
  // A line break inside a cell would end the table row, and failure messages often span several
  // lines.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  std::string escaped;
  for (char c : text) escaped += c == '|' ? std::string("\\|") : std::string(1, c);
  return escaped;
}

class Rows : public testing::EmptyTestEventListener {
 public:
  Rows(std::string path, std::string tier) : path_(std::move(path)), tier_(std::move(tier)) {}

  // Written at the end, whole: on standard output ("-") the rows then
  // come after the cases' own lines.
  void OnTestProgramEnd(const testing::UnitTest&) override {
    if (path_ == "-") {
      std::cout << "\n" << Head() << rows_ << std::flush;
      return;
    }
    // A missing file and an empty one both peek as end of file, so either gets the head; later
    // runs add only rows.
    const bool first = std::ifstream(path_).peek() == std::ifstream::traits_type::eof();
    std::ofstream(path_, std::ios::app) << (first ? Head() : "") << rows_;
  }

  static std::string Head() {
    std::ostringstream out;
    utsname system{};
    uname(&system);
    // A bench that cannot be set up throws here; the kernel and the table's head are still
    // written.
    try {
      out << "Bench: " << TheBench().Name() << "\n\nAdapters:\n";
      for (const std::string& adapter : TheBench().Adapters()) out << "- " << adapter << "\n";
    } catch (const std::exception& error) {
      out << "Bench: none, " << error.what() << "\n";
    }
    out << "\nKernel: " << system.sysname << " " << system.release << " " << system.machine << "\n\n"
        << "| tier | case | result | why | line errors counted |\n|---|---|---|---|---|\n";
    return out.str();
  }

  void OnTestEnd(const testing::TestInfo& test) override {
    const testing::TestResult& result = *test.result();
    // Skipped() is false once a part has failed, so a case that fails and then skips is reported
    // as failed.
    std::string outcome = result.Skipped() ? "skipped" : result.Failed() ? "failed" : "passed";
    std::string why;
    for (int i = 0; i < result.total_part_count(); ++i) {
      const testing::TestPartResult& part = result.GetTestPartResult(i);
      if (part.skipped() || part.failed()) {
        why += (why.empty() ? "" : "; ") + std::string(part.message());
        if (part.failed()) break;  // the first failure says enough
      }
    }
    // Cut before Cell escapes the text, so that no escape is split.
    if (why.size() > 300) why = why.substr(0, 300) + "...";
    // A row's name ends with the row ("/9600_7E1").
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    std::string counted;
    for (int i = 0; i < result.test_property_count(); ++i) {
      if (std::string(result.GetTestProperty(i).key()) == kLineErrors) counted = result.GetTestProperty(i).value();
    }
    rows_ += "| " + tier_ + " | " + Cell(name) + " | " + outcome + " | " + Cell(why) + " | " + Cell(counted) + " |\n";
  }

 private:
  std::string path_, tier_, rows_;
};

}  // namespace

void RecordLineErrors(const win32::LineErrorCounts& counts) {
  std::string counted;
  for (const win32::LineErrorKind& kind : win32::kLineErrorKinds)
    counted += (counted.empty() ? "" : ", ") + std::string(kind.name) + " " + std::to_string(counts.*kind.count);
  // Recording again in the same case replaces the earlier value.
  testing::Test::RecordProperty(kLineErrors, counted);
}

void ReportTo(const char* tier) {
  const char* path = std::getenv("TESTRS232_BENCH_REPORT");
  if (path == nullptr || *path == '\0') return;
  // GoogleTest's listener list owns the object from here and deletes it.
  testing::UnitTest::GetInstance()->listeners().Append(new Rows(path, tier));
}

}  // namespace exchange_bench
