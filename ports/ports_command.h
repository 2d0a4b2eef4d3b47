// What testrs232-ports does, each returning its exit status: 0 done,
// 1 refused (the map untouched), 2 usage. Everything it says is French,
// UTF-8, on out (results) or err (refusals).
#pragma once

#include <ostream>
#include <string>

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

// COM1 to COM4 (and any other COMn of ours in the map), where each leads
// and what is there; then the devices present that no port leads to, and
// what else the map's folder holds; a map folder that cannot be read is
// said on err and refused.
int ListPorts(std::ostream& out, std::ostream& err);

// COMn leads to device from now on.
int MapPortTo(unsigned number, const std::string& device, std::ostream& out, std::ostream& err);

// COMn back to its default device.
int ResetPort(unsigned number, std::ostream& out, std::ostream& err);

// --help.
void ShowHelp(std::ostream& out);
