// Text from outside shown as text: hostile strings where a USB device, a
// process, the port map's folder and its links put them, run through the
// window's messages and the listing of testrs232-ports, each checked for
// what is shown. A process name holds 15 bytes, a file name 255, and a
// sysfs attribute is read to its first line: a row goes where it fits.
#include <fcntl.h>
#include <unistd.h>

#include <QComboBox>

#include <fstream>
#include <sstream>

#include "ports/ports_command.h"
#include "shown_text/outside_text.h"
#include "port_map/ports_found.h"
#include "tests/support/child_process.h"
#include "tests/support/devices_present.h"
#include "tests/support/port_holder.h"
#include "tests/support/sysfs_tree.h"
#include "tests/system/window_fixture.h"

namespace {

struct Hostile {
  const char* name;
  std::string raw;
  std::string shown;
};

void PrintTo(const Hostile& row, std::ostream* out) { *out << row.name; }

// What must never reach a terminal or a box: C0 but the lines' own ends,
// DEL, C1, the bidirectional controls, and bytes that are not UTF-8.
std::string Unsafe(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return "control byte " + std::to_string(byte);
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return "C1 control";
    if (text.compare(i, 2, "\xE2\x80") == 0 && i + 2 < text.size()) {
      const auto third = static_cast<unsigned char>(text[i + 2]);
      if ((third >= 0xAA && third <= 0xAE) || third == 0x8E || third == 0x8F || third == 0xA8 || third == 0xA9)
        return "a bidirectional control or a line separator";
    }
    if (text.compare(i, 3, "\xE2\x81\xA6") == 0) return "a bidirectional isolate";
    if (byte >= 0x80) {  // a whole UTF-8 sequence, or the text is not UTF-8
      const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
      if (length == 0 || i + length > text.size()) return "invalid UTF-8";
      for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return "invalid UTF-8";
      i += length - 1;
    }
  }
  return {};
}

class OutsideTextTest : public WindowOnDevicesTest, public ::testing::WithParamInterface<Hostile> {
 protected:
  // The window's "OK" on COMn; its one message.
  std::string OpenAndTell(unsigned number) {
    as_operator::PickComboItem(form->Conf_com, static_cast<int>(number) - 1);
    const size_t before = messages.Messages().size();
    OpenWithSpeed(0);
    EXPECT_EQ(form->State.line.Port_com(), nullptr);
    return messages.Messages().size() == before + 1 ? messages.Messages().back() : "(no message)";
  }
  std::string Listing() {
    std::ostringstream out, err;
    EXPECT_EQ(ListPorts(out, err), kDone) << err.str();
    return out.str();
  }
  void ExpectShown(const std::string& where, const std::string& text, const std::string& shown) {
    EXPECT_EQ(Unsafe(text), "") << where << ":\n" << text;
    EXPECT_NE(text.find(shown), std::string::npos) << where << " does not show\n" << shown << "\nin:\n" << text;
  }
};

TEST_P(OutsideTextTest, IsShownEscapedAndCut) {
  const Hostile& row = GetParam();
  const bool one_line = row.raw.find('\n') == std::string::npos;
  // A USB device's product string, as sysfs gives it; COM1 leads to no
  // serial port, so that the window lists the devices present.
  if (one_line) tree.AddUsbAdapter({"ttyUSB0", "ftdi_sio", "0403", "6001", "FTDI", row.raw, "A1"});
  ports.Map(1, "/dev/null");
  // A link whose target is the string: COM2 leads nowhere.
  ports.Map(2, row.raw);
  // A file of such a name in the map's folder.
  const bool file = row.raw.size() <= 240;
  if (file) std::ofstream(win32::PortMapFolder() + "/foreign " + row.raw) << "\n";

  if (one_line) {
    ExpectShown("the window's devices", OpenAndTell(1), "ttyUSB0 : " + row.shown + " (FTDI, 0403:6001");
  }
  ExpectShown("the window's port", OpenAndTell(2), "COM2 (" + row.shown + ") : aucun périphérique");
  // The port's tooltip in the list, as "OK" left it.
  const auto* list = static_cast<QComboBox*>(WidgetOf(form->Conf_com));
  ExpectShown("the window's tooltip", list->itemData(1, Qt::ToolTipRole).toString().toStdString(),
              "Mène à " + row.shown + " : aucun port série");
  // A holder that names itself so.
  if (row.raw.size() <= 15) {
    PtyPort com3(ports, 3);
    HoldingChild holder([&] { HoldAs(row.raw.c_str(), HoldBy::kExclusive, com3); });
    ExpectShown("the window's holders", OpenAndTell(3),
                "tenu par " + row.shown + " (pid " + std::to_string(holder.Pid()) + ").");
  }

  const std::string listing = Listing();
  ExpectShown("the listing's port", listing, "COM2 → " + row.shown + " : aucun port série");
  if (one_line) ExpectShown("the listing's devices", listing, "ttyUSB0 : " + row.shown + " (FTDI");
  if (file)
    ExpectShown("the listing's folder", listing, "(pas un lien de testrs232-ports) : foreign " + row.shown + "\n");
}

