// FormatMessageA asked for French: the layer's own words for the errors it
// meets, the same whatever the process's locale and whatever locale data is
// installed; the system's text only for an errno they lack.
#include <locale.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/win32/src/french_texts.h"
#include "platform/win32/src/last_error.h"

namespace {

constexpr DWORD kFrench = MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH);

std::string FrenchText(DWORD code) {
  char text[256] = {};
  if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, kFrench, text,
                     sizeof text, nullptr) == 0)
    return "(none)";
  return text;
}

// Each locale the process may run in; one that this machine lacks leaves
// the C locale, which must give the same words too.
class FrenchTexts : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { setlocale(LC_ALL, GetParam()); }
  void TearDown() override { setlocale(LC_ALL, "C"); }
};

// What opening a port, taking it, and writing the map and its records meet.
constexpr int kErrnosMet[] = {ENOENT, EACCES,  EPERM,  EBUSY, EWOULDBLOCK, ENOTTY, EIO,    ENXIO,
                              ENODEV, ENOTDIR, EISDIR, ELOOP, EROFS,       EEXIST, EINVAL, ENOSPC};

TEST_P(FrenchTexts, AreTheLayersOwnForTheErrnosItMeets) {
  for (int errno_value : kErrnosMet) {
    const char* own = win32::FrenchErrnoText(errno_value);
    ASSERT_NE(own, nullptr) << "no words of the layer for errno " << errno_value;
    win32::FailWithErrno(errno_value);
    EXPECT_EQ(FrenchText(GetLastError()), own) << "errno " << errno_value;
  }
  // French, in UTF-8 as the window takes it.
  win32::FailWithErrno(EACCES);
  EXPECT_EQ(FrenchText(GetLastError()), "Permission refusée");
}

TEST_P(FrenchTexts, GiveACodeThatNoErrnoGaveItsOwnWords) {
  win32::FailWithCode(ERROR_DEVICE_IN_USE);
  EXPECT_EQ(FrenchText(ERROR_DEVICE_IN_USE), "Le périphérique est la console du système");
  win32::FailWithCode(ERROR_ALREADY_EXISTS);
  EXPECT_EQ(FrenchText(ERROR_ALREADY_EXISTS), "Changé entre-temps par un autre programme");
}

// EPROTO is met nowhere: the system's French, or its untranslated text, but
// the same in every locale.
TEST_P(FrenchTexts, FallBackToTheSystemsTextTheSameInEveryLocale) {
  win32::FailWithErrno(EPROTO);
  const std::string here = FrenchText(GetLastError());
  setlocale(LC_ALL, "C");
  win32::FailWithErrno(EPROTO);
  EXPECT_EQ(FrenchText(GetLastError()), here);
  EXPECT_NE(here, "(none)");
}

INSTANTIATE_TEST_SUITE_P(Locales, FrenchTexts, testing::Values("C", "C.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '.' || c == '-') c = '_';
                           return name;
                         });

// Asked for no language, the layer keeps the system's own text.
TEST(FormatMessageA, InNoLanguageIsTheSystemsText) {
  win32::FailWithErrno(ENOENT);
  char text[256] = {};
  ASSERT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), 0, text, sizeof text, nullptr), 0u);
  EXPECT_STREQ(text, std::strerror(ENOENT));
}

}  // namespace
