#include "lists/LineReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "lists/kernels/LetterBits.h"
#include "support/RegularFile.h"
#include "text/CodePage.h"
#include "text/Unicode.h"

LineReader::LineReader(std::size_t blockBytes) : block_(blockBytes > 0 ? blockBytes : 1) {
  buf_.Resize(block_ + 1 + kLineLookAhead);
  buf_[0] = '\n';
}

LineReader::~LineReader() {
  Close();
}

std::string LineReader::Describe(std::string_view reason) const {
  std::string message = "Cannot load the dictionary \"";
  message.append(name_).append("\": ").append(reason).append(".");
  return message;
}

void LineReader::Rewind() {
  pos_ = end_ = 0;
  read_ = 0;
  buf_[0] = '\n';
  skipLf_ = false;
  atStart_ = true;
  ascii_ = false;
  unchecked_ = false;
}

std::string LineReader::Open(const std::string& fileName) {
  Close();
  name_ = fileName;
  error_.clear();
  eightBit_ = false;
  codePage_.clear();
  Rewind();
  // Not blocking: opening a pipe with no writer would otherwise hang the window.
  // Regular files ignore the flag.
  fd_ = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) return Describe(std::strerror(errno));
  struct stat st {};
  std::string refused;
  if (fstat(fd_, &st) != 0) {
    refused = Describe(std::strerror(errno));
  } else if (const FileRefusal no = RefuseUnlessRegular(st.st_mode); no.error != 0) {
    refused = Describe(no.reason);
  }
  if (!refused.empty()) {
    Close();
    return refused;
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
  atEnd_ = false;
  return {};
}

bool LineReader::ReadAgainAsEightBit() {
  // Opened afresh: the end of the file may have closed it already.
  const std::string name = name_;
  error_ = Open(name);
  eightBit_ = true;
  if (!error_.empty()) return false;
  codePage_ = text::GuessCodePage(Sample());
  const std::optional<text::Charset> charset = text::Charset::Named(codePage_);
  if (charset && charset->IsSingleByte()) {
    charset_ = *charset;
  } else {
    charset_ = text::Charset::Latin1();
    codePage_ = "ISO-8859-1";
  }
  return true;
}

std::string LineReader::Sample() const {
  // A list sorted by first letter has its letters in different places: a few
  // slices from over the whole file hold more of them than its start does.
  constexpr std::uint64_t kSlice = std::uint64_t{64} << 10;
  constexpr int kSlices = 4;
  std::string sample;
  const bool whole = size_ <= kSlice * kSlices;
  for (int i = 0; i < (whole ? 1 : kSlices); ++i) {
    const std::uint64_t from = whole ? 0 : size_ / kSlices * static_cast<std::uint64_t>(i);
    std::string slice(whole ? size_ : kSlice, '\0');
    ssize_t n;
    do {
      n = pread(fd_, slice.data(), slice.size(), static_cast<off_t>(from));
    } while (n < 0 && errno == EINTR);
    slice.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    std::string_view lines = slice;
    // Only whole lines: a cut one may have lost the bytes that tell.
    if (from > 0) {
      const std::size_t end = lines.find_first_of("\r\n");
      lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
    if (from + slice.size() < size_) {
      const std::size_t end = lines.find_last_of("\r\n");
      lines = lines.substr(0, end == std::string_view::npos ? 0 : end);
    }
    sample.append(lines).push_back('\n');
  }
  return sample;
}

void LineReader::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  atEnd_ = true;
}

LineReader::More LineReader::ReadOn() {
  // Read more after the unread rest, which is known to hold no line end, and
  // look on from there.
  std::size_t clean = end_ - pos_;
  while (!atEnd_ && Fill()) {
    if (skipLf_) {
      skipLf_ = false;
      if (clean == 0 && buf_[pos_] == '\n') ++pos_;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(buf_.data() + pos_ + clean);
    while (wordkey::kLineBits[*p] != 0) ++p;  // stops at the sentinel at the latest
    if (p != reinterpret_cast<const unsigned char*>(buf_.data() + end_)) return More::lineEnd;
    clean = end_ - pos_;
  }
  return pos_ == end_ ? More::none : More::lastLine;
}

bool LineReader::Fill() {
  const std::size_t rest = end_ - pos_;
  if (pos_ > 0 && rest > 0) std::memmove(buf_.data(), buf_.data() + pos_, rest);
  pos_ = 0;
  end_ = rest;
  // A line longer than a block keeps the whole of it in the buffer. A byte of
  // 8-bit text becomes at most 3 bytes of UTF-8.
  const std::size_t most = eightBit_ ? 3 * block_ : block_;
  if (buf_.size() < rest + most + 1 + kLineLookAhead) buf_.Resize(rest + most + 1 + kLineLookAhead);
  long n;
  std::size_t added = 0;
  if (!eightBit_) {
    n = ReadSome(buf_.data() + end_, block_);
    added = n > 0 ? static_cast<std::size_t>(n) : 0;
  } else {
    if (raw_.size() < block_) raw_.Resize(block_);
    n = ReadSome(raw_.data(), block_);
    char* to = buf_.data() + end_;
    for (long i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(raw_[static_cast<std::size_t>(i)]);
      if (b < 0x80) {
        *to++ = static_cast<char>(b);
      } else {
        const std::string_view c = charset_.Char(b);
        std::memcpy(to, c.data(), c.size());
        to += c.size();
      }
    }
    added = static_cast<std::size_t>(to - (buf_.data() + end_));
  }
  if (n < 0) {
    error_ = Describe(std::strerror(errno));
    Close();
  } else if (n == 0) {
    Close();
  } else {
    end_ += added;
    read_ += added;
    if (atStart_ && !eightBit_) {
      // A byte-order mark, which is no part of the first line, may come in
      // more than one read.
      for (long more;
           end_ - pos_ < 3 && (more = ReadSome(buf_.data() + end_, 3 - (end_ - pos_))) > 0;) {
        end_ += static_cast<std::size_t>(more);
        read_ += static_cast<std::size_t>(more);
      }
      if (end_ - pos_ >= 3 && std::memcmp(buf_.data() + pos_, "\xEF\xBB\xBF", 3) == 0) pos_ += 3;
    }
  }
  atStart_ = false;
  buf_[end_] = '\n';
  unchecked_ = true;
  return n > 0;
}

long LineReader::ReadSome(char* to, std::size_t bytes) {
  ssize_t n;
  do {
    n = read(fd_, to, bytes);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}
