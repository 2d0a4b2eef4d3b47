// Linked into every program of a sanitizer build, so that the program runs
// with these options wherever it is started from (a test, the end-to-end
// suite, a shell). Any report ends the program with a failure, but for the
// system libraries' own leaks listed in the suppressions file.
extern "C" {
const char* __asan_default_options() { return "detect_leaks=1:detect_stack_use_after_return=1"; }
const char* __lsan_default_options() { return "suppressions=" TESTRS232_LSAN_SUPPRESSIONS; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
}
