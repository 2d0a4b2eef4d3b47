#include "port_map/ports_given.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "port_map/adapter_identity.h"
#include "port_map/device_words.h"

namespace {

struct Records {
  std::vector<PortGiven> given;
  std::vector<std::string> kept_off;
};

constexpr const char* kGivenTag = "given";
constexpr const char* kKeptOffTag = "kept-off";

// Fields are split by tabs and records by lines; a name holding either
// is not recorded (no device name does), and words lose them.
bool Recordable(const std::string& text) { return text.find_first_of("\t\n") == std::string::npos; }

std::string Flattened(std::string words) {
  for (char& c : words) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return words;
}

// An unreadable records file is not taken for an empty one: writing over
// it would lose what it holds. error is ERROR_SUCCESS when it was read or
// is absent.
Records ReadRecords(DWORD& error) {
  Records records;
  std::string text;
  error = ERROR_SUCCESS;
  if (!win32::ReadPrivateFile(GivenPortsFile(), text)) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) error = GetLastError();
    return records;
  }
  std::istringstream file(text);
  for (std::string line; std::getline(file, line);) {
    std::vector<std::string> fields;
    std::istringstream pieces(line);
    for (std::string field; std::getline(pieces, field, '\t');) fields.push_back(field);
    if ((fields.size() == 4 || fields.size() == 5) && fields[0] == kGivenTag) {
      const unsigned long port = std::strtoul(fields[1].c_str(), nullptr, 10);
      if (port >= kFirstPort && port <= kLastPort && !fields[2].empty())
        records.given.push_back(
            {static_cast<unsigned>(port), fields[2], fields[3], fields.size() == 5 ? fields[4] : std::string()});
    } else if (fields.size() == 2 && fields[0] == kKeptOffTag && !fields[1].empty()) {
      records.kept_off.push_back(fields[1]);
    }
  }
  return records;
}

Records ReadRecords() {
  DWORD ignored = ERROR_SUCCESS;
  return ReadRecords(ignored);
}

// Whole or not at all (WritePrivateFile); ERROR_SUCCESS or why not.
DWORD WriteRecords(const Records& records) {
  const std::string path = GivenPortsFile();
  if (path.empty()) return ERROR_FILE_NOT_FOUND;
  std::ostringstream file;
  if (!records.given.empty() || !records.kept_off.empty()) {
    file << "# Ports donnés d'eux-mêmes par TestRS232, et adaptateurs qui n'en reçoivent plus "
            "(testrs232-ports --reset) ; écrit par le programme.\n";
    for (const PortGiven& given : records.given)
      file << kGivenTag << '\t' << given.port << '\t' << given.target << '\t' << Flattened(given.adapter) << '\t'
           << given.socket << '\n';
    for (const std::string& name : records.kept_off) file << kKeptOffTag << '\t' << name << '\n';
  }
  return win32::WritePrivateFile(path, file.str()) ? ERROR_SUCCESS : GetLastError();
}

// Still our link as we wrote it: anything else there was put by hand.
bool StillOurs(const PortGiven& given) {
  const win32::PortMapEntryInfo entry = win32::DescribePortMapEntry(given.port);
  return entry.kind == win32::PortMapEntryInfo::kLink && entry.link == given.target;
}

// The names an adapter is known by, for the records of --reset.
std::vector<std::string> NamesOf(const win32::SerialDeviceInfo& info) {
  std::vector<std::string> names;
  for (const std::string* name : {&info.by_id, &info.by_path, &info.device}) {
    if (!name->empty()) names.push_back(*name);
  }
  return names;
}

bool IsAdapter(const win32::SerialDeviceInfo& info) { return !win32::IsUartLine(info.name); }

