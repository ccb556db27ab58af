// fontconfig keeps the insides of its patterns and character sets behind offsets rather than
// pointers, so the leak checker cannot follow them from the live font configuration and would
// report every face as lost. Read only by the sanitizer runtime; linked into every test binary.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
