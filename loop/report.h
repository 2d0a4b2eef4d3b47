// What testrs232-loop prints: a table read at a glance, each row ending
// with "OK" or what is wrong, the details of a row beneath it, then a
// one-line verdict. French, UTF-8. No Qt here.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct ReportRow {
  enum State { kHeld, kFailed, kNotMade } state = kHeld;
  std::string check;    // "9600 8N1", "Fils", "Break"
  std::string back;     // "1440/1440"
  std::string gaps;     // "aucun", "3 perdus, 1 changé"
  std::string errors;   // "aucune", "non comptées", "2 de trame"
  std::string rate;     // "959,8 pour 960,0", "non mesurable"
  std::string result;   // "OK", or what is wrong, or why it was not made
  std::vector<std::string> details;  // lines beneath the row
};

// The table, its columns as wide as their widest cell.
void PrintTable(const std::vector<ReportRow>& rows, std::ostream& out);

// "Verdict : …": that everything held, and what could not be checked here
// (the rows not made and the parts of rows named in not_made), or which
// checks failed.
std::string Verdict(const std::vector<ReportRow>& rows, const std::vector<std::string>& not_made);

// A number with a decimal comma and one decimal: "959,8".
std::string Decimal(double value);

// "1 perdu", "3 perdus": a count with its word, singular or plural.
std::string Counted(std::size_t count, const char* one, const char* many);
