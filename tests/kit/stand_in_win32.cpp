// A stand-in for one test program of the kit, for proving the runner's verdict on programs that
// go wrong: it lists three cases as the test framework does and, as QUORREL_STAND_IN says,
// fails the second ("fail"), dies in the middle of the second with a crash's status ("crash"),
// writes through a null pointer in the middle of the second, a real crash ("null"), reports all
// three passed and then ends with status 3 ("exit"), reports only the first and ends with status 0
// ("partial"), or reports the first, starts a child process and hangs ("hang"; the child hangs
// too); or it ends with status 1 before it lists its
// cases, as a program that cannot find what it needs does ("no-listing"). Anything else: all
// three pass.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void line(const char* text) {
  static_cast<void>(std::printf("%s\n", text));
  static_cast<void>(std::fflush(stdout));
}

void passes(const char* name) {
  static_cast<void>(
      std::printf("[ RUN      ] StandIn.%s\n[       OK ] StandIn.%s (0 ms)\n", name, name));
  static_cast<void>(std::fflush(stdout));
}

void startsAHangingChild() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  SetEnvironmentVariableW(L"QUORREL_STAND_IN", L"child");
  std::wstring commandLine = std::wstring(L"\"") + self + L"\" child";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = std::getenv("QUORREL_STAND_IN");
  const std::string how = mode ? mode : "";
  if (how == "child") Sleep(INFINITE);
  if (argc > 1 && std::strcmp(argv[1], "--gtest_list_tests") == 0 && how == "no-listing") {
    line("stand-in: a file it needs is missing");
    return 1;
  }
  if (argc > 1 && std::strcmp(argv[1], "--gtest_list_tests") == 0) {
    line("StandIn.");
    line("  First");
    line("  Second");
    line("  Third");
    return 0;
  }
  passes("First");
  if (how == "partial") return 0;
  if (how == "fail") {
    line(
        "[ RUN      ] StandIn.Second\nstand_in.cpp:1: Failure\n[  FAILED  ] StandIn.Second (0 ms)");
    passes("Third");
    return 1;
  }
  if (how == "crash") {
    line("[ RUN      ] StandIn.Second");
    // The status a crash ends with, without a crash's dialog or debugger.
    TerminateProcess(GetCurrentProcess(), 0xC0000005);
  }
  if (how == "null") {
    line("[ RUN      ] StandIn.Second");
    int* volatile nowhere = nullptr;
    // The crash is the point: an access violation that nothing handles.
    // NOLINTNEXTLINE(clang-analyzer-core.NullDereference)
    *nowhere = 1;  // cppcheck-suppress nullPointer
  }
  if (how == "hang") {
    line("[ RUN      ] StandIn.Second");
    startsAHangingChild();
    Sleep(INFINITE);
  }
  passes("Second");
  passes("Third");
  return how == "exit" ? 3 : 0;
}
