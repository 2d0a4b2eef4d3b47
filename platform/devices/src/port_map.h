// The port map's writers, for the tests that show what they do when the
// map changes under them: a test may act between the check of an entry
// and the change that the check decided (make a foreign file appear there,
// end the process) and see that nothing was overwritten, deleted or left
// behind.
#pragma once

#include <functional>
#include <string>

namespace win32 {

// Called with the entry's path once its state is checked and the change
// is ready (a new link made under its temporary name), before the entry is
// touched; an empty hook is none.
void SetPortMapHookForTests(std::function<void(const std::string& entry)> hook);

// renameat2's flags refused (EINVAL), as on FUSE or NFS, until set back.
void SetRenameFlagsRefusedForTests(bool refused);

// Whether name is the temporary name of a link being written (".COM1.
// followed by 16 hexadecimal digits and ".new"): never an entry of the map.
bool IsTemporaryName(const std::string& name);

}  // namespace win32
