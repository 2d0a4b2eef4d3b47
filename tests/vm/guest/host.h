// What a guest test asks of the host that runs its machine, over the
// console: what only the host sees (the monitor, the far ends of the
// guest's serial lines). See tests/vm/machine.py for the other side.
//
// Summary
//   Monitor      run a human monitor command, give its output
//   FarSend      send bytes from the far end of a chardev
//   FarTake      what reached that far end since the last take
//   FarWait      the same, waiting up to a time for a count of bytes
//   FarBreak     a break from the far end of a chardev
//   Tell         any other request ("ready", "exit 0"); its reply's text
// A request the host refuses records a test failure and gives "".
#pragma once

#include <string>

namespace host {

std::string Monitor(const std::string& command);
void FarSend(const std::string& chardev, const std::string& bytes);
std::string FarTake(const std::string& chardev);
std::string FarWait(const std::string& chardev, size_t count, int milliseconds);
// The far end holds the line at space for a while: QEMU's device sees a break.
void FarBreak(const std::string& chardev);
std::string Tell(const std::string& request);

// Sets the console up for the requests (raw, no echo); PID 1 calls it first.
void OpenChannel();

}  // namespace host
