/*
 * Keeps each distinct form once: Insert hashes it and probes a power-of-two table linearly,
 * comparing the stored high hash half before the bytes; Store copies a new form into the current
 * block behind a length prefix. Grow rehashes every slot into a table twice the size, reading each
 * form back through At.
 */
#include "files/spelling/FormSet.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace spelling {
namespace {

// A form's length before its bytes: one byte below 255, else 255 and four.
std::size_t LengthBytes(std::size_t n) {
  // Example: a 300-byte form takes 5 + 300 bytes, 255 and then the length in four bytes of native
  // order.
  return n < 255 ? 1 : 5;
}

}  // namespace

FormSet::FormSet(std::size_t expected) {
  // A power of two, so a mask can index it; example: expected 10000 gives 15000, rounded up to
  // 16384 slots.
  table_.assign(std::bit_ceil(std::max<std::size_t>(1024, expected + expected / 2)), 0);
}

std::uint64_t FormSet::Hash(std::string_view s) {
  return std::hash<std::string_view>{}(s);
}

std::string_view FormSet::At(std::uint32_t ref) const {
  // A ref holds the block index above its low 20 bits and the byte offset within the block below
  // them.
  const char* p = blocks_[ref >> kBlockBits].get() + (ref & (kBlock - 1));
  std::size_t n = static_cast<unsigned char>(*p);
  if (n < 255) return {p + 1, n};
  std::uint32_t longer;
  std::memcpy(&longer, p + 1, 4);
  return {p + 5, longer};
}

bool FormSet::Store(std::string_view form, std::uint32_t& ref) {
  const std::size_t need = LengthBytes(form.size()) + form.size();
  if (used_ + need > kBlock || blocks_.empty()) {
    // With at most 4095 blocks the largest ref plus one still fits the slot's low 32 bits, leaving
    // the high half to the tag.
    if (blocks_.size() >= kMaxBlocks) return false;
    // A form longer than a block gets a block of its own.
    blocks_.push_back(std::make_unique<char[]>(std::max(kBlock, need)));
    used_ = 0;
  }
  char* p = blocks_.back().get() + used_;
  ref = static_cast<std::uint32_t>((blocks_.size() - 1) << kBlockBits | used_);
  if (form.size() < 255) {
    *p++ = static_cast<char>(form.size());
  } else {
    *p++ = static_cast<char>(255);
    const auto n = static_cast<std::uint32_t>(form.size());
    std::memcpy(p, &n, 4);
    p += 4;
  }
  std::memcpy(p, form.data(), form.size());
  // A block of its own is full.
  used_ = need > kBlock ? kBlock : used_ + need;
  return true;
}

bool FormSet::Insert(std::string_view form) {
  const std::uint64_t h = Hash(form);
  const std::uint64_t tag = h & 0xFFFFFFFF00000000u;
  const std::size_t mask = table_.size() - 1;
  // The probe ends only at an empty slot or a match, so Crowded and Grow must keep the table from
  // filling.
  for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = table_[i];
    if (slot == 0) {
      std::uint32_t ref;
      // With no room left the form is taken as new: it is still handed out.
      if (!Store(form, ref)) return true;
      table_[i] = tag | (std::uint64_t{ref} + 1);
      ++count_;
      return true;
    }
    if ((slot & 0xFFFFFFFF00000000u) == tag &&
        At(static_cast<std::uint32_t>((slot & 0xFFFFFFFFu) - 1)) == form) {
      return false;
    }
  }
}

void FormSet::Grow(const std::function<void()>& serve) {
  std::vector<std::uint64_t> old(table_.size() * 2, 0);
  old.swap(table_);
  const std::size_t mask = table_.size() - 1;
  std::size_t moved = 0;
  for (const std::uint64_t slot : old) {
    if (slot == 0) continue;
    // Only the hash's high half is kept, so the index bits come from hashing the stored form
    // again; the slot itself moves unchanged.
    const std::uint64_t h = Hash(At(static_cast<std::uint32_t>((slot & 0xFFFFFFFFu) - 1)));
    std::size_t i = static_cast<std::size_t>(h) & mask;
    while (table_[i] != 0) i = (i + 1) & mask;
    table_[i] = slot;
    if (++moved % 32768 == 0 && serve) serve();
  }
}

}  // namespace spelling
