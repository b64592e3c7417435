#include "export/ByteText.h"
#include "export/CsvWriter.h"

#include <gtest/gtest.h>
#include <string>

namespace kinloom::exports {
namespace {

// The fast tests read eight bytes at a time and the rest one by one, so every character that
// matters is tried at every position of a value that has both a whole word and a tail.
TEST(ByteScan, EveryPositionOfAWordAndTheTailIsSeen) {
    const std::string clean = "ABCDEFGHIJKLMNOPQRS"; // 19 bytes: two words and three more
    ASSERT_FALSE(CsvWriter::needsQuoting(clean));
    std::string scratch;
    ASSERT_EQ(withoutQuotes(clean, scratch).data(), clean.data()); // viewed in place, not copied

    for (std::size_t at = 0; at < clean.size(); ++at) {
        for (const char special : {',', '"', '\r', '\n'}) {
            std::string value = clean;
            value[at] = special;
            EXPECT_TRUE(CsvWriter::needsQuoting(value)) << int(special) << " at " << at;
        }
        for (const char quote : {'"', '\''}) {
            std::string value = clean;
            value[at] = quote;
            std::string expected = clean;
            expected.erase(at, 1);
            EXPECT_EQ(withoutQuotes(value, scratch), expected) << quote << " at " << at;
        }
        // A character beyond ASCII takes the text route: the quote is removed, "é" is kept.
        std::string accented = clean;
        accented.replace(at, 1, "\xC3\xA9\"");
        std::string expected = clean;
        expected.replace(at, 1, "\xC3\xA9");
        EXPECT_EQ(withoutQuotes(accented, scratch), expected) << "at " << at;
        // Blanks, apostrophes and letters beyond ASCII never need quotes in a CSV field.
        std::string harmless = clean;
        harmless.replace(at, 1, "' \xC3\xA9");
        EXPECT_FALSE(CsvWriter::needsQuoting(harmless)) << "at " << at;
    }
}

} // namespace
} // namespace kinloom::exports
