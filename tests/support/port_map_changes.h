// For tests only: acting on the port map between the check of an entry and
// the change that the check decided (make a foreign file appear there, end
// the process), and the map on a file system that refuses renameat2's
// flags.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/devices/src/port_map.h"

namespace win32 {

// An empty hook is none.
inline void SetPortMapHookForTests(std::function<void(const std::string& entry)> hook) {
  PortMapHook() = std::move(hook);
}
// Until set back.
inline void SetRenameFlagsRefusedForTests(bool refused) { RenameFlagsRefused() = refused; }

}  // namespace win32
