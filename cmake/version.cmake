# The version and its date are held once, in debian/changelog, which the
# source package needs anyway: its newest entry is this release. Read here
# before project(), so that the programs, the man pages and the metainfo
# take it from there. The package's version is the program's followed by
# the Debian revision (1.0.0-1): the program says its own.
#   TESTRS232_VERSION       the program's version (the changelog's, less
#                           its epoch and Debian revision)
#   TESTRS232_VERSION_BASE  its leading numbers, for project(VERSION)
#   TESTRS232_RELEASE_DATE  the newest entry's date, as YYYY-MM-DD
#   TESTRS232_RELEASES      the metainfo's <release> lines, newest first
set(changelog ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} changelog_lines REGEX "^(testrs232 \\(| -- )")

set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(TESTRS232_RELEASES "")
unset(TESTRS232_VERSION)
unset(entry_version)
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^testrs232 \\(([0-9]+:)?([^)]+)-[^-)]+\\)")
    set(entry_version ${CMAKE_MATCH_2})
  elseif(DEFINED entry_version AND line MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(day ${CMAKE_MATCH_1})
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    if(month LESS 1)
      message(FATAL_ERROR "debian/changelog: no month in « ${line} »")
    endif()
    string(LENGTH "${day}" length)
    if(length EQUAL 1)
      set(day 0${day})
    endif()
    if(month LESS 10)
      set(month 0${month})
    endif()
    set(date ${CMAKE_MATCH_3}-${month}-${day})
    if(NOT DEFINED TESTRS232_VERSION)
      set(TESTRS232_VERSION ${entry_version})
      set(TESTRS232_RELEASE_DATE ${date})
    endif()
    string(APPEND TESTRS232_RELEASES "    <release version=\"${entry_version}\" date=\"${date}\"/>\n")
    unset(entry_version)
  endif()
endforeach()
if(NOT DEFINED TESTRS232_VERSION OR NOT TESTRS232_VERSION MATCHES "^([0-9]+(\\.[0-9]+)*)")
  message(FATAL_ERROR "debian/changelog: no entry « testrs232 (VERSION-REVISION) … » with its date")
endif()
set(TESTRS232_VERSION_BASE ${CMAKE_MATCH_1})
string(REGEX REPLACE "\n$" "" TESTRS232_RELEASES "${TESTRS232_RELEASES}")
