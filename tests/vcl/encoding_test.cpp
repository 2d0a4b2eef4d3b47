/*
 * Converts between UTF-8 and the single bytes of code page 1252, first with AnsiString alone and
 * then through the widgets of a form. FromUtf8 is strict and throws an EEncodingError that says
 * which character was refused and where, while FromUtf8Lossy puts a '?' in its place. In the
 * widget tests bytes are set from code and read back, or text is typed and refused only when
 * Text() reads it. The plain tests need no window; those of EditText get a newly loaded form each.
 */
#include <gtest/gtest.h>

#include "tests/support/operator.h"
#include "tests/vcl/form_fixture.h"

namespace {

TEST(Cp1252, EveryByteRoundTripsThroughUtf8) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    // The length is given, so that byte 0 makes a string of one character and not an empty one.
    const AnsiString one(&c, 1);
    EXPECT_EQ(AnsiString::FromUtf8(one.ToUtf8()), one) << "byte " << byte;
  }
}

TEST(Cp1252, BytesMapToTheirCharacters) {
  struct Case {
    unsigned char byte;
    std::string utf8;
  } cases[] = {{0x41, "A"},        {0xE9, "é"},        {0xE0, "à"},        {0x80, "€"},
               {0x9C, "œ"},        {0x9F, "Ÿ"},        {0x81, "\xC2\x81"}, {0x8D, "\xC2\x8D"},
               {0x8F, "\xC2\x8F"}, {0x90, "\xC2\x90"}, {0x9D, "\xC2\x9D"}, {0x00, std::string(1, '\0')}};
  for (const Case& c : cases) {
    const AnsiString one(reinterpret_cast<const char*>(&c.byte), 1);
    EXPECT_EQ(one.ToUtf8(), c.utf8) << int(c.byte);
  }
}

TEST(Cp1252, RefusesWhatItCannotCarry) {
  struct Case {
    const char* utf8;
    // Counted from 1 and in characters, not bytes: in "aé中b" the é takes two bytes, yet 中 is at 3.
    int position;
    // The refused character itself, or U+FFFD (EF BF BD) where the bytes are not valid UTF-8.
    const char* character;
  } cases[] = {
      {"中", 1, "中"},
      {"aé中b", 3, "中"},
      {"\xC2\x80", 1, "\xC2\x80"},                    // a C1 control that the code page does not keep
      {"ab\xF0\x9F\x98\x80", 3, "\xF0\x9F\x98\x80"},  // one character, four bytes
      {"ab\xC3", 3, "\xEF\xBF\xBD"},                  // cut short
      {"\xC0\xAF", 1, "\xEF\xBF\xBD"},                // overlong
      {"x\xED\xA0\x80", 2, "\xEF\xBF\xBD"},           // a surrogate
      {"\xF4\x90\x80\x80", 1, "\xEF\xBF\xBD"},        // past U+10FFFF
      {"é\xFF", 2, "\xEF\xBF\xBD"},
      {"\x80", 1, "\xEF\xBF\xBD"},  // a lone continuation byte
  };
  for (const Case& c : cases) {
    try {
      AnsiString::FromUtf8(c.utf8);
      // Without this line an input that is wrongly accepted would pass unnoticed.
      ADD_FAILURE() << "accepted " << c.utf8;
    } catch (const EEncodingError& error) {
      EXPECT_EQ(error.Position, c.position) << c.utf8;
      EXPECT_EQ(error.Character, c.character) << c.utf8;
      EXPECT_FALSE(error.Message.IsEmpty());
    }
  }
}

// A literal is UTF-8 in every source; _ansi makes it the code page's bytes.
TEST(Cp1252, AnAnsiLiteralIsTheCodePagesBytes) {
  EXPECT_EQ("reçue « OK » 5 €"_ansi, AnsiString("re\xE7ue \xAB OK \xBB 5 \x80"));
  EXPECT_THROW("中"_ansi, EEncodingError);
}

// Text from outside keeps every character the code page carries; only what
// it cannot carry, or what is not UTF-8, becomes '?', one for each.
TEST(Cp1252, LossyKeepsWhatItCanCarry) {
  struct Case {
    const char* utf8;
    const char* bytes;
  } cases[] = {
      {"/dev/ttyé", "/dev/tty\xE9"}, {"port é中€", "port \xE9?\x80"}, {"ab\xC3", "ab?"},
      {"\xC0\xAFx", "?x"},           {"\x80\x80é", "??\xE9"},         {"😀 ok", "? ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(AnsiString::FromUtf8Lossy(c.utf8), AnsiString(c.bytes)) << c.utf8;
}

TEST(Cp1252, RefusalNamesTheCodePoint) {
  try {
    AnsiString::FromUtf8("a中");
    ADD_FAILURE() << "accepted";
  } catch (const EEncodingError& error) {
    EXPECT_EQ(error.CodePoint(), U'中');
    EXPECT_EQ(error.Message, AnsiString("Character 2 (U+4E2D) has no code page 1252 byte"));
  }
}

using EditText = TestFormFixture;

TEST_F(EditText, EveryByteRoundTripsThroughTheWidget) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  form->Entry->SetText(AnsiString(all));
  EXPECT_EQ(form->Entry->Text(), AnsiString(all));
  form->Title->SetCaption(AnsiString(all));
  EXPECT_EQ(form->Title->Caption(), AnsiString(all));
}

TEST_F(EditText, TypedTextThatTheCodePageCannotCarryIsRefusedOnReading) {
  // The form loads with "entrée" in the box, which would shift the position checked below.
  as_operator::ClearEdit(form->Entry);
  as_operator::TypeIntoEdit(form->Entry, "où €");
  EXPECT_EQ(form->Entry->Text(), AnsiString::FromUtf8("où €"));
  as_operator::TypeIntoEdit(form->Entry, "中\xF0\x9F\x98\x80");
  EXPECT_EQ(as_operator::EditText(form->Entry), "où €中\xF0\x9F\x98\x80");
  try {
    form->Entry->Text();
    ADD_FAILURE() << "Text() accepted 中";
  } catch (const EEncodingError& error) {
    // "où €" is four characters, so 中 is the fifth; the character after it cannot be carried
    // either, but the first one is reported.
    EXPECT_EQ(error.Position, 5);
    EXPECT_EQ(error.Character, "中");
  }
}

TEST_F(EditText, HasNoLengthLimit) {
  // Well past the 32767 characters at which a QLineEdit stops by default.
  const std::string long_text(100000, 'x');
  form->Entry->SetText(AnsiString(long_text));
  EXPECT_EQ(form->Entry->Text().Length(), 100000);
  as_operator::TypeIntoEdit(form->Entry, "y");
  EXPECT_EQ(form->Entry->Text().Length(), 100001);
}

}  // namespace
