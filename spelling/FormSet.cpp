#include "spelling/FormSet.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace spelling {

FormSet::FormSet(std::size_t expected) {
  table_.Resize(std::bit_ceil(std::max<std::size_t>(1024, expected + expected / 2)));
  mask_ = table_.size() - 1;
}

std::uint64_t FormSet::Hash(std::string_view form) {
  // Eight bytes at a time, each mixed in by a multiply (forms are short).
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15u;
  std::uint64_t h = form.size() * kMul;
  const char* p = form.data();
  std::size_t n = form.size();
  for (; n >= 8; n -= 8, p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  if (n > 0) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w) * kMul;
  }
  // The final mix of MurmurHash3, so that every bit of the form reaches the
  // high half, which places a form and tells it apart.
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDu;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53u;
  h ^= h >> 33;
  return h;
}

void FormSet::Add(std::uint64_t hash, std::uint32_t number) {
  std::size_t i = Slot(hash);
  while (table_[i] != 0) i = (i + 1) & mask_;
  table_[i] = (hash & kTag) | (std::uint64_t{number} + 1);
  ++count_;
}

void FormSet::Grow(const std::function<void()>& serve) {
  PageBuffer<std::uint64_t> old(std::move(table_));
  table_ = PageBuffer<std::uint64_t>();
  table_.Resize(old.size() * 2);
  mask_ = table_.size() - 1;
  std::size_t moved = 0;
  for (std::size_t s = 0; s < old.size(); ++s) {
    const std::uint64_t slot = old[s];
    if (slot == 0) continue;
    std::size_t i = Slot(slot);
    while (table_[i] != 0) i = (i + 1) & mask_;
    table_[i] = slot;
    if (++moved % 32768 == 0 && serve) serve();
  }
}

}  // namespace spelling
