#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

// FormSet: the forms a spelling dictionary has handed out so far, so that
// each is handed out once, however many rules and entries make it.
//
// The forms are kept back to back in blocks of 1 MB and found again through
// an open-addressing table of their hashes; a block is never moved, and the
// table grows by doubling, calling a `serve` function as it goes, so that a
// window keeps being served. It does not judge forms.
namespace spelling {

class FormSet {
 public:
  // Room for about `expected` forms before the table first grows.
  explicit FormSet(std::size_t expected = 0);

  // Adds `form`: false when it is there already.
  bool Insert(std::string_view form);
  // Whether the table should grow before the next Insert.
  bool Crowded() const { return count_ * 10 >= table_.size() * 7; }
  // Doubles the table, calling `serve` every few ten thousand forms moved.
  void Grow(const std::function<void()>& serve);
  std::size_t Count() const { return count_; }

 private:
  static constexpr unsigned kBlockBits = 20;
  static constexpr std::size_t kBlock = std::size_t{1} << kBlockBits;
  static constexpr std::size_t kMaxBlocks = 4095;

  static std::uint64_t Hash(std::string_view s);
  // The form stored at `ref`.
  std::string_view At(std::uint32_t ref) const;
  // Stores `form`: its ref, or false when there is no room left.
  bool Store(std::string_view form, std::uint32_t& ref);

  // Each slot: the high half of the form's hash, and its ref + 1 (0: empty).
  std::vector<std::uint64_t> table_;
  std::size_t count_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = kBlock;  // bytes used of the last block
};

}  // namespace spelling
