// Ports given by themselves. As the original platform numbers a plugged
// adapter and keeps its number, an adapter present (a serial device that
// is not a ttyS line) that no COMn leads to takes the lowest free COMn, as
// our own link to its lasting name; the link outlives an unplug, so the
// adapter gets its port back on any socket. A link made by hand always
// wins. The window (at start and at "OK") and testrs232-ports (run alone)
// make the same assignments, through ResolvePorts. No Qt here.
//
// What was given, and which adapters --reset took a port back from, is
// remembered in one file beside the map's folder (GivenPortsFile), the
// owner's alone, written whole or not at all. A record whose link is no longer ours as written (a
// hand-made link in its place, or none) is forgotten.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "port_map/ports_found.h"
#include "devices/devices.h"
#include "win32/win32.h"

struct PortGiven {
  unsigned port = 0;
  std::string target;   // the link's text: by-id, by-path or kernel name
  std::string adapter;  // what the adapter was (DeviceWhat), said while it is unplugged
  // The socket it was in when given (its by-path name; empty without one,
  // or in records older than it): where the port goes once a twin with
  // the same serial number comes and takes the by-id name.
  std::string socket;
};

struct PortsResolved {
  std::vector<DevicePresent> present;  // with the ports just given
  std::vector<PortGiven> given;        // every port given by itself, its adapter plugged or not
  std::vector<unsigned> given_now;     // those given by this resolution
  std::vector<std::string> kept_off;   // the names of adapters that are given no port again
  // Why the records could not be read or written (ERROR_SUCCESS when they
  // were): no port was given then, as a link without its record would
  // count as made by hand.
  DWORD records_error = ERROR_SUCCESS;
  // What another account had put in our folders, set aside by this turn.
  std::vector<win32::SetAsideEntry> set_aside;

  const PortGiven* GivenAt(unsigned port) const;
  bool KeptOff(const win32::SerialDeviceInfo& info) const;
};

// Gives each adapter present that no COM1-COM4 leads to the lowest free
// port (FreePort), then says where things stand. A port given by the by-id
// name of an adapter whose serial number a twin present now shares is
// moved first to the socket it was given in: udev gives that name to the
// twin plugged last. A link that cannot be
// written leaves that port to the next resolution. One resolution at a
// time, under our runs' turn; while_waiting is called while another run
// of ours holds it.
PortsResolved ResolvePorts(const std::function<void()>& while_waiting = {});

// The name a link to the device is best written with: its by-id name when
// it can only ever be this adapter's (OwnsItsById), else its by-path name, else
// the kernel name.
std::string LastingName(const win32::SerialDeviceInfo& info, const std::vector<DevicePresent>& present);

// After a link written by hand on COMn: COMn is no longer given by itself,
// an automatic link elsewhere to the same adapter goes, and the adapter may
// be given a port by itself again. ERROR_SUCCESS, or why the records
// could not be read or written.
DWORD NoteMappedByHand(unsigned port);

// The port given by itself at COMn, if it is one (asked before --reset).
std::optional<PortGiven> GivenPortAt(unsigned port);

// After --reset of a port given by itself: its adapter is given no port by
// itself again until it is mapped by hand. ERROR_SUCCESS, or why the
// records could not be read or written.
DWORD KeepOff(const PortGiven& given);

// Where the records are kept: the file automatic-ports beside the map's
// folder; empty without a home.
std::string GivenPortsFile();
