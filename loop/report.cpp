/*
 * Turns finished ReportRow values into a French text table and a one-sentence verdict. PrintTable
 * goes over the rows twice, to measure the columns and then to print, because the widths are not
 * known until the last row has been seen. Verdict goes by each row's state and ignores its result
 * text.
 */
#include "loop/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "port_map/device_words.h"

namespace {

// Characters as a terminal shows them: UTF-8 lead bytes.
std::size_t Width(const std::string& text) {
  // Continuation bytes have the form 10xxxxxx and are skipped: "Écarts" is 7 bytes but counts 6.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Text already wide enough is returned whole; the test also keeps the unsigned subtraction from
// wrapping round.
std::string Padded(const std::string& text, std::size_t width) {
  const std::size_t shown = Width(text);
  return shown >= width ? text : text + std::string(width - shown, ' ');
}

}  // namespace

std::string Decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string shown = text;
  std::replace(shown.begin(), shown.end(), '.', ',');
  return shown;
}

// Zero takes the plural, so a caller that wants "aucun" tests for it first, as CheckBreak does.
std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

void PrintTable(const std::vector<ReportRow>& rows, std::ostream& out) {
  const ReportRow heading{ReportRow::kHeld, "Essai",         "Revenus", "Écarts",
                          "Erreurs de ligne", "Débit (car/s)", "Résultat", {}};
  std::size_t widths[5] = {};
  for (const ReportRow* row : {&heading}) {
    const std::string* cells[5] = {&row->check, &row->back, &row->gaps, &row->errors, &row->rate};
    for (int c = 0; c < 5; ++c) widths[c] = std::max(widths[c], Width(*cells[c]));
  }
  for (const ReportRow& row : rows) {
    // The back text of a row that spans the middle columns is not measured: a long one would
    // stretch the column that holds "1440/1440".
    if (row.gaps.empty() && row.errors.empty() && row.rate.empty()) {
      widths[0] = std::max(widths[0], Width(row.check));
      continue;
    }
    const std::string* cells[5] = {&row.check, &row.back, &row.gaps, &row.errors, &row.rate};
    for (int c = 0; c < 5; ++c) widths[c] = std::max(widths[c], Width(*cells[c]));
  }
  // A row of another check than a combination says what it found across
  // the middle columns.
  const std::size_t middle = widths[1] + widths[2] + widths[3] + widths[4] + 6;
  // Both layouts put result in the same place: five cells with two spaces each add 10 to the
  // widths, and a spanning row adds 2 + 6 + 2. A back text longer than middle pushes its own
  // result to the right.
  auto print = [&](const ReportRow& row) {
    const std::string* cells[5] = {&row.check, &row.back, &row.gaps, &row.errors, &row.rate};
    std::string line;
    if (row.gaps.empty() && row.errors.empty() && row.rate.empty())
      line = Padded(row.check, widths[0]) + "  " + Padded(row.back, middle) + "  ";
    else
      for (int c = 0; c < 5; ++c) line += Padded(*cells[c], widths[c]) + "  ";
    out << line << row.result << "\n";
    for (const std::string& detail : row.details) out << "    " << detail << "\n";
  };
  print(heading);
  for (const ReportRow& row : rows) print(row);
}

std::string Verdict(const std::vector<ReportRow>& rows, const std::vector<std::string>& parts_not_made) {
  std::vector<std::string> failed, not_made;
  for (const ReportRow& row : rows) {
    if (row.state == ReportRow::kFailed) failed.push_back(row.check);
    if (row.state == ReportRow::kNotMade) not_made.push_back(row.check);
  }
  not_made.insert(not_made.end(), parts_not_made.begin(), parts_not_made.end());
  // Any failure returns here, so what was not made is named only when nothing failed; the total
  // still counts the rows not made.
  if (!failed.empty())
    return "Verdict : ÉCHEC, " + Counted(failed.size(), "vérification a échoué", "vérifications ont échoué") + " sur " +
           std::to_string(rows.size()) + " (" + Joined(failed) + ").";
  std::string verdict = "Verdict : le port et sa boucle ont tenu toutes les vérifications faites";
  if (!not_made.empty()) verdict += " (non faites ici : " + Joined(not_made) + ")";
  return verdict + ".";
}
