/*
 * Sends one-line requests to the host on standard output and reads the reply from standard input.
 * Ask makes the whole exchange under a mutex, so threads cannot take each other's replies. Serial
 * bytes and monitor output cross as hex, so a newline or a mark among them cannot break the
 * framing.
 */
#include "tests/vm/guest/host.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include <gtest/gtest.h>

namespace host {
namespace {

const char kMark = '\x02';
std::mutex channel;

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  // Unsigned, so that 0xE9 gives the indexes 14 and 9 and not a negative one.
  for (unsigned char c : bytes) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

std::string Unhex(const std::string& text) {
  std::string bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return bytes;
}

// One request, one reply line; the reply's text after "ok ".
std::string Ask(const std::string& request) {
  std::lock_guard<std::mutex> lock(channel);
  // The request bypasses stdio, so buffered test output must leave first to keep its place.
  std::fflush(stdout);
  const std::string line = kMark + request + "\n";
  for (size_t done = 0; done < line.size();) {
    const ssize_t put = write(STDOUT_FILENO, line.data() + done, line.size() - done);
    if (put <= 0) return {};
    done += static_cast<size_t>(put);
  }
  std::string reply;
  bool marked = false;
  for (char c; read(STDIN_FILENO, &c, 1) == 1;) {
    // Text before the mark is dropped, and a newline there does not end the reply.
    if (c == kMark) {
      marked = true;
      reply.clear();
    } else if (c == '\n' && marked) {
      break;
    } else {
      reply += c;
    }
  }
  // "ok 4142" gives "4142"; a bare "ok" gives "".
  if (reply.rfind("ok", 0) == 0) return reply.size() > 3 ? reply.substr(3) : std::string();
  ADD_FAILURE() << "the host refused \"" << request.substr(0, 60) << "\": " << reply;
  return {};
}

}  // namespace

void OpenChannel() {
  termios settings{};
  if (tcgetattr(STDIN_FILENO, &settings) != 0) return;
  cfmakeraw(&settings);
  // Modem control lines are ignored, so a missing carrier does not matter.
  settings.c_cflag |= CLOCAL;
  tcsetattr(STDIN_FILENO, TCSANOW, &settings);
}

std::string Monitor(const std::string& command) { return Unhex(Ask("hmp " + command)); }
void FarSend(const std::string& chardev, const std::string& bytes) { Ask("far-send " + chardev + " " + Hex(bytes)); }
std::string FarTake(const std::string& chardev) { return Unhex(Ask("far-take " + chardev)); }
std::string FarWait(const std::string& chardev, size_t count, int milliseconds) {
  return Unhex(Ask("far-wait " + chardev + " " + std::to_string(count) + " " + std::to_string(milliseconds)));
}
void FarBreak(const std::string& chardev) { Ask("far-break " + chardev); }
std::string Tell(const std::string& request) { return Ask(request); }

}  // namespace host
