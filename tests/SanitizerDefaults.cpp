// Leak reports from caches that system libraries keep for the life of the process are not ours.
// The name is the sanitizer runtime's hook, reserved for it.
extern "C" const char* __lsan_default_suppressions() { // NOLINT(bugprone-reserved-identifier)
    return "leak:libfontconfig\n"
           "leak:libfreetype\n"
           "leak:libSDL2\n"
           "leak:libdbus\n"
           "leak:libX11\n"
           "leak:libpulse\n"
           "leak:libasound\n";
}
