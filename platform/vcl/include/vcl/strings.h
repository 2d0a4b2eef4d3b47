// A list of texts, as the VCL's Items.
#pragma once

#include <functional>
#include <vector>

#include "vcl/ansi_string.h"

class TStrings {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const AnsiString& operator[](int index) const { return items_.at(index); }
  void Add(const AnsiString& item);
  void Clear();
  std::function<void()> Changed;  // the owning control redraws its items

 private:
  std::vector<AnsiString> items_;
};
