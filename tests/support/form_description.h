// A form description read as the library reads it (ui/TestRS.form: a block
// "Name: Kind", then its "Property = value" lines, indented), so that tests
// take the window's controls from the description the program loads rather
// than keep a copy of their own.
#pragma once

#include <map>
#include <string>
#include <vector>

struct FormBlock {
  std::string name, kind;
  std::map<std::string, std::string> properties;  // as written; a "text" unquoted

  bool Has(const std::string& property) const { return properties.count(property) != 0; }
  std::string Text(const std::string& property, const std::string& otherwise = "") const;
  int Number(const std::string& property, int otherwise) const;
  bool Flag(const std::string& property, bool otherwise) const;
  // A ["list", "of texts"].
  std::vector<std::string> List(const std::string& property) const;
};

struct FormDescription {
  FormBlock window;
  std::vector<FormBlock> controls;  // in creation order
};

FormDescription ReadFormDescription(const std::string& text);
// The description linked into the test program under its class's name.
FormDescription LinkedFormDescription(const char* resource_name);
