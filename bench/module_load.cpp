// One run-time module loaded in a fresh process as the host loads it (dlopen, RTLD_LAZY |
// RTLD_LOCAL), with the C++ runtime already loaded as it is in the program: prints the
// microseconds and the page faults of the dlopen, the libraries it brings included. Run it
// many times (bench/module_load.sh).
// usage: module_load FILE
#include <dlfcn.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

long pageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: module_load FILE\n", stderr);
    return 2;
  }
  // Something of libstdc++ in use, so it is loaded before the module, as in the program.
  const std::string file = argv[1];
  const long faults = pageFaults();
  const auto start = std::chrono::steady_clock::now();
  void* handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
  const auto end = std::chrono::steady_clock::now();
  if (handle == nullptr) {
    std::fprintf(stderr, "module_load: %s\n", dlerror());
    return 1;
  }
  std::printf("%.1f %ld\n", std::chrono::duration<double, std::micro>(end - start).count(), pageFaults() - faults);
  return 0;
}
