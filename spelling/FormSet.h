#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "support/PageBuffer.h"

// FormSet: which forms a spelling dictionary has handed out and had kept, so
// that each is handed out once, however many rules and entries make it.
//
// It holds no forms itself, only their hashes and the numbers the receiver
// kept them under, in an open-addressing table; a form is compared with the
// receiver's own copy when the hashes agree. The table lives in a fresh
// PageBuffer mapping, which comes zeroed and in huge pages where the kernel
// has them, and grows by doubling without reading a form again. A lookup is
// a miss in memory as often as not, so a caller with several forms at hand
// asks the table to prefetch their slots first. It does not judge forms.
namespace spelling {

class FormSet {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  // Room for about `expected` forms before the table first grows.
  explicit FormSet(std::size_t expected = 0);

  static std::uint64_t Hash(std::string_view form);
  void Prefetch(std::uint64_t hash) const { __builtin_prefetch(&table_[Slot(hash)]); }
  // The number of the kept form equal to `form` (of hash `hash`), read back
  // with `kept(number)`; kNone when there is none.
  template <typename Kept>
  std::uint32_t Find(std::string_view form, std::uint64_t hash, Kept&& kept) const {
    const std::uint64_t tag = hash & kTag;
    for (std::size_t i = Slot(hash);; i = (i + 1) & mask_) {
      const std::uint64_t slot = table_[i];
      if (slot == 0) return kNone;
      const auto number = static_cast<std::uint32_t>((slot & ~kTag) - 1);
      if ((slot & kTag) == tag && kept(number) == form) return number;
    }
  }
  // Notes that the form of hash `hash`, not in the set, was kept as `number`.
  void Add(std::uint64_t hash, std::uint32_t number);
  // Tells the set it will hold at most `forms` forms: it need not grow for
  // more, and grows no further once the table holds that many with room.
  void Ceiling(std::size_t forms) { ceiling_ = forms; }
  // Whether the table should grow before the next Add.
  bool Crowded() const {
    return count_ * 10 >= table_.size() * 7 && ceiling_ * 10 >= table_.size() * 9;
  }
  // Doubles the table, calling `serve` every few ten thousand forms moved.
  void Grow(const std::function<void()>& serve);

 private:
  // A slot holds the high half of the hash and the number + 1 (0: empty); the
  // high half also places it, so the table grows without hashing again.
  static constexpr std::uint64_t kTag = 0xFFFFFFFF00000000u;
  std::size_t Slot(std::uint64_t hash) const { return (hash >> 32) & mask_; }

  PageBuffer<std::uint64_t> table_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
  std::size_t ceiling_ = SIZE_MAX / 10;
};

}  // namespace spelling
