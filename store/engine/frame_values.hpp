#pragma once

#include <cstddef>
#include <initializer_list>

namespace ostrel::store {

// The values of a frame: one buffer of doubles, not initialised (the evaluation writes every
// value; zeroing first cost as much as a fast indicator). A large one comes straight from the
// system on huge pages: a fresh 4 KiB page costs a fault each, which for a frame of 15 columns
// over a million rows took a third of a fast build. Smaller ones come from the heap, which
// hands a freed buffer to the next build without faults.
class FrameValues {
public:
    using value_type = double;

    FrameValues() = default;
    explicit FrameValues(std::size_t n);  // throws std::bad_alloc
    FrameValues(std::initializer_list<double> values);
    FrameValues(const FrameValues& other);
    FrameValues(FrameValues&& other) noexcept;
    FrameValues& operator=(FrameValues other) noexcept;
    ~FrameValues();

    double* data() { return values_; }
    const double* data() const { return values_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    double* begin() { return values_; }
    double* end() { return values_ + size_; }
    const double* begin() const { return values_; }
    const double* end() const { return values_ + size_; }

    // Forgets the first `n` values (without moving the others).
    void drop_front(std::size_t n);

private:
    void* base_ = nullptr;  // the allocation
    std::size_t bytes_ = 0;  // its size, when mapped; 0 when from the heap
    double* values_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace ostrel::store
