# How the project's targets are compiled, as INTERFACE targets that each
# target links (nothing here applies to a target that does not ask):
#   testrs232_defaults  what every target of ours takes: the warnings and,
#                       when TESTRS232_SANITIZE is on, the sanitizers
# Every source is UTF-8 and compiled as such, whichever target lists it:
# text becomes code page 1252 only at the edge of platform/vcl's AnsiString.
add_library(testrs232_warnings INTERFACE)
target_compile_options(testrs232_warnings INTERFACE -Wall -Wextra)

add_library(testrs232_sanitize INTERFACE)
if(TESTRS232_SANITIZE)
  target_compile_options(testrs232_sanitize INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(testrs232_sanitize INTERFACE -fsanitize=address,undefined)
  # The sanitizers' options, built into every program wherever it is started.
  add_library(sanitizer_defaults OBJECT ${PROJECT_SOURCE_DIR}/tests/sanitizers/defaults.cpp)
  target_sources(testrs232_sanitize INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:$<TARGET_OBJECTS:sanitizer_defaults>>)
endif()

add_library(testrs232_defaults INTERFACE)
target_link_libraries(testrs232_defaults INTERFACE testrs232_warnings testrs232_sanitize)
