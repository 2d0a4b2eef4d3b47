/*
 * Carries modem line changes from the line session to the window's tooltip and spoken
 * announcements. Each change updates the tooltip at once, while the speech state decides which
 * words are said now and which are held back. Held words go out through a delayed call on the GUI
 * thread, which queues itself again while more are due.
 */
#include "ui/lines_view.h"

#include <chrono>

#include "line/modem_line_words.h"
#include "ui/TestRS.h"

namespace {

void SayDueChanges(TTestRS232& form, const std::weak_ptr<bool>& alive);

// One flush waits at a time, for the first change held back.
void QueueDueChanges(TTestRS232& form, const std::weak_ptr<bool>& alive) {
  const auto due = form.State.line_speech.Due();
  if (!due || form.State.line_speech_queued) return;
  // Rounded up so the flush never runs before the due time: 12.3 ms left waits 13; a time already
  // past gives 0.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - LineChangeSpeech::Clock::now());
  form.State.line_speech_queued = true;
  TThread::ForceQueue(
      nullptr, [&form, alive] { SayDueChanges(form, alive); }, static_cast<int>(std::max<long long>(wait.count(), 0)));
}

void SayDueChanges(TTestRS232& form, const std::weak_ptr<bool>& alive) {
  // Tested before form is touched: the listener's end expires alive, and form may be gone by then.
  if (alive.expired()) return;
  // Cleared first, or QueueDueChanges below would return early and later held changes would stay
  // unsaid.
  form.State.line_speech_queued = false;
  const std::string words = form.State.line_speech.Flush(LineChangeSpeech::Clock::now());
  if (!words.empty()) form.Announce(AnsiString::FromUtf8Lossy(words));
  QueueDueChanges(form, alive);
}

void TakeChange(TTestRS232& form, const ModemLines& now, const std::weak_ptr<bool>& alive) {
  // A change delivered after the port was closed is dropped, leaving tooltip and speech untouched.
  if (alive.expired() || !form.State.line.Held()) return;
  form.Init_faite->SetHint(AnsiString::FromUtf8Lossy(LinesHint(now)));
  const std::string words = form.State.line_speech.Changed(now, LineChangeSpeech::Clock::now());
  if (!words.empty()) form.Announce(AnsiString::FromUtf8Lossy(words));
  QueueDueChanges(form, alive);
}

}  // namespace

WindowState::WindowState() = default;
WindowState::~WindowState() = default;

void TTestRS232::FollowLines() {
  State.lines_listener = std::make_unique<WindowLines>(*this);
  State.line.SetLinesListener(State.lines_listener.get());
}

AnsiString LinesWords(const ModemLines& lines) { return AnsiString::FromUtf8Lossy(LinesSentence(lines)); }

void ShowLinesAfterOpen(TTestRS232& form, const ModemLines& lines, bool held) {
  form.Init_faite->SetHint(held ? AnsiString::FromUtf8Lossy(LinesHint(lines)) : AnsiString());
  form.State.line_speech.Start(lines);
}

WindowLines::WindowLines(TTestRS232& form) : form_(form), alive_(std::make_shared<bool>(true)) {}

WindowLines::~WindowLines() = default;

void WindowLines::LinesChanged(const ModemLines& now) { TakeChange(form_, now, alive_); }
