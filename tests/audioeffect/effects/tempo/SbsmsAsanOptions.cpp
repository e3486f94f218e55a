// Debian's libsbsms frees with operator delete what it allocated with
// malloc (inside its own SMS class). That mismatch is the library's, not
// ours, and AddressSanitizer cannot suppress it by name; this program, which
// holds only the SBSMS tests, turns that one check off.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
  return "alloc_dealloc_mismatch=0";
}
