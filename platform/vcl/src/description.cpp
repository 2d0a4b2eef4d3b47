/*
 * Turns the text of a window description into a tree of blocks, each with properties and child
 * blocks. ParseDescription goes line by line: the indent picks the block that a line belongs to,
 * then the line either opens a block ("Name: Kind") or sets a property ("Name = value").
 * LineReader reads the names and values within a line. The first fault ends the parse with an
 * exception that names the source and the line, so a caller never gets half a tree.
 */
#include "description.h"

#include <cctype>
#include <climits>

#include "vcl/ansi_string.h"
#include "vcl/exception.h"

namespace vcl {

void ThrowDescriptionError(const std::string& source, int line, const std::string& fault) {
  const std::string where = line > 0 ? source + ", line " + std::to_string(line) : source;
  throw Exception(AnsiString::FromUtf8Lossy(where + ": " + fault));
}

namespace {

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A cursor over one line, for the values.
class LineReader {
 public:
  // Text and source are held by reference, so both must outlive the reader.
  LineReader(const std::string& text, std::size_t at, const std::string& source, int line)
      : text_(text), at_(at), source_(source), line_(line) {}

  void SkipBlanks() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
  }
  bool AtEnd() {
    SkipBlanks();
    return at_ >= text_.size();
  }
  [[noreturn]] void Fail(const std::string& fault) const { ThrowDescriptionError(source_, line_, fault); }

