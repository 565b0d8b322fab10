#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lists/kernels/LineKernel.h"
#include "lists/kernels/Portable.h"
#include "support/PageBuffer.h"
#include "text/Charset.h"

// LineReader: hands out the lines of a file, read in large blocks, as UTF-8.
//
// A line ends at LF, at CR, or at CR LF, and the last line needs no line end,
// so lists from any system split the same way and no CR is left in a line.
// Lines may be of any length. A file is read as it is (UTF-8, a byte-order
// mark at its start dropped) until the reader is told it is 8-bit text
// (ReadAgainAsEightBit): then its code page is judged from a sample of its
// lines, it is read again from its start, and each byte is handed out as the
// UTF-8 of the character it stands for in that code page.
//
// Within a block, a line kernel (kernels/LineKernel.h) finds where each line
// ends and works it out; the reader keeps the blocks, the line ends
// that fall between them, the byte-order mark and the 8-bit re-read. It does
// not judge what a line holds, nor whether the bytes are UTF-8, and it never
// throws for a file that cannot be opened or read: it reports a message
// naming the file and the reason. The file is open from Open until Close or
// destruction.
class LineReader {
 public:
  static constexpr std::size_t kDefaultBlock = std::size_t{64} << 10;

  explicit LineReader(std::size_t blockBytes = kDefaultBlock);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens `fileName` for reading. Empty on success, else a message for the user.
  // Only regular files open: a folder or a device is refused.
  std::string Open(const std::string& fileName);
  // Starts again from the first line, reading the file as 8-bit text in the
  // code page its bytes are most likely in (text/CodePage.h, judged from a
  // sample of its lines). False, with Error(), when the file cannot be read
  // again.
  bool ReadAgainAsEightBit();
  bool EightBit() const { return eightBit_; }
  // The code page the file is read in as 8-bit text; empty while it is read
  // as UTF-8.
  const std::string& CodePage() const { return codePage_; }
  // The next line, without its line end, valid until the next call. False at
  // the end of the file and after a read error; Error() tells them apart.
  bool Next(std::string_view& line) {
    LineFacts facts;
    return Next(line, facts);
  }
  // The same, also giving what `Kernel` makes of the line (LineFacts), worked
  // out in the same pass over its bytes that finds its end. Every line handed
  // out has kLineLookAhead readable bytes after its end.
  template <LineKernel Kernel = PortableKernel>
  bool Next(std::string_view& line, LineFacts& facts) {
    for (;;) {
      if (unchecked_) [[unlikely]] {
        ascii_ = Kernel::AllAscii(reinterpret_cast<const unsigned char*>(buf_.data() + pos_),
                                  end_ - pos_);
        unchecked_ = false;
      }
      const auto* start = reinterpret_cast<const unsigned char*>(buf_.data() + pos_);
      // buf_[end_] is an LF sentinel, so the kernel always finds a line end.
      const std::size_t length =
          ascii_ ? Kernel::AsciiLine(start, facts) : Kernel::Line(start, facts);
      if (pos_ + length != end_) [[likely]]
        return TakeLine(line, length);
      switch (ReadOn()) {
        case More::lineEnd:
          continue;
        case More::lastLine: {
          // Ended by the sentinel, with no line end of its own.
          const auto* last = reinterpret_cast<const unsigned char*>(buf_.data() + pos_);
          line = {buf_.data() + pos_, Kernel::Line(last, facts)};
          pos_ = end_;
          return true;
        }
        case More::none:
          return false;
      }
    }
  }
  // Empty unless reading failed: then a message for the user.
  const std::string& Error() const { return error_; }
  // The file's size when it was opened: a hint for sizing, not a promise.
  std::uint64_t SizeHint() const { return size_; }
  // How many of the file's bytes have been handed out as lines so far.
  std::uint64_t Consumed() const { return read_ - (end_ - pos_); }
  // Builds a message about this file for the user.
  std::string Describe(std::string_view reason) const;
  void Close();

 private:
  // The line of `length` bytes at pos_, whose end is known to lie before end_;
  // steps past it and its line end.
  bool TakeLine(std::string_view& line, std::size_t length) {
    line = {buf_.data() + pos_, length};
    pos_ += length;
    const char end = buf_[pos_++];
    if (end == '\r') {
      if (pos_ < end_) {
        if (buf_[pos_] == '\n') ++pos_;
      } else {
        skipLf_ = true;
      }
    }
    return true;
  }
  // For the line at pos_, which reaches the end of what was read: reads on
  // until a line end follows it (lineEnd), or the file ends after it
  // (lastLine) or with it (none).
  enum class More : unsigned char { lineEnd, lastLine, none };
  More ReadOn();
  // Moves the unread rest to the front and reads more after it. False when
  // nothing more could be read (end of file or error).
  bool Fill();
  // Reads up to `bytes` bytes to `to`: the count, 0 at the end, -1 on error.
  long ReadSome(char* to, std::size_t bytes);
  // Whole lines from a few places of the file, for judging its code page.
  std::string Sample() const;
  void Rewind();

  int fd_ = -1;
  std::string name_;
  std::uint64_t size_ = 0;
  std::size_t block_;
  // Unread bytes are buf_[pos_, end_); buf_[end_] is '\n', followed by
  // kLineLookAhead readable bytes.
  PageBuffer<char> buf_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t read_ = 0;  // bytes read from the file
  bool atEnd_ = true;
  bool skipLf_ = false;  // the last block ended in CR: an LF starting the next belongs to it
  bool atStart_ = true;  // nothing read yet: a byte-order mark may come
  bool eightBit_ = false;
  // Whether buf_[pos_, end_) holds no byte past ASCII, and whether that is
  // still to be asked since the last read.
  bool ascii_ = false;
  bool unchecked_ = false;
  PageBuffer<char> raw_;  // 8-bit bytes as read, before they become UTF-8
  text::Charset charset_ = text::Charset::Latin1();
  std::string codePage_;
  std::string error_;
};