// The ports given by a by-id name that a twin present now shares, moved to
// the socket each was given in. The records go first, as for a port given;
// a link that cannot be moved stays, and so does its record.
bool MoveToTheirSockets(Records& records) {
  const std::vector<DevicePresent> present = SerialDevicesPresent();
  std::vector<PortGiven*> moving;
  for (PortGiven& given : records.given) {
    const std::optional<win32::SerialDeviceInfo> named = DeviceNamed(given.target, present);
    if (named && named->by_id == given.target && !OwnsItsById(*named, present) && !given.socket.empty() &&
        given.socket != given.target)
      moving.push_back(&given);
  }
  if (moving.empty()) return false;
  const std::vector<PortGiven> before = records.given;
  for (PortGiven* given : moving) given->target = given->socket;
  if (WriteRecords(records) != ERROR_SUCCESS) {
    records.given = before;
    return false;
  }
  bool refused = false;
  for (size_t k = 0; k < records.given.size(); ++k) {
    if (records.given[k].target == before[k].target) continue;
    win32::PortMapEntryInfo seen;
    seen.kind = win32::PortMapEntryInfo::kLink;
    seen.link = before[k].target;
    if (!win32::MapPort(records.given[k].port, records.given[k].target, &seen)) {
      records.given[k].target = before[k].target;
      refused = true;
    }
  }
  if (refused) WriteRecords(records);
  return true;
}

}  // namespace

const PortGiven* PortsResolved::GivenAt(unsigned port) const {
  for (const PortGiven& record : given) {
    if (record.port == port) return &record;
  }
  return nullptr;
}

bool PortsResolved::KeptOff(const win32::SerialDeviceInfo& info) const {
  for (const std::string& name : NamesOf(info)) {
    if (std::find(kept_off.begin(), kept_off.end(), name) != kept_off.end()) return true;
  }
  return false;
}

std::string GivenPortsFile() {
  const std::string folder = win32::PortMapFolder();
  const size_t slash = folder.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string() : folder.substr(0, slash) + "/automatic-ports";
}

std::string LastingName(const win32::SerialDeviceInfo& info, const std::vector<DevicePresent>& present) {
  if (OwnsItsById(info, present)) return info.by_id;
  if (!info.by_path.empty()) return info.by_path;
  return info.device;
}

PortsResolved ResolvePorts(const std::function<void()>& while_waiting) {
  // One resolution at a time, whole: two runs would read the same free
  // ports and the same records, and one's records would be lost.
  const win32::PortMapTurn turn(while_waiting);
  DWORD read_error = ERROR_SUCCESS;
  Records records = ReadRecords(read_error);
  const size_t recorded = records.given.size();
  records.given.erase(std::remove_if(records.given.begin(), records.given.end(),
                                     [](const PortGiven& given) { return !StillOurs(given); }),
                      records.given.end());
  bool changed = records.given.size() != recorded;
  if (turn.Held() && read_error == ERROR_SUCCESS) MoveToTheirSockets(records);

  PortsResolved resolved;
  resolved.present = SerialDevicesPresent();
  resolved.kept_off = records.kept_off;
  resolved.records_error = read_error;
  resolved.set_aside = turn.SetAside();
  // No turn, no change, and that is said; with no home at all there is no
  // map to keep either.
  if (!turn.Held() && turn.Error() != ERROR_FILE_NOT_FOUND) resolved.records_error = turn.Error();
  if (!turn.Held() || read_error != ERROR_SUCCESS) {
    resolved.given = records.given;
    return resolved;
  }
  std::vector<unsigned> free;
  for (unsigned n = kFirstPort; n <= kLastPort; ++n) {
    if (FreePort(n)) free.push_back(n);
  }
  struct Giving {
    DevicePresent* device;
    PortGiven record;
  };
  std::vector<Giving> giving;
  for (DevicePresent& device : resolved.present) {
    if (free.empty()) break;
    if (!IsAdapter(device.info) || !device.ports.empty() || resolved.KeptOff(device.info)) continue;
    const std::string target = LastingName(device.info, resolved.present);
    if (!Recordable(target)) continue;
    giving.push_back({&device, {free.front(), target, DeviceWhat(device.info), device.info.by_path}});
    free.erase(free.begin());
  }
  // The records first: a run killed before its link leaves a record whose
  // link is not there, which the next resolution drops; a link without its
  // record would count as made by hand for ever.
  const std::vector<PortGiven> before = records.given;
  for (const Giving& one : giving) records.given.push_back(one.record);
  if (changed || !giving.empty()) {
    if (const DWORD error = WriteRecords(records); error != ERROR_SUCCESS) {
      resolved.records_error = error;
      resolved.given = before;
      return resolved;
    }
  }
  bool refused = false;
  for (const Giving& one : giving) {
    // Refused (no right, or something came there meanwhile): the port is
    // not taken now, and the adapter waits for the next resolution. Only
    // while the entry is still absent: a link made by hand meanwhile wins.
    win32::PortMapEntryInfo absent;
    absent.kind = win32::PortMapEntryInfo::kDefault;
    if (!win32::MapPort(one.record.port, one.record.target, &absent)) {
      records.given.erase(std::remove_if(records.given.begin(), records.given.end(),
                                         [&](const PortGiven& given) { return given.port == one.record.port; }),
                          records.given.end());
      refused = true;
      continue;
    }
    resolved.given_now.push_back(one.record.port);
    one.device->ports.push_back(one.record.port);
  }
  if (refused) resolved.records_error = WriteRecords(records);
  resolved.given = records.given;
  return resolved;
}

