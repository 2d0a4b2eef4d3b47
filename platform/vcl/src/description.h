// A form description, parsed: the window's block and the blocks of its
// controls, each with its properties and the line each came from.
//
// Syntax, one item a line; blank lines and lines starting with '#' are
// skipped:
//   Name: Kind          opens a block; the first, unindented, is the window
//   Property = value    belongs to the nearest less indented block above
// A value is a number (-11), a "text" (UTF-8; \" and \\ inside), a name
// (clRed), True or False, or a [list] of texts or names.
#pragma once

#include <string>
#include <vector>

namespace vcl {

struct DescriptionValue {
  enum Kind { kNumber, kText, kName, kBoolean, kList } kind = kName;
  long long number = 0;
  bool boolean = false;
  std::string text;  // a text's UTF-8, or a name
  std::vector<DescriptionValue> items;
};

struct DescriptionProperty {
  std::string name;  // may be dotted: Font.Height
  DescriptionValue value;
  int line = 0;
};

struct DescriptionBlock {
  std::string name;
  std::string kind;
  int line = 0;
  int indent = 0;
  std::vector<DescriptionProperty> properties;
  std::vector<DescriptionBlock> children;
};

// Throws Exception "<source>, line <n>: <fault>" for text that does not
// follow the syntax.
DescriptionBlock ParseDescription(const std::string& text, const std::string& source);

// The Exception for a fault at a line of a description.
[[noreturn]] void ThrowDescriptionError(const std::string& source, int line, const std::string& fault);

}  // namespace vcl
