#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Charset: the character encoding a file names for itself, as a spelling
// dictionary's affix file does (SET UTF-8, SET ISO8859-7, SET KOI8-R,
// SET microsoft-cp1251, ...), and the decoding of its bytes to UTF-8.
//
// The encodings come from ICU's converters, and every 8-bit text the program
// reads (word lists and affix files alike) is decoded here; a single-byte encoding is turned
// into a table of 256 characters once, so decoding a line costs a look-up a
// byte. UTF-8 is passed through as it is (whether it is well formed is for
// the reader of the text to judge). It does not guess an encoding, and it
// knows nothing of files.
namespace text {

class Charset {
 public:
  // The encoding called `name` (case and the usual spellings of the names do
  // not matter); nullopt when no converter knows it.
  static std::optional<Charset> Named(std::string_view name);
  static Charset Utf8();
  // ISO 8859-1: every byte the character of the same number.
  static Charset Latin1();

  bool IsUtf8() const { return utf8_; }
  // Whether each byte is one character, so that Char can be asked.
  bool IsSingleByte() const { return table_ != nullptr; }
  // The UTF-8 of the character byte `b` stands for, in a single-byte encoding.
  std::string_view Char(unsigned char b) const {
    return {table_->utf8[b].data(), table_->length[b]};
  }
  // Appends the UTF-8 of `bytes`, read in this encoding, to `out`. In a
  // single-byte encoding, a byte the encoding leaves undefined stands for the
  // Latin-1 character of its number, as it does in 8-bit text of no known
  // code page; in any other, it becomes U+FFFD.
  void AppendUtf8(std::string& out, std::string_view bytes) const;
  std::string ToUtf8(std::string_view bytes) const {
    std::string out;
    AppendUtf8(out, bytes);
    return out;
  }

 private:
  Charset() = default;

  bool utf8_ = false;
  // A single-byte encoding: the UTF-8 of each byte's character.
  struct Table {
    std::array<std::array<char, 4>, 256> utf8{};
    std::array<unsigned char, 256> length{};
  };
  std::shared_ptr<const Table> table_;
  // Any other encoding (stateful or multi-byte): ICU's converter, reset
  // before each piece of text.
  std::shared_ptr<void> converter_;
};

}  // namespace text
