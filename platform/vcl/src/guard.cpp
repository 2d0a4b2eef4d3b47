#include "guard.h"

#include <cstdio>

#include "vcl/application.h"
#include "vcl/exception.h"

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

void RunGuarded(const std::function<void()>& action) noexcept {
  try {
    action();
  } catch (const Exception& error) {
    Show(error);
  } catch (const std::exception& error) {
    Show(Exception(AnsiString::FromUtf8Lossy(error.what())));
  } catch (...) {
    Show(Exception("Unknown exception"));
  }
}

}  // namespace vcl
