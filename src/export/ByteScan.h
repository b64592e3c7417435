#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace kinloom::exports {

// Tests on eight bytes at a time, for the loops that every value of every line passes through.
namespace bytescan {

constexpr std::uint64_t Ones = 0x0101010101010101ULL;
constexpr std::uint64_t Highs = 0x8080808080808080ULL;

// Non-zero when some byte of word equals byte (the classic "has zero byte" test).
constexpr std::uint64_t hasByte(std::uint64_t word, unsigned char byte) {
    const std::uint64_t x = word ^ (Ones * byte);
    return (x - Ones) & ~x & Highs;
}

// True when some byte of text passes wordTest (eight bytes in one word) or byteTest (the rest).
template <typename WordTest, typename ByteTest>
bool any(std::string_view text, WordTest wordTest, ByteTest byteTest) {
    const char* p = text.data();
    const char* const end = p + text.size();
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (wordTest(word)) return true;
    }
    for (; p != end; ++p)
        if (byteTest(static_cast<unsigned char>(*p))) return true;
    return false;
}

} // namespace bytescan
} // namespace kinloom::exports