DWORD NoteMappedByHand(unsigned port) {
  const win32::PortMapTurn turn;
  if (!turn.Held()) return turn.Error();
  DWORD read_error = ERROR_SUCCESS;
  Records records = ReadRecords(read_error);
  if (read_error != ERROR_SUCCESS) return read_error;
  const win32::PortMapEntryInfo mapped = win32::DescribePortMapEntry(port);
  std::vector<std::string> names{mapped.link};
  if (!mapped.device.empty()) names.push_back(mapped.device);
  for (const DevicePresent& device : SerialDevicesPresent()) {
    if (!mapped.device.empty() && device.info.device == mapped.device) {
      for (const std::string& name : NamesOf(device.info)) names.push_back(name);
    }
  }
  const auto same_adapter = [&](const PortGiven& given) {
    const win32::PortMapEntryInfo entry = win32::DescribePortMapEntry(given.port);
    return (!mapped.device.empty() && entry.device == mapped.device) ||
           std::find(names.begin(), names.end(), given.target) != names.end();
  };
  std::vector<PortGiven> kept;
  for (const PortGiven& given : records.given) {
    if (given.port == port || !StillOurs(given)) continue;
    // The adapter has moved to where it was put by hand.
    win32::PortMapEntryInfo ours;
    ours.kind = win32::PortMapEntryInfo::kLink;
    ours.link = given.target;
    if (same_adapter(given) && win32::UnmapPort(given.port, &ours)) continue;
    kept.push_back(given);
  }
  records.given = kept;
  records.kept_off.erase(std::remove_if(records.kept_off.begin(), records.kept_off.end(),
                                        [&](const std::string& name) {
                                          return std::find(names.begin(), names.end(), name) != names.end();
                                        }),
                         records.kept_off.end());
  return WriteRecords(records);
}

std::optional<PortGiven> GivenPortAt(unsigned port) {
  for (const PortGiven& given : ReadRecords().given) {
    if (given.port == port && StillOurs(given)) return given;
  }
  return std::nullopt;
}

DWORD KeepOff(const PortGiven& taken_back) {
  const win32::PortMapTurn turn;
  if (!turn.Held()) return turn.Error();
  DWORD read_error = ERROR_SUCCESS;
  Records records = ReadRecords(read_error);
  if (read_error != ERROR_SUCCESS) return read_error;
  records.given.erase(std::remove_if(records.given.begin(), records.given.end(),
                                     [&](const PortGiven& given) { return given.port == taken_back.port; }),
                      records.given.end());
  std::vector<std::string> names{taken_back.target};
  const std::vector<DevicePresent> present = SerialDevicesPresent();
  for (const DevicePresent& device : present) {
    const std::vector<std::string> known = NamesOf(device.info);
    if (std::find(known.begin(), known.end(), taken_back.target) == known.end()) continue;
    // Its other lasting names, not the kernel's nor a by-id name that a
    // twin may take, which would keep another adapter off.
    if (OwnsItsById(device.info, present)) names.push_back(device.info.by_id);
    if (!device.info.by_path.empty()) names.push_back(device.info.by_path);
  }
  for (const std::string& name : names) {
    if (std::find(records.kept_off.begin(), records.kept_off.end(), name) == records.kept_off.end())
      records.kept_off.push_back(name);
  }
  return WriteRecords(records);
}
