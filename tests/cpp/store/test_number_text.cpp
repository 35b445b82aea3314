/*
 * Checks that the engine's number writer gives the same text as a reference writer, for edge
 * values and three million values from the reference's RandomValues. Each value is written both by
 * appending to a string and into a fixed buffer, and the two forms must agree.
 */
#include <gtest/gtest.h>

#include <string>

#include "store/engine/number_text.hpp"
#include "tests/cpp/store/number_text_reference.hpp"

using namespace ostrel::store;

namespace {

// Both texts, or "<none>" when nothing is written; the writer's buffer form as well.
std::string fast(double v) {
    std::string out;
    const bool wrote = append_number_text(out, v);
    char buf[max_number_text];
    const std::string direct(buf, write_number_text(buf, v));
    // Checked before `wrote`, so the two forms must also agree when nothing is written.
    if (direct != out) return "<buffer form differs: " + direct + ">";
    return wrote ? out : "<none>";
}

std::string slow(double v) {
    std::string out;
    return reference::append_number_text(out, v) ? out : "<none>";
}

}  // namespace

TEST(NumberText, EdgeValuesMatchReference) {
    // Hexfloat prints the failing value exactly.
    for (double v : reference::edge_values()) ASSERT_EQ(fast(v), slow(v)) << std::hexfloat << v;
}

TEST(NumberText, RandomValuesMatchReference) {
    reference::RandomValues values(20);
    for (int i = 0; i < 3'000'000; ++i) {
        const double v = values.next();
        ASSERT_EQ(fast(v), slow(v)) << std::hexfloat << v;
    }
}
