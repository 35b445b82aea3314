/*
 * Owns an uninitialised buffer of doubles whose size is fixed at construction. On Unix a request
 * of 32 MiB or more is mapped anonymously and advised for huge pages, with its values starting on
 * a 2 MiB boundary; smaller ones come from malloc. bytes_ records whether the buffer was mapped,
 * and the destructor releases it the same way. values_ may lie past base_, and only base_ is
 * released.
 */
#include "store/engine/frame_values.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#if defined(__unix__)
#include <sys/mman.h>
#endif

namespace ostrel::store {

namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;
// The heap keeps freed buffers up to 32 MiB for reuse; bigger ones it maps anyway.
constexpr std::size_t mapped_from = std::size_t{32} << 20;

}  // namespace

FrameValues::FrameValues(std::size_t n) {
    if (n == 0) return;
    // Keeps n * 8 plus a huge page of slack within size_t, so neither sum below overflows.
    if (n > static_cast<std::size_t>(-1) / sizeof(double) - huge_page) throw std::bad_alloc();
    const std::size_t bytes = n * sizeof(double);
#if defined(__unix__)
    if (bytes >= mapped_from) {
        // Mapped with a huge page of slack, so that the values can start on a huge-page boundary.
        const std::size_t mapped = bytes + huge_page;
        void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        // Rounds up to the next 2 MiB boundary: an address 1 MiB past a boundary moves 1 MiB on,
        // and the slack keeps all n values inside the mapping.
        const std::uintptr_t aligned = (at + huge_page - 1) & ~(huge_page - 1);
#if defined(MADV_HUGEPAGE)
        madvise(reinterpret_cast<void*>(aligned), at + mapped - aligned, MADV_HUGEPAGE);
#endif
        base_ = p;
        bytes_ = mapped;
        values_ = reinterpret_cast<double*>(aligned);
        size_ = n;
        return;
    }
#endif
    base_ = std::malloc(bytes);
    if (!base_) throw std::bad_alloc();
    values_ = static_cast<double*>(base_);
    size_ = n;
}

FrameValues::FrameValues(std::initializer_list<double> values) : FrameValues(values.size()) {
    std::copy(values.begin(), values.end(), values_);
}

FrameValues::FrameValues(const FrameValues& other) : FrameValues(other.size_) {
    std::copy(other.begin(), other.end(), values_);
}

FrameValues::FrameValues(FrameValues&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)),
      values_(std::exchange(other.values_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

// Takes its argument by value, so copy and move assignment both swap in the new buffer, and the
// old one is released when the argument is destroyed.
FrameValues& FrameValues::operator=(FrameValues other) noexcept {
    std::swap(base_, other.base_);
    std::swap(bytes_, other.bytes_);
    std::swap(values_, other.values_);
    std::swap(size_, other.size_);
    return *this;
}

FrameValues::~FrameValues() {
#if defined(__unix__)
    if (bytes_) {
        munmap(base_, bytes_);
        return;
    }
#endif
    std::free(base_);
}

void FrameValues::drop_front(std::size_t n) {
    // Clamped to the size; base_ is untouched, so the destructor still releases the allocation
    // from its start.
    n = std::min(n, size_);
    values_ += n;
    size_ -= n;
}

}  // namespace ostrel::store
