// A module of another build: it exports the entry function a module of this build exports
// (TESSIL_STALE_ENTRY), but its entry answers the version before this build's
// (TESSIL_STALE_VERSION, from TESSIL_STALE_HEADER).
#include TESSIL_STALE_HEADER

namespace {

// An entry as an older build laid it out, of which only the version may be read.
struct StaleEntry {
  int version;
  void (*removed)();
};

void removed() {}

constexpr StaleEntry kEntry{TESSIL_STALE_VERSION - 1, removed};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* TESSIL_STALE_ENTRY() { return &kEntry; }
