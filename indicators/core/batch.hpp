#pragma once

#include <array>
#include <cmath>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif


namespace ostrel {

// The columns a batch kernel fills, one value per step (NaN where the step has none). A
// single-output member writes column 0; a member with K named outputs writes output j to
// column 1 + j and output 0 also to the primary column 0. An absent column is written to a
// sink (step 0), so a kernel needs no test per step.
template <std::size_t K>
class BatchOutput {
public:
    static constexpr std::size_t values = K == 0 ? 1 : K;
    static constexpr std::size_t columns = K == 0 ? 1 : K + 1;

    struct Column {
        double* at;
        std::size_t step;  // 1, or 0 for the sink
        void set(std::size_t i, double v) const { at[i * step] = v; }
        // Steps i … i + n − 1.
        void set(std::size_t i, const double* v, std::size_t n) const {
            if (step != 0) std::memcpy(at + i, v, n * sizeof(double));
        }
        // Steps i … i + L − 1 from the lanes of a kernel's vector.
        template <class V>
        void set_lanes(std::size_t i, const V& v) const {
            if (step != 0) std::memcpy(at + i, &v, sizeof v);
        }
    };

    explicit BatchOutput(std::span<double* const> cols) {
        for (std::size_t c = 0; c < columns; ++c) {
            double* p = c < cols.size() ? cols[c] : nullptr;
            col_[c] = p ? Column{p, 1} : Column{&sink_[c], 0};
        }
    }
    BatchOutput(const BatchOutput&) = delete;
    BatchOutput& operator=(const BatchOutput&) = delete;

    // The column that receives value j (for j = 0 of a multi-output member, the named one).
    Column value_column(std::size_t j) const { return col_[K == 0 ? 0 : 1 + j]; }
    // Column 0 of a multi-output member: a copy of value 0.
    Column primary_column() const { return col_[0]; }

    void put(std::size_t i, const std::array<double, values>& v) const {
        if constexpr (K > 0) col_[0].set(i, v[0]);
        for (std::size_t j = 0; j < values; ++j) value_column(j).set(i, v[j]);
    }
    void put(std::size_t i, double v) const
        requires(K == 0)
    {
        col_[0].set(i, v);
    }
    void skip(std::size_t i) const {
        for (const Column& c : col_) c.set(i, std::numeric_limits<double>::quiet_NaN());
    }
    template <class V>
    void put(std::size_t i, const std::optional<V>& v) const {
        if (v) put(i, *v);
        else skip(i);
    }

private:
    std::array<Column, columns> col_;
    std::array<double, columns> sink_{};
};

// b > a ? b : a (a when they are equal or b is NaN), without a branch: where the comparison
// is a coin flip, as for price data, compilers may otherwise branch on it. Written on vector
// lanes, which are never branched on and keep the comparison's exact meaning (a max
// instruction's intrinsic may be folded as a max that ignores which of equal zeros or which
// NaN operand it returns).
inline double larger_of(double a, double b) {
    typedef double Pair __attribute__((vector_size(16)));
    const Pair va = {a, a}, vb = {b, b};
    const Pair larger = vb > va ? vb : va;
    return larger[0];
}

// Windowed kernels copy the window into arrays of their own; beyond this length they leave
// the members to their steps rather than double the memory a window already takes.
inline constexpr std::uint64_t kMaxBatchPeriod = 65536;

// Kernels that take a steady state into locals mark their body with this, so that each
// compiled version below gets its own inlined copy; so do the helpers they call.
#define OSTREL_KERNEL __attribute__((always_inline))

// The vectors of a kernel version: two doubles on the portable baseline, four where it is
// compiled for AVX2. A kernel body receives its lane count from run_kernel.
template <std::size_t L>
struct Simd;
template <>
struct Simd<2> {
    typedef double Vec __attribute__((vector_size(16)));
    typedef std::int64_t Mask __attribute__((vector_size(16)));
};
template <>
struct Simd<4> {
    typedef double Vec __attribute__((vector_size(32)));
    typedef std::int64_t Mask __attribute__((vector_size(32)));
};
template <class Lanes>
inline constexpr std::size_t lanes_of = Lanes::value;

// Unaligned vector loads and stores. (A scalar operand of a vector operation stands for
// that value in every lane.)
template <class V>
[[gnu::always_inline]] inline void vload(V& v, const double* p) {
    std::memcpy(&v, p, sizeof v);
}
template <class V>
[[gnu::always_inline]] inline void vstore(double* p, const V& v) {
    std::memcpy(p, &v, sizeof v);
}
// Whether a comparison holds in every lane.
template <class M>
[[gnu::always_inline]] inline bool all_lanes(const M& m) {
    auto all = m[0];
    for (std::size_t j = 1; j < sizeof m / sizeof m[0]; ++j) all &= m[j];
    return all != 0;
}

// Whether x[0] … x[n − 1] are all finite and each differs from the one before (x[0] from
// `before`): such a stretch ends every flat run at each step, so a kernel may skip the
// per-step test for one.
template <std::size_t L>
[[gnu::always_inline]] inline bool finite_and_changing(const double* x, std::size_t n, double before) {
    using Vec = typename Simd<L>::Vec;
    if (n == 0) return true;
    if (!std::isfinite(x[0]) || x[0] == before) return false;
    std::size_t k = 1;
    for (; k + L <= n; k += L) {
        Vec a, b;
        vload(a, x + k);
        vload(b, x + k - 1);
        if (!all_lanes((a - a == 0.0) & (a != b))) return false;
    }
    for (; k < n; ++k)
        if (!std::isfinite(x[k]) || x[k] == x[k - 1]) return false;
    return true;
}

// v[k] = the square root of v[k] for k < n, exactly rounded as std::sqrt is, with L lanes
// at a time (a loop of std::sqrt stays scalar: it may set errno).
namespace detail {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
[[gnu::target("avx2,fma")]] inline void sqrt_each_avx2(double* v, std::size_t n) {
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) _mm256_storeu_pd(v + k, _mm256_sqrt_pd(_mm256_loadu_pd(v + k)));
    for (; k < n; ++k) v[k] = std::sqrt(v[k]);
}
inline void sqrt_each_sse2(double* v, std::size_t n) {
    std::size_t k = 0;
    for (; k + 2 <= n; k += 2) _mm_storeu_pd(v + k, _mm_sqrt_pd(_mm_loadu_pd(v + k)));
    for (; k < n; ++k) v[k] = std::sqrt(v[k]);
}
#endif
}  // namespace detail

