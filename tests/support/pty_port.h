// Serial ports for tests: pseudo-terminal pairs whose slave side is mapped
// as COMn, with the far end (the master) in the test's hands.
//
//   PortMap map;               // a temporary XDG_CONFIG_HOME for this process
//   PtyPort port(map, 1);      // COM1 is now a fresh pseudo-terminal
//   port.Send("AB");           // bytes arrive at COM1
//   port.Receive(3, 500ms);    // what COM1 wrote, up to 3 bytes
#pragma once

#include <termios.h>

#include <chrono>
#include <string>

// What a symbolic link says, as written; "(no link)" where there is none.
std::string LinkText(const std::string& link);

// The port map of this process, in a temporary XDG_CONFIG_HOME that is
// removed (and the variable restored) on destruction. One at a time.
class PortMap {
 public:
  PortMap();
  ~PortMap();
  PortMap(const PortMap&) = delete;
  PortMap& operator=(const PortMap&) = delete;

  // COMn becomes a symbolic link to target, which need not exist.
  void Map(unsigned number, const std::string& target);
  void Unmap(unsigned number);
  std::string Entry(unsigned number) const;  // the link's path

  // The temporary directory, also a place for the test's own files.
  const std::string& Directory() const { return directory_; }

 private:
  std::string directory_;
  std::string previous_;
  bool had_previous_ = false;
};

class PtyPort {
 public:
  explicit PtyPort(PortMap& map, unsigned number = 1);
  ~PtyPort();
  PtyPort(const PtyPort&) = delete;
  PtyPort& operator=(const PtyPort&) = delete;

  const std::string& Name() const { return name_; }      // "COM1"
  const std::string& Device() const { return device_; }  // "/dev/pts/7"
  int FarEnd() const { return master_; }                 // -1 once hung up
  // The fixture keeps the slave open so that the pair stays up between
  // opens of the port.
  int SlaveFd() const { return slave_; }

  // Writes bytes at the far end: they arrive at the port.
  void Send(const std::string& bytes);
  // What the port wrote, read at the far end until count bytes came or
  // the time is up.
  std::string Receive(size_t count, std::chrono::milliseconds within);
  // The port's termios as the far end sees it.
  termios FarEndSettings() const;
  // Closes the far end: the port is hung up.
  void HangUp();

 private:
  std::string name_;
  std::string device_;
  int master_ = -1;
  int slave_ = -1;
};
