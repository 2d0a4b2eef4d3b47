// The name that the program gives the layer (SetProgramName), for the
// places where the platform would use the product's name.
#pragma once

#include <string>

#include "devices/devices.h"
#include "win32/win32.h"

namespace win32 {

// Empty until the program sets it.
const std::string& ProgramName();

// The name set, else the name this process was started by.
std::string ProgramNameOrOwn();

}  // namespace win32