template <std::size_t L>
inline void sqrt_each(double* v, std::size_t n) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if constexpr (L == 4) detail::sqrt_each_avx2(v, n);
    else detail::sqrt_each_sse2(v, n);
#else
    for (std::size_t k = 0; k < n; ++k) v[k] = std::sqrt(v[k]);
#endif
}


namespace detail {
template <std::size_t L>
using Lanes = std::integral_constant<std::size_t, L>;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && !(defined(__AVX2__) && defined(__FMA__))
#define OSTREL_KERNEL_VERSIONS 1
template <class F>
[[gnu::target("avx2,fma"), gnu::noinline]] void run_avx2_fma(F& f) {
    f(Lanes<4>{});
}
template <class F>
[[gnu::noinline]] void run_baseline(F& f) {
    f(Lanes<2>{});
}
inline bool has_avx2_fma() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}
#endif
inline std::atomic<bool> baseline_only{false};
}  // namespace detail

// For tests: run every batch kernel in its portable version, or again in the best one.
inline void use_baseline_kernels(bool on) { detail::baseline_only.store(on, std::memory_order_relaxed); }

// Runs a batch kernel, a generic lambda marked OSTREL_KERNEL that takes its lane count
// (`[&](auto lanes) OSTREL_KERNEL { ... }`), compiled twice: for the portable baseline and
// for processors with AVX2 and FMA. There std::fma is one instruction, where the baseline
// calls the library per step (a call that also spills the kernel's state), and vectors are
// twice as wide. Both versions give the same bits: every operation is exactly rounded either
// way, each lane computes what a step computes, and no expression is contracted
// (-ffp-contract=off).
template <class F>
void run_kernel(F&& f) {
#ifdef OSTREL_KERNEL_VERSIONS
    if (detail::has_avx2_fma() && !detail::baseline_only.load(std::memory_order_relaxed)) detail::run_avx2_fma(f);
    else detail::run_baseline(f);
#elif defined(__AVX2__)
    f(detail::Lanes<4>{});
#else
    f(detail::Lanes<2>{});
#endif
}

}  // namespace ostrel
