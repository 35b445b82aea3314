#pragma once

#include <cstddef>
#include <limits>

namespace ostrel {

// Counts the trailing run of identical inputs, so a window of N equal values is known
// to be flat in constant time and its statistics can be reported exactly.
class FlatRun {
public:
    // Without a branch: whether an input repeats the last one can be a coin flip (a flow
    // that is zero on every falling step), and a mispredicted branch costs more than the
    // arithmetic.
    void push(double x) {
        run_ = (run_ & (std::size_t{0} - static_cast<std::size_t>(x == last_))) + 1;
        last_ = x;
    }
    // push(x) for an x known to differ from the last input.
    void restart(double x) {
        run_ = 1;
        last_ = x;
    }
    bool covers(std::size_t n) const { return run_ >= n; }
    double value() const { return last_; }

private:
    std::size_t run_ = 0;
    double last_ = std::numeric_limits<double>::quiet_NaN();  // equal to nothing
};

}  // namespace ostrel
