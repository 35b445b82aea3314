/*
 * Computes the triple exponential average: three smoothers of the same period run in cascade, each
 * fed the previous stage's output, and their values are combined once all three have produced one.
 */
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/exp_smoother.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"

namespace ostrel {
namespace {

// Triple exponential average: (3·e1 − 3·e2) + e3 over three cascaded smoothers.
class Tema {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<Tema, CoreError> create(std::uint64_t period) {
        if (auto e = period_error(period)) return std::unexpected(*e);
        return Tema(period);
    }

    std::optional<double> update(double x) {
        const auto e1 = e1_.push(x);
        if (!e1) return std::nullopt;
        const auto e2 = e2_.push(*e1);
        if (!e2) return std::nullopt;
        const auto e3 = e3_.push(*e2);
        if (!e3) return std::nullopt;
        // A constant c gives 3c − 3c + c = c.
        return (3.0 * *e1 - 3.0 * *e2) + *e3;
    }

    // 3N − 2; N = 10 gives 28.
    std::size_t warmup_period() const { return 3 * e1_.period() - 2; }

private:
    explicit Tema(std::uint64_t n) : e1_(n), e2_(n), e3_(n) {}
    ExpSmoother e1_;
    ExpSmoother e2_;
    ExpSmoother e3_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(Tema, ostrel::Tema::create(p.count(0)))
