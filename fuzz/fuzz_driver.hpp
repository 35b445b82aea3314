#pragma once
// The main shared by the fuzz targets. A target defines `fuzz_one(data, size)`, which aborts on
// a finding. Built with AFL++'s compilers the same main serves afl-fuzz (a file argument, stdin,
// or shared memory in persistent mode); built plainly it replays files and corpus directories.
//
//   target               one input from stdin (afl-fuzz without @@)
//   target FILE|DIR ...  every file, directories walked recursively in name order
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

void fuzz_one(const std::uint8_t* data, std::size_t size);

namespace ostrel::fuzz {

[[noreturn]] inline void finding(const char* what) {
    std::fputs(what, stderr);
    std::fputc('\n', stderr);
    std::abort();
}

inline void check(bool ok, const char* what) {
    if (!ok) finding(what);
}

// Inputs are small, so one allocation this large means a parameter reserved memory ahead of the
// data (the library promises storage that follows the data). Sanitizer builds use the
// sanitizer's allocator and its own limit (max_allocation_size_mb).
inline constexpr std::size_t MAX_ALLOCATION = std::size_t{64} << 20;

inline std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline int replay(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
        } else {
            files.push_back(p);
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        const std::vector<std::uint8_t> bytes = read_file(f);
        // Names what is running, so a crash under a sanitizer points at its input.
        if (std::getenv("OSTREL_FUZZ_VERBOSE")) std::fprintf(stderr, "%s\n", f.c_str());
        fuzz_one(bytes.data(), bytes.size());
    }
    std::printf("%zu inputs replayed\n", files.size());
    return 0;
}

}  // namespace ostrel::fuzz

#if !defined(__SANITIZE_ADDRESS__)
void* operator new(std::size_t n) {
    if (n > ostrel::fuzz::MAX_ALLOCATION) ostrel::fuzz::finding("an allocation above 64 MiB from a small input");
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The replaced operator new takes its memory from malloc, so free is its match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

#if defined(OSTREL_AFL_PERSISTENT)
__AFL_FUZZ_INIT();
#endif

int main(int argc, char** argv) {
    if (argc > 1) return ostrel::fuzz::replay(argc, argv);
#if defined(OSTREL_AFL_PERSISTENT)
    __AFL_INIT();
    const unsigned char* buf = __AFL_FUZZ_TESTCASE_BUF;
    while (__AFL_LOOP(10000)) fuzz_one(buf, static_cast<std::size_t>(__AFL_FUZZ_TESTCASE_LEN));
#else
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (ssize_t got; (got = ::read(0, chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
    fuzz_one(bytes.data(), bytes.size());
#endif
    return 0;
}
