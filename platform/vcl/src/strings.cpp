/*
 * Calls Changed, when set, after each change, so it sees the new list.
 */
#include "vcl/strings.h"

void TStrings::Add(const AnsiString& item) {
  items_.push_back(item);
  if (Changed) Changed();
}

void TStrings::Clear() {
  items_.clear();
  if (Changed) Changed();
}
