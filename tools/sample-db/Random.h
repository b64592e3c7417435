#pragma once

#include <cstdint>
#include <iterator>
#include <string>

namespace kinloom::sampledb {

// splitmix64: tiny, fast and the same on every platform and standard library, which the
// standard distributions are not. Every value the generator draws comes from here, through
// integer arithmetic only, so a seed always gives the same database.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // 0 <= value < n (the modulo bias is far below anything a sample could show).
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : next() % n; }
    // lo <= value <= hi
    std::int64_t between(std::int64_t lo, std::int64_t hi) {
        return lo + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(hi - lo) + 1));
    }
    bool chance(unsigned perMille) { return below(1000) < perMille; }

    // A value with the given number of decimals between lo and hi, made from an integer count
    // of the smallest step so that it is exact and reproducible.
    double decimal(std::int64_t lo, std::int64_t hi, int decimals) {
        std::int64_t unit = 1;
        for (int i = 0; i < decimals; ++i)
            unit *= 10;
        return static_cast<double>(between(lo * unit, hi * unit)) / static_cast<double>(unit);
    }

    // One element of an array, span or vector.
    template <class Items> const auto& pick(const Items& items) {
        return items[static_cast<std::size_t>(below(std::size(items)))];
    }

    std::string hex(int digits, bool upper) {
        const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        std::string out(static_cast<std::size_t>(digits), '0');
        for (char& c : out)
            c = alphabet[below(16)];
        return out;
    }

private:
    std::uint64_t state_;
};

} // namespace kinloom::sampledb
