// Linked into every program of a sanitizer build, so that the program runs
// with these options wherever it is started from (a test, the end-to-end
// suite, a shell) and whoever runs it: nothing is read from the checkout,
// which a test's child that runs as another user may not enter. Any report
// ends the program with a failure, but for the system libraries' own leaks
// suppressed below.
extern "C" {
const char* __asan_default_options() { return "detect_leaks=1:detect_stack_use_after_return=1"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Leaks that LeakSanitizer reports inside system libraries, never ours.
const char* __lsan_default_suppressions() {
  return
      // fontconfig: Qt loads the font configuration once and frees it only
      // with its own statics, which are gone by the time a test process exits.
      "leak:libfontconfig.so\n"
      // libdbus: under the xcb platform Qt opens a D-Bus connection
      // (accessibility, desktop theme) that libdbus keeps until the process
      // ends.
      "leak:libdbus-1.so\n"
      // libwayland-client: the proxies Qt's Wayland plugin makes for the
      // compositor's globals, which it does not destroy at exit.
      "leak:libwayland-client.so\n";
}
}