const std::string kLong = "début" + std::string(3990, 'x') + "fin";

INSTANTIATE_TEST_SUITE_P(Strings, OutsideTextTest,
                         ::testing::Values(Hostile{"EscapeSequences", "\x1b[2J\x1b[31mX", "\\x1b[2J\\x1b[31mX"},
                                           Hostile{"CarriageReturn", "FT232R\rforged", "FT232R\\x0dforged"},
                                           Hostile{"LineFeed", "FT232R\nCOM9 ok", "FT232R\\x0aCOM9 ok"},
                                           Hostile{"Backspace", "abc\b\b\bxyz", "abc\\x08\\x08\\x08xyz"},
                                           Hostile{"Bell", "bell\a", "bell\\x07"}, Hostile{"Tab", "a\tb", "a\\x09b"},
                                           Hostile{"BidiOverride", "abc\u202Efdp.exe", "abc\\u202efdp.exe"},
                                           Hostile{"C1Control", "a\u009B2Jb", "a\\u009b2Jb"},
                                           Hostile{"InvalidUtf8", "ab\xff\xc3(", "ab\\xff\\xc3("},
                                           Hostile{
                                               "FourThousandCharacters", kLong,
                                               "début" + std::string(101, 'x') + "…" + std::string(50, 'x') + "fin"}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the places above cannot carry (a NUL), the sequences that look
// like UTF-8 and are not, and the text that must stay as it is.
TEST(OutsideText, ShowsWhatIsNotTextAndKeepsWhatIs) {
  const struct {
    std::string raw, shown;
  } rows[] = {
      {std::string("a\0b", 3), "a\\x00b"},
      {"del\x7f", "del\\x7f"},
      {"\xc0\x80", "\\xc0\\x80"},                    // an overlong NUL
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xe2\x82", "\\xe2\\x82"},                    // cut short
      {"l1\u2028l2\u2029", "l1\\u2028l2\\u2029"},
      {"\u2066iso\u2069\u200f", "\\u2066iso\\u2069\\u200f"},
      // Invisible format characters: a zero-width space, a BOM, a word
      // joiner, a soft hyphen, a zero-width joiner, a tag character.
      {"CO\u200bM1", "CO\\u200bM1"},
      {"\ufeffFTDI", "\\ufeffFTDI"},
      {"a\u2060b\u00adc\u200dd", "a\\u2060b\\u00adc\\u200dd"},
      {"flag\U000E0041", "flag\\U000e0041"},
      {"FT232R USB UART — café ✓ 😀", "FT232R USB UART — café ✓ 😀"},
      {"C:\\chemin\\x1b", "C:\\chemin\\x1b"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(OutsideText(row.raw), row.shown) << row.raw;
    EXPECT_EQ(OutsideText(OutsideText(row.raw)), row.shown) << "shown twice: " << row.raw;
  }
  // A cut never splits an escape or a character.
  const std::string escapes(100, '\x1b');
  EXPECT_EQ(OutsideText(escapes, 20), "\\x1b\\x1b\\x1b…\\x1b");
  EXPECT_EQ(OutsideText(std::string(30, 'x') + "é", 10), "xxxxxx…xxé");
}

}  // namespace
