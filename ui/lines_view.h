// The modem input lines in the window: Init_faite's tooltip (its
// accessible description), and their changes while the port is open,
// taken on the GUI thread from the line session's own.
#pragma once

#include <memory>

#include "line/modem_lines.h"
#include "vcl/vcl.h"

class TTestRS232;

// The lines in words, for what is said and shown.
AnsiString LinesWords(const ModemLines& lines);

// After "OK": the tooltip shows the lines, and their changes are said from
// here on; with no port held, the tooltip is empty.
void ShowLinesAfterOpen(TTestRS232& form, const ModemLines& lines, bool held);

// The window's listener, told on the GUI thread (the line session hands
// each change over through the window's wait): the tooltip follows it and
// a change of DSR or DCD is said.
class WindowLines final : public LinesListener {
 public:
  explicit WindowLines(TTestRS232& form);
  ~WindowLines();
  WindowLines(const WindowLines&) = delete;
  WindowLines& operator=(const WindowLines&) = delete;
  void LinesChanged(const ModemLines& now) override;

 private:
  TTestRS232& form_;
  std::shared_ptr<bool> alive_;
};
