// A port that "OK" opened, and its reopen once the same adapter is back
// after a replug. No Qt here: the virtual machine's tests run it on the
// kernel's own USB serial drivers.
#pragma once

#include <string>

#include "win32/win32.h"

struct OpenedPort {
  std::string port;  // "COM1"
  // The map's link for the port at the open, as written: the adapter's
  // lasting name (/dev/serial/by-id/...). Empty when the port had none: a
  // ttyS line is not replugged.
  std::string link;
  DCB dcb{};  // the settings applied
  // What the adapter behind the link was (AdapterIdentity, among the
  // devices present then: with its socket when a twin shares its serial
  // number, so that the reopen takes no twin); empty when the device is
  // not one, and then the link alone tells.
  std::string adapter;
};

// What a reopen will need of port, opened now with dcb.
OpenedPort DescribeOpenedPort(const char* port, const DCB& dcb);

// The device behind an open handle went away (ClearCommError says so).
bool DeviceGone(HANDLE opened);

// A fresh handle on the port with the settings applied, when the port
// still leads through the same link to the same adapter, present; else
// INVALID_HANDLE_VALUE (nothing back, another device, the open or the
// settings refused). Nothing is read, written or flushed: what the
// adapter has received since it came back waits for the next read.
HANDLE ReopenSameAdapter(const OpenedPort& opened);
