/*
 * Holds one process-wide program name in a function-local static, which is constructed on first
 * use, even during static initialisation.
 */
#include "program_name.h"

#include <errno.h>

namespace win32 {
namespace {

std::string& Name() {
  static std::string name;
  return name;
}

}  // namespace

void SetProgramName(const std::string& name) { Name() = name; }

const std::string& ProgramName() { return Name(); }

std::string ProgramNameOrOwn() { return Name().empty() ? std::string(program_invocation_short_name) : Name(); }

}  // namespace win32
