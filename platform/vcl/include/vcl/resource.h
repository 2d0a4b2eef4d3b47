// Resources linked into the program (the form descriptions). The program
// defines FindResource; each executable links its own table.
#pragma once

#include <cstddef>

struct TResource {
  const char* name;
  const unsigned char* data;  // UTF-8 text
  std::size_t size;
};
const TResource* FindResource(const char* name);  // nullptr when absent
