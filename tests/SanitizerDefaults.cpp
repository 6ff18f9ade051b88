// Leak reports from caches that system libraries keep for the life of the process are not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libfreetype\n"
           "leak:libSDL2\n"
           "leak:libdbus\n"
           "leak:libX11\n"
           "leak:libpulse\n"
           "leak:libasound\n";
}
