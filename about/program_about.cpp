/*
 * Joins the caller's program name, a version macro that must be a string literal to fuse with its
 * neighbours, and the licence notice, ending in a newline.
 */
#include "about/program_about.h"

const char kLicenceNotice[] =
    "TestRS232 est un logiciel libre, sous licence GNU GPL version 3 ou ultérieure (GPL-3.0-or-later) :\n"
    "vous pouvez le redistribuer et le modifier selon ses termes <https://www.gnu.org/licenses/gpl-3.0.html>.\n"
    "Il est fourni sans AUCUNE GARANTIE, dans les limites permises par la loi.\n";

std::string VersionText(const std::string& program) {
  return program + " (TestRS232) " TESTRS232_VERSION "\nCopyright © 2026-2027 les développeurs de TestRS232\n" +
         kLicenceNotice;
}
