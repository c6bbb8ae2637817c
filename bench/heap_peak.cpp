// malloc and its family, passed on to the C library's own and counted on the way, so a
// benchmark can tell the peak heap use of a call, the libraries it calls included.
#include "bench/heap_peak.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
// The C library's own entry points. The functions below must allocate through these, since a call
// to malloc from inside them would come back to themselves and never end.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

// Counts usable block sizes, not requested ones, because free is given no size and must subtract
// exactly what was added. Constant initialization makes both counters ready for allocations made
// before main.
std::atomic<int64_t> inUse{0};
std::atomic<int64_t> peak{0};

void counted(void* block) {
  if (block == nullptr) return;
  // fetch_add returns the total before the addition, so the size is added again: with 1000 bytes
  // in use, a 24-byte block gives 1024.
  const auto now = inUse.fetch_add(static_cast<int64_t>(malloc_usable_size(block)), std::memory_order_relaxed) +
                   static_cast<int64_t>(malloc_usable_size(block));
  auto seen = peak.load(std::memory_order_relaxed);
  // A failed exchange reloads seen, so the loop ends once this total is stored or another thread
  // has stored one at least as high.
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
}

void released(void* block) {
  if (block != nullptr) inUse.fetch_sub(static_cast<int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
}

void* aligned(std::size_t alignment, std::size_t size) {
  void* block = __libc_memalign(alignment, size);
  counted(block);
  return block;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
  void* block = __libc_malloc(size);
  counted(block);
  return block;
}

void* calloc(std::size_t count, std::size_t size) {
  void* block = __libc_calloc(count, size);
  counted(block);
  return block;
}

void* realloc(void* block, std::size_t size) {
  // The old size is read first, as the block may no longer exist after the call.
  const auto before = block != nullptr ? static_cast<int64_t>(malloc_usable_size(block)) : 0;
  void* moved = __libc_realloc(block, size);
  // A failed realloc leaves the block as it was; realloc(p, 0) frees it.
  if (moved == nullptr && size != 0) return nullptr;
  // The old size leaves before the new one enters, so growing 24 bytes to 40 raises the total by
  // 16, and a block being copied is never counted twice in the peak.
  inUse.fetch_sub(before, std::memory_order_relaxed);
  counted(moved);
  return moved;
}

void free(void* block) {
  // Must come before the block is given back, because its size is read from the block itself.
  released(block);
  __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size) { return aligned(alignment, size); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return aligned(alignment, size); }
void* valloc(std::size_t size) { return aligned(4096, size); }
// Rounds the size up to whole 4096-byte pages: 5000 becomes 8192, and 4096 stays as it is.
void* pvalloc(std::size_t size) { return aligned(4096, (size + 4095) & ~std::size_t{4095}); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  void* block = aligned(alignment, size);
  if (block == nullptr) return ENOMEM;
  *out = block;
  return 0;
}

}  // extern "C"

namespace tessil::bench {

int64_t heapInUse() { return inUse.load(std::memory_order_relaxed); }

// Starts from the current use, not zero, so heapPeak() less an earlier heapInUse() gives the extra
// bytes a call needed.
void resetHeapPeak() { peak.store(inUse.load(std::memory_order_relaxed), std::memory_order_relaxed); }

int64_t heapPeak() { return peak.load(std::memory_order_relaxed); }

}  // namespace tessil::bench
