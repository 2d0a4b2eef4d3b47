/*
 * Parses a form description into a window block and a list of control blocks. ReadFormDescription
 * goes line by line: IsBlock recognises a heading, which becomes the current block, and the
 * property lines after it are stored there as raw text. Values are interpreted when asked for, by
 * Text, Number, Flag and List, which return a fallback or an empty list for an absent property.
 * LinkedFormDescription feeds the same parser from a linked resource.
 */
#include "tests/support/form_description.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

#include "vcl/resource.h"

namespace {

std::string Trimmed(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
}

// The quoted text that starts at value[at], \" and \\ its only escapes;
// at moves past it.
std::string Unquoted(const std::string& value, size_t& at) {
  // Starts one past the opening quote. A backslash is skipped and the character after it taken as
  // it is, so an escaped quote does not end the text.
  std::string text;
  for (++at; at < value.size() && value[at] != '"'; ++at) {
    if (value[at] == '\\' && at + 1 < value.size()) ++at;
    text += value[at];
  }
  ++at;
  return text;
}

bool IsBlock(const std::string& line, std::string& name, std::string& kind) {
  const size_t colon = line.find(": ");
  // The " = " test comes first so that a property such as Caption = "Port: 1" is not taken for a
  // heading.
  if (colon == std::string::npos || line.find(" = ") != std::string::npos) return false;
  name = line.substr(0, colon);
  kind = line.substr(colon + 2);
  for (const std::string& word : {name, kind})
    for (char c : word)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return !name.empty() && !kind.empty();
}

}  // namespace

std::string FormBlock::Text(const std::string& property, const std::string& otherwise) const {
  const auto found = properties.find(property);
  if (found == properties.end()) return otherwise;
  if (found->second.empty() || found->second[0] != '"') return found->second;
  size_t at = 0;
  return Unquoted(found->second, at);
}

int FormBlock::Number(const std::string& property, int otherwise) const {
  const auto found = properties.find(property);
  // std::stoi throws when the value does not start with a number; the fallback covers an absent
  // property, not a malformed one.
  return found == properties.end() ? otherwise : std::stoi(found->second);
}

bool FormBlock::Flag(const std::string& property, bool otherwise) const {
  const auto found = properties.find(property);
  return found == properties.end() ? otherwise : found->second == "True";
}

std::vector<std::string> FormBlock::List(const std::string& property) const {
  std::vector<std::string> items;
  const auto found = properties.find(property);
  if (found == properties.end()) return items;
  const std::string& value = found->second;
  // Unquoted leaves at past the closing quote, so the next search finds an opening one. In ["a",
  // "b"] the quotes open at 1 and 6, and at is 4 and then 9, where no quote is left.
  for (size_t at = value.find('"'); at != std::string::npos && at < value.size(); at = value.find('"', at))
    items.push_back(Unquoted(value, at));
  return items;
}

FormDescription ReadFormDescription(const std::string& text) {
  FormDescription form;
  FormBlock* current = nullptr;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::string stripped = Trimmed(line);
    if (stripped.empty() || stripped[0] == '#') continue;
    std::string name, kind;
    if (IsBlock(stripped, name, kind)) {
      // Indentation is lost in stripped, so the raw line decides: an indented heading is a
      // control, one at the margin the window.
      if (std::isspace(static_cast<unsigned char>(line[0]))) {
        form.controls.push_back(FormBlock{name, kind, {}});
        // Taken afresh after each push_back, which may move the vector's elements and leave an
        // earlier pointer dangling.
        current = &form.controls.back();
      } else {
        form.window = FormBlock{name, kind, {}};
        current = &form.window;
      }
      continue;
    }
    const size_t equals = stripped.find(" = ");
    if (current == nullptr || equals == std::string::npos) throw std::runtime_error("not a description: " + line);
    // Splits at the first " = ", so the value may hold another. "Width = 400" has it at 5 and the
    // value from 8. A repeated property keeps its last value.
    current->properties[stripped.substr(0, equals)] = stripped.substr(equals + 3);
  }
  return form;
}

FormDescription LinkedFormDescription(const char* resource_name) {
  const TResource* resource = FindResource(resource_name);
  if (resource == nullptr) throw std::runtime_error(std::string("no description ") + resource_name);
  return ReadFormDescription(std::string(reinterpret_cast<const char*>(resource->data), resource->size));
}