  // Skips no blanks and gives an empty string, with the cursor unmoved, when no name starts here;
  // callers test for that.
  std::string Name() {
    std::size_t start = at_;
    if (at_ < text_.size() && IsNameStart(text_[at_]))
      while (at_ < text_.size() && IsNameChar(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }

  // The first character decides the kind of value. A list calls back with in_list set, so the
  // recursion is one level deep at the most.
  DescriptionValue Value(bool in_list) {
    SkipBlanks();
    DescriptionValue value;
    if (at_ >= text_.size()) Fail("a value is missing");
    const char c = text_[at_];
    if (c == '"') {
      value.kind = DescriptionValue::kText;
      value.text = Text();
    } else if (c == '[') {
      if (in_list) Fail("a list cannot hold a list");
      value.kind = DescriptionValue::kList;
      ++at_;
      // "[]" is an empty list, but "[1,]" fails: after a comma another value must come, and ']'
      // cannot start one.
      if (!Take(']')) {
        do value.items.push_back(Value(true));
        while (Take(','));
        if (!Take(']')) Fail("a list must end with ']'");
      }
    } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      value.kind = DescriptionValue::kNumber;
      value.number = Number();
    } else if (IsNameStart(c)) {
      value.text = Name();
      value.kind = DescriptionValue::kName;
      // Case counts: "true" stays a plain name.
      if (value.text == "True" || value.text == "False") {
        value.kind = DescriptionValue::kBoolean;
        value.boolean = value.text == "True";
      }
    } else {
      Fail(std::string("a value cannot start with '") + c + "'");
    }
    return value;
  }

 private:
  bool Take(char c) {
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  std::string Text() {
    std::string out;
    for (++at_; at_ < text_.size(); ++at_) {
      char c = text_[at_];
      if (c == '"') {
        ++at_;
        return out;
      }
      if (c == '\\') {
        if (++at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\\'))
          Fail("only \\\" and \\\\ may follow a backslash in a text");
        c = text_[at_];
      }
      out += c;
    }
    Fail("a text must end with '\"'");
  }

  long long Number() {
    std::size_t start = at_;
    if (text_[at_] == '-') ++at_;
    std::size_t digits = at_;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
    // A letter, digit or underscore right behind the digits spoils the number, so "12px" fails
    // here instead of leaving "px" over.
    if (at_ == digits || (at_ < text_.size() && IsNameChar(text_[at_])))
      Fail("\"" + text_.substr(start, at_ + 1 - start) + "\" is not a number");
    // Ten digits always fit a long long, so stoll cannot overflow. Leading zeros count as digits
    // too.
    if (at_ - digits > 10) Fail("the number " + text_.substr(start, at_ - start) + " is out of range");
    const long long number = std::stoll(text_.substr(start, at_ - start));
    // The range spans signed and unsigned int together: -2147483648 and 4294967295 pass,
    // 4294967296 does not.
    if (number < INT_MIN || number > UINT_MAX)
      Fail("the number " + text_.substr(start, at_ - start) + " is out of range");
    return number;
  }

  const std::string& text_;
  std::size_t at_;
  const std::string& source_;
  int line_;
};

}  // namespace

DescriptionBlock ParseDescription(const std::string& text, const std::string& source) {
  DescriptionBlock root;
  bool have_root = false;
  // Indents grow strictly from the root to the back. With blocks open at 0, 2 and 4, a line at 2
  // closes the last two and belongs to the block at 0.
  std::vector<DescriptionBlock*> open;  // the chain of blocks a line may belong to
  int number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();

    std::size_t indent = 0;
    while (indent < line.size() && line[indent] == ' ') ++indent;
    // '#' makes a comment only as the first character after the indent; behind a value it is
    // unexpected text.
    if (indent == line.size() || line[indent] == '#') continue;
    if (line[indent] == '\t') ThrowDescriptionError(source, number, "indent with blanks, not tabs");

    LineReader reader(line, indent, source, number);
    const std::string name = reader.Name();
    if (name.empty()) reader.Fail("expected \"Name: Kind\" or \"Property = value\"");
    std::string path = name;
    // The path holds exactly the characters read so far, so its length is also the offset of what
    // follows: "Font.Color" grows from 4 to 10.
    while (line.compare(indent + path.size(), 1, ".") == 0) {
      LineReader part(line, indent + path.size() + 1, source, number);
      const std::string more = part.Name();
      if (more.empty()) reader.Fail("a property name cannot end with '.'");
      path += "." + more;
    }
    const std::size_t sign = line.find_first_not_of(' ', indent + path.size());
    const char mark = sign == std::string::npos ? '\0' : line[sign];

    while (!open.empty() && open.back()->indent >= static_cast<int>(indent)) open.pop_back();

    // Only a plain name can open a block; a dotted one before ':' ends in the error at the bottom.
    if (mark == ':' && path == name) {
      LineReader kind_reader(line, sign + 1, source, number);
      kind_reader.SkipBlanks();
      DescriptionBlock block;
      block.name = name;
      block.kind = kind_reader.Name();
      block.line = number;
      block.indent = static_cast<int>(indent);
      if (block.kind.empty()) reader.Fail("a kind must follow \"" + name + ":\"");
      if (!kind_reader.AtEnd()) reader.Fail("nothing may follow \"" + name + ": " + block.kind + "\"");
      if (!have_root) {
        if (indent != 0) reader.Fail("the window's block must not be indented");
        root = std::move(block);
        have_root = true;
        open.push_back(&root);
      } else {
        // A second line at indent 0 has closed the root as well, which leaves nothing open.
        if (open.empty()) reader.Fail("a description holds one window; \"" + name + "\" is a second");
        open.back()->children.push_back(std::move(block));
        // The pointer stays good although the vector may grow: a later sibling is added only after
        // this block, whose indent is not smaller, has been taken off the chain.
        open.push_back(&open.back()->children.back());
      }
    } else if (mark == '=') {
      if (open.empty()) reader.Fail("\"" + path + "\" is not inside a block");
      DescriptionProperty property;
      property.name = path;
      property.line = number;
      LineReader value_reader(line, sign + 1, source, number);
      property.value = value_reader.Value(false);
      if (!value_reader.AtEnd()) reader.Fail("unexpected text after the value of " + path);
      // A repeated property is not merged: both entries stay, in the order of the text.
      open.back()->properties.push_back(std::move(property));
    } else {
      reader.Fail("expected \"Name: Kind\" or \"Property = value\"");
    }
  }
  // For an empty text the number is still 0, so the message carries no line.
  if (!have_root) ThrowDescriptionError(source, number, "the description is empty");
  return root;
}

}  // namespace vcl
