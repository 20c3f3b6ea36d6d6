// What AddressSanitizer does when the unit tests run, however they are started (by ctest or
// directly): the cases that hand the code a huge device count must get a failed allocation back,
// as the code expects, not an abort.
// The sanitizer runtime looks this name up; it is its to reserve.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=4096";
}
