#include "guard.h"

#include <algorithm>
#include <cstdio>

namespace vcl {
namespace {

// Showing must not throw either: a sink that fails is reported on stderr.
void Show(const Exception& error) noexcept {
  try {
    if (Application != nullptr) {
      Application->ShowException(error);
      return;
    }
  } catch (...) {
  }
  std::fprintf(stderr, "%s\n", error.Message.ToUtf8().c_str());
}

}  // namespace

AnsiString LossyFromUtf8(const std::string& utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    length = std::min(length, utf8.size() - i);
    try {
      bytes += AnsiString::FromUtf8(utf8.substr(i, length)).Bytes();
    } catch (const EEncodingError&) {
      bytes += '?';
    }
    i += length;
  }
  return AnsiString(std::move(bytes));
}

void RunGuarded(const std::function<void()>& action) noexcept {
  try {
    action();
  } catch (const Exception& error) {
    Show(error);
  } catch (const std::exception& error) {
    Show(Exception(LossyFromUtf8(error.what())));
  } catch (...) {
    Show(Exception("Unknown exception"));
  }
}

}  // namespace vcl
