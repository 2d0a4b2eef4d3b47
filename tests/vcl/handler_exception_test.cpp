// What a handler throws is shown once, and the window goes on working.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/vcl/form_fixture.h"
#include "vcl/testing.h"

namespace {

using namespace as_operator;
using HandlerException = TestFormFixture;

TEST_F(HandlerException, IsShownOnceAndTheWindowKeepsWorking) {
  // Each row pairs a throw with the text shown: the exception's own message, or fixed words for a
  // thrown int, which carries none.
  struct Case {
    std::function<void()> throw_it;
    std::string shown;
  } cases[] = {
      {[] { throw Exception(AnsiString::FromUtf8("Échec é")); }, "Échec é"},
      {[] { throw EEncodingError("Pas de code", 3, "中"); }, "Pas de code"},
      {[] { throw std::runtime_error("plain failure"); }, "plain failure"},
      {[] { throw 42; }, "Unknown exception"},
  };
  int clicks = 0;
  for (const Case& c : cases) {
    form->on_press = c.throw_it;
    Click(form->Press);
    ++clicks;
    // Exactly one message more per click; stopping here also keeps back() off an empty list.
    ASSERT_EQ(messages.Messages().size(), static_cast<std::size_t>(clicks));
    EXPECT_EQ(messages.Messages().back(), c.shown);
  }
  form->on_press = nullptr;
  Click(form->Press);
  Click(form->Tick);
  // The throwing clicks count too: 4 + 1 = 5, with the messages still at 4.
  EXPECT_EQ(form->press_clicks, clicks + 1);
  EXPECT_EQ(form->tick_clicks, 1);
  EXPECT_EQ(messages.Messages().size(), static_cast<std::size_t>(clicks));
}

TEST_F(HandlerException, ASinkThatThrowsDoesNotEscapeIntoQt) {
  // This sink replaces the fixture's catcher; its own throw must be caught before it reaches Qt's
  // event dispatch, which does not carry exceptions.
  SetMessageSink([](const AnsiString&) { throw std::runtime_error("the sink fails too"); });
  form->on_press = [] { throw Exception("first"); };
  Click(form->Press);
  EXPECT_EQ(form->press_clicks, 1);
}

}  // namespace
