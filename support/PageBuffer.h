#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

// PageBuffer: a growable array of trivially copyable elements mapped straight
// from the kernel, backed by transparent huge pages where the kernel allows it.
//
// Big word lists are sized once from counts known in advance; a mapping costs
// nothing until it is touched, and huge pages make touching it cheap: one
// fault per 2 MB instead of one per 4 KB, which on a virtual machine is what
// a load of a big list costs most (docs/PERFORMANCE.md). It does not
// construct or destroy elements, and it shrinks only on ShrinkToFit and Release.

// The size of a transparent huge page on x86-64 (and of the usual one on
// ARM64): mappings of this size or more start on a boundary of it, and the
// loader sizes and faults in its buffers by it.
inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

namespace pagebuffer_detail {
// Maps, grows or shrinks a mapping; throws std::bad_alloc when the system has no room.
void* Remap(void* old, std::size_t oldBytes, std::size_t newBytes);
void Unmap(void* p, std::size_t bytes);
}  // namespace pagebuffer_detail

// How PageBuffer backs a fresh mapping of 2 MB or more.
enum class PageBacking : unsigned char {
  // Huge pages when the kernel has enough free 2 MB blocks ready, else 4 KB
  // pages: asking for huge pages it must first assemble makes the faulting
  // thread compact memory itself, which can take longer than the work.
  automatic,
  // Never huge pages: for benchmarks that measure what they buy.
  smallPages,
};
void SetPageBacking(PageBacking backing);

template <typename T>
class PageBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  PageBuffer() = default;
  ~PageBuffer() { Release(); }
  PageBuffer(PageBuffer&& o) noexcept { Swap(o); }
  PageBuffer& operator=(PageBuffer&& o) noexcept {
    if (this != &o) {
      Release();
      Swap(o);
    }
    return *this;
  }
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  T* data() { return data_; }
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }

  // Makes room for at least `n` elements in all, keeping the contents.
  void Reserve(std::size_t n) {
    if (n > capacity_) Grow(n);
  }
  // Room for `n` more elements, growing geometrically when full.
  void EnsureSpare(std::size_t n) {
    if (n > capacity_ - size_) Grow(size_ + n > 2 * capacity_ ? size_ + n : 2 * capacity_);
  }
  void PushBack(T v) {
    EnsureSpare(1);
    data_[size_++] = v;
  }
  void Append(const T* p, std::size_t n) {
    EnsureSpare(n);
    std::memcpy(data_ + size_, p, n * sizeof(T));
    size_ += n;
  }
  // Room for `n` more elements: the caller writes them at the returned place,
  // then calls Commit with how many it really wrote.
  T* Spare(std::size_t n) {
    EnsureSpare(n);
    return data_ + size_;
  }
  void Commit(std::size_t n) { size_ += n; }
  // Sets the size without initialising new elements; the caller fills them.
  void Resize(std::size_t n) {
    Reserve(n);
    size_ = n;
  }
  // Gives the memory back to the system.
  void Release() {
    if (data_ != nullptr) pagebuffer_detail::Unmap(data_, capacity_ * sizeof(T));
    data_ = nullptr;
    size_ = capacity_ = 0;
  }
  // Returns the memory past `size()` to the system, keeping the contents.
  void ShrinkToFit() {
    if (size_ == 0) {
      Release();
    } else if (size_ < capacity_) {
      data_ = static_cast<T*>(
          pagebuffer_detail::Remap(data_, capacity_ * sizeof(T), size_ * sizeof(T)));
      capacity_ = size_;
    }
  }

 private:
  void Grow(std::size_t n) {
    data_ = static_cast<T*>(pagebuffer_detail::Remap(data_, capacity_ * sizeof(T), n * sizeof(T)));
    capacity_ = n;
  }
  void Swap(PageBuffer& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    std::swap(capacity_, o.capacity_);
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};
