#include "support/PageBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

namespace {

std::atomic<PageBacking> backing{PageBacking::automatic};

std::size_t PageSize() {
  static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

std::size_t RoundUp(std::size_t n, std::size_t to) {
  return (n + to - 1) / to * to;
}

// Whether the kernel has free 2 MB blocks for `bytes` with room to spare, so
// that asking for huge pages costs no compaction. Each line of
// /proc/buddyinfo reads "Node 0, zone Normal c0 c1 ... c10", the free blocks
// of each order; order 9 is 2 MB. The DMA zone is left out: huge pages for a
// process do not come from it. Unreadable: assume the blocks are there.
bool HugePagesReady(std::size_t bytes) {
  std::ifstream info("/proc/buddyinfo");
  if (!info) return true;
  std::size_t blocks = 0;
  for (std::string line; std::getline(info, line);) {
    std::istringstream fields(line);
    std::string node, number, zone, name;
    fields >> node >> number >> zone >> name;
    std::size_t count;
    for (int order = 0; name != "DMA" && fields >> count; ++order) {
      if (order >= 9) blocks += count << (order - 9);
    }
  }
  return blocks >= 2 * (RoundUp(bytes, kHugePage) / kHugePage);
}

// Sets how a fresh large mapping is backed, as the current PageBacking says.
void Back(void* p, std::size_t bytes) {
  if (backing.load(std::memory_order_relaxed) == PageBacking::smallPages) {
    madvise(p, bytes, MADV_NOHUGEPAGE);
  } else if (HugePagesReady(bytes)) {
    madvise(p, bytes, MADV_HUGEPAGE);  // advice only: fine if the kernel declines
  }
}

// A fresh mapping; large ones start on a huge-page boundary so that all of
// them can be backed by huge pages.
void* MapFresh(std::size_t bytes) {
  if (bytes < kHugePage) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
  }
  std::size_t span = bytes + kHugePage;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  auto start = reinterpret_cast<std::uintptr_t>(raw);
  std::uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned > start) munmap(raw, aligned - start);
  std::size_t tail = span - (aligned - start) - bytes;
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  void* p = reinterpret_cast<void*>(aligned);
  Back(p, bytes);
  return p;
}

}  // namespace

void SetPageBacking(PageBacking b) {
  backing.store(b, std::memory_order_relaxed);
}

namespace pagebuffer_detail {

void* Remap(void* old, std::size_t oldBytes, std::size_t newBytes) {
  newBytes = RoundUp(newBytes, PageSize());
  if (old == nullptr) return MapFresh(newBytes);
  oldBytes = RoundUp(oldBytes, PageSize());
  if (newBytes == oldBytes) return old;
  if (newBytes > oldBytes && newBytes >= kHugePage) {
    // Grown into a fresh mapping that starts on a huge-page boundary, with the
    // old pages moved (not copied) to its start: moved wherever mremap found
    // room, the mapping could lose its huge pages.
    void* p = MapFresh(newBytes);
    if (mremap(old, oldBytes, oldBytes, MREMAP_MAYMOVE | MREMAP_FIXED, p) == MAP_FAILED) {
      munmap(p, newBytes);
      throw std::bad_alloc();
    }
    return p;
  }
  void* p = mremap(old, oldBytes, newBytes, MREMAP_MAYMOVE);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

void Unmap(void* p, std::size_t bytes) {
  munmap(p, RoundUp(bytes, PageSize()));
}

}  // namespace pagebuffer_detail
