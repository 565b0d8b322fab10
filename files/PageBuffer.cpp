/*
 * Maps, resizes and frees private anonymous memory in whole pages. Remap maps fresh memory when
 * `old` is null and otherwise resizes it with mremap, which may move it. Sizes are rounded up to
 * the page size on every call, so callers pass the byte counts they used before. Mappings of 2 MiB
 * or more are given huge-page advice.
 */
#include "files/PageBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace pagebuffer_detail {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t PageSize() {
  static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

std::size_t RoundUp(std::size_t n, std::size_t to) {
  // For example, n = 5000 with to = 4096 gives 8192.
  return (n + to - 1) / to * to;
}

// A fresh mapping; large ones start on a huge-page boundary so that all of
// them can be backed by huge pages.
void* MapFresh(std::size_t bytes) {
  if (bytes < kHugePage) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
  }
  // One huge page is mapped in excess so that a 2 MiB boundary falls inside, and the slack on each
  // side is then unmapped. For example, bytes = 4 MiB with a start 1 MiB past a boundary trims 1
  // MiB before and 6 − 1 − 4 = 1 MiB after.
  std::size_t span = bytes + kHugePage;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  auto start = reinterpret_cast<std::uintptr_t>(raw);
  std::uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned > start) munmap(raw, aligned - start);
  std::size_t tail = span - (aligned - start) - bytes;
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  void* p = reinterpret_cast<void*>(aligned);
  madvise(p, bytes, MADV_HUGEPAGE);  // advice only: fine if the kernel declines
  return p;
}

}  // namespace

void* Remap(void* old, std::size_t oldBytes, std::size_t newBytes) {
  newBytes = RoundUp(newBytes, PageSize());
  if (old == nullptr) return MapFresh(newBytes);
  oldBytes = RoundUp(oldBytes, PageSize());
  // Equal rounded sizes leave the mapping as it is.
  if (newBytes == oldBytes) return old;
  void* p = mremap(old, oldBytes, newBytes, MREMAP_MAYMOVE);
  if (p == MAP_FAILED) throw std::bad_alloc();
  // The advice is given for the resized range, which mremap may have placed elsewhere.
  if (newBytes >= kHugePage) madvise(p, newBytes, MADV_HUGEPAGE);
  return p;
}

void Unmap(void* p, std::size_t bytes) {
  munmap(p, RoundUp(bytes, PageSize()));
}

}  // namespace pagebuffer_detail
