#include "ScriptedUserInterface.h" // PrintTo for QString
#include "export/StringFunctions.h"
#include "export/TextUtilities.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace kinloom {
namespace {

using StringFunctions::NoEOL;
using StringFunctions::NoQuote;
using StringFunctions::toAlphanumeric;
using Utilities::Contains;
using Utilities::DoubleQuote;
using Utilities::RemoveDoubleSpaces;

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// Spells a text out so that tabs, line breaks, no-break spaces and the like show in a failure.
std::string visible(const QString& text) {
    std::string out = "\"";
    for (const char32_t code : text.toUcs4()) {
        if (code >= 0x21 && code <= 0x7E && code != U'\\') {
            out += static_cast<char>(code);
        } else if (code == U' ') {
            out += "\\s";
        } else {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "\\u{%X}", static_cast<unsigned>(code));
            out += buffer;
        }
    }
    return out + "\"";
}

struct OneTextCase {
    const char* input;
    const char* expected;
};

// ---------------------------------------------------------------------------------------------
// NoEOL

TEST(NoEOL, PutsEveryLineOnOneLine) {
    const OneTextCase cases[] = {
        {"", ""},
        {"no line breaks at all", "no line breaks at all"},
        {"a\r\nb", "a;b"},
        {"a\rb", "ab"},
        {"a\nb", "a;b"},
        {"a\n\rb", "a;b"},
        {"\r\n\r\n", ";;"},
        {"\n\n", ";;"},
        {"\r\r", ""},
        {"line one\r\nline two\nline three\r", "line one;line two;line three"},
        // Other line and page breaks are not line ends here and stay as they are.
        {"a\vb\fc\u0085d\u2028e\u2029f", "a\vb\fc\u0085d\u2028e\u2029f"},
        {"\U0001F600\r\n\U00020000", "\U0001F600;\U00020000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(visible(u8(c.input)));
        EXPECT_EQ(NoEOL(u8(c.input)), u8(c.expected));
    }
}

// ---------------------------------------------------------------------------------------------
// NoQuote

TEST(NoQuote, RemovesStraightQuotesOnly) {
    const OneTextCase cases[] = {
        {"", ""},
        {"\"'\"''\"", ""},
        {"O'Neil \"Jr\"", "ONeil Jr"},
        {"Smith", "Smith"},
        // Typographic quotation marks, guillemets, the backtick and the acute accent stay.
        {"\u201CAnn\u201D \u2018Lee\u2019 \u00ABx\u00BB `y\u00B4",
         "\u201CAnn\u201D \u2018Lee\u2019 \u00ABx\u00BB `y\u00B4"},
        {"\U0001F600'\U0001F600", "\U0001F600\U0001F600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(visible(u8(c.input)));
        EXPECT_EQ(NoQuote(u8(c.input)), u8(c.expected));
    }
}

// ---------------------------------------------------------------------------------------------
// toAlphanumeric

struct AlphanumericCase {
    const char* source;
    const char* extra;
    const char* expected;
};

template <std::size_t N> void expectAlphanumeric(const AlphanumericCase (&cases)[N]) {
    for (const auto& c : cases) {
        SCOPED_TRACE("source " + visible(u8(c.source)) + " extra " + visible(u8(c.extra)));
        EXPECT_EQ(toAlphanumeric(u8(c.source), u8(c.extra)), u8(c.expected));
    }
}

TEST(ToAlphanumeric, CleansNamesAsTheExportsUseIt) {
    const AlphanumericCase cases[] = {
        {"  Mary   Ann O'Neil-Smith, Jr.  ", ".", "Mary Ann ONeilSmith Jr."},
        {"Jos\u00E9 M\u00FCller", ".", "Jos\u00E9 M\u00FCller"},
        {"Mary\tAnn", ".", "MaryAnn"},
        {"", ".", ""},
        {"", "", ""},
        {"Smith, J.R.", ",", "Smith, JR"},
        {"Smith, J.R.", ".", "Smith J.R."},
        {"Smith, J.R.", "", "Smith JR"},
        {"Line one\r\nLine two", ".", "Line oneLine two"},
        {"1st cousin, 2x removed", ",", "1st cousin, 2x removed"},
        // Only dropped characters and blanks: nothing is left.
        {" - \t ' . ", "", ""},
    };
    expectAlphanumeric(cases);
}

TEST(ToAlphanumeric, KeepsDigitsLettersAndEverythingFromLatinCapitalAGrave) {
    const AlphanumericCase cases[] = {
        // The edges of each kept range and their neighbours.
        {"/09:@AZ[`az{\u007F\u0080\u00BF\u00C0\u00FF\u0100", "", "09AZaz\u00C0\u00FF\u0100"},
        {"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", "", ""},
        {"a\u0001b\u001Fc\u007Fd", "", "abcd"},
        // Codes 128 to 191 go, the no-break space, soft hyphen and guillemets among them, so
        // words that they separated are joined.
        {"\u00A1Hola! \u00ABAna\u00BB\u00A0Lee\u00AD", "", "Hola AnaLee"},
        {"\u00A2\u00A3\u00B0\u00B1\u00B5\u00B7\u00BF", "", ""},
        // The multiplication and division signs lie in the kept Latin-1 range.
        {"2\u00D73\u00F74", "", "2\u00D73\u00F74"},
        // Every character beyond Latin-1 stays: other scripts, typographic marks, digits of
        // other scripts.
        {"\u0141\u00F3d\u017A \u041C\u0438\u0440 \u201Cx\u201D \u2013 \u0663", "",
         "\u0141\u00F3d\u017A \u041C\u0438\u0440 \u201Cx\u201D \u2013 \u0663"},
    };
    expectAlphanumeric(cases);
}

TEST(ToAlphanumeric, KeepsCharactersBeyondU_FFFFWhole) {
    const AlphanumericCase cases[] = {
        {"\U0001F600", "", "\U0001F600"},
        {"a\U0001F600b \U00020000", ".", "a\U0001F600b \U00020000"},
        {"\U0001F600\U0001F601", "", "\U0001F600\U0001F601"},
        // Listed as an extra character it is kept twice, as a whole character each time.
        {"\U0001F600", "\U0001F600", "\U0001F600\U0001F600"},
        // A character that shares its first UTF-16 unit with an extra character is not extra.
        {"\U0001F601", "\U0001F600", "\U0001F601"},
        {"x\U0001F601y", "\U0001F600.", "x\U0001F601y"},
    };
    expectAlphanumeric(cases);
}

TEST(ToAlphanumeric, ExtraCharactersIgnoreLetterCaseAndAddACopy) {
    const AlphanumericCase cases[] = {
        // A letter passes its own test and the extra test: it is appended twice.
        {"Ann", "a", "AAnn"},
        {"Ann", "N", "Annnn"},
        {"7", "7", "77"},
        {"\u00C9", "\u00E9", "\u00C9\u00C9"},
        // Deseret capital and small long I, beyond U+FFFF.
        {"\U00010400", "\U00010428", "\U00010400\U00010400"},
        // Listed punctuation is kept once; several extras may be given.
        {"a-b_c.d", "-_", "a-b_cd"},
        {"a'b", "'", "a'b"},
        // A listed blank is appended twice, and the pair is merged again.
        {"a b", " ", "a b"},
    };
    expectAlphanumeric(cases);
}

TEST(ToAlphanumeric, TrimsAllWhiteSpaceButMergesOnlyBlanks) {
    const AlphanumericCase cases[] = {
        {"  Mary   Ann  ", "", "Mary Ann"},
        // Ideographic and em spaces are beyond Latin-1, so they are kept inside and trimmed at
        // the ends.
        {"\u3000Ann Lee\u2003", "", "Ann Lee"},
        {"Ann\u3000Lee", "", "Ann\u3000Lee"},
        {"Ann \u3000 Lee", "", "Ann \u3000 Lee"},
        // A dropped character between blanks leaves a run of blanks, merged into one.
        {"Ann - Lee", "", "Ann Lee"},
        {"Ann \t Lee", "", "Ann Lee"},
    };
    expectAlphanumeric(cases);
}

// ---------------------------------------------------------------------------------------------
// Contains

TEST(Contains, FindsIgnoringLetterCase) {
    struct Case {
        const char* text;
        const char* find;
        bool expected;
    };
    const Case cases[] = {
        {"Smith", "MITH", true},
        {"Smith", "smith", true},
        {"Smith", "Smithe", false},
        {"Smith", "x", false},
        {"M\u00FCller", "M\u00DCLL", true},
        // Case folding, not lower-casing: capital sigma and final sigma both fold to sigma.
        {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2", true},
        {"a\U00010400b", "\U00010428", true},
        {"a  b", "  ", true},
        {"a b", "  ", false},
        // An empty text contains nothing; any other text contains the empty text.
        {"", "", false},
        {"", "a", false},
        {"Smith", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text " + visible(u8(c.text)) + " find " + visible(u8(c.find)));
        EXPECT_EQ(Contains(u8(c.text), u8(c.find)), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// DoubleQuote

TEST(DoubleQuote, WrapsTheTextUnchanged) {
    const OneTextCase cases[] = {
        {"", "\"\""},
        {"Smith", "\"Smith\""},
        {"a\"b", "\"a\"b\""},
        {"\"", "\"\"\""},
        {" Kent, England \r\n", "\" Kent, England \r\n\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(visible(u8(c.input)));
        EXPECT_EQ(DoubleQuote(u8(c.input)), u8(c.expected));
    }
}

// ---------------------------------------------------------------------------------------------
// RemoveDoubleSpaces

TEST(RemoveDoubleSpaces, MergesBlanksAndTrims) {
    const OneTextCase cases[] = {
        {"", ""},
        {" ", ""},
        {"      ", ""},
        {"a     b", "a b"},
        {"  a  b  c  ", "a b c"},
        {"a b", "a b"},
        // Only blanks are merged: a tab or a no-break space between words stays.
        {"a\tb", "a\tb"},
        {"a\t\tb", "a\t\tb"},
        {"a \t  b", "a \t b"},
        {"a\u00A0\u00A0b", "a\u00A0\u00A0b"},
        // Trimming takes every kind of white space at the ends.
        {"\t a  b \n", "a b"},
        {"\u3000\u00A0a\r\n", "a"},
        {"\U0001F600  \U00020000", "\U0001F600 \U00020000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(visible(u8(c.input)));
        EXPECT_EQ(RemoveDoubleSpaces(u8(c.input)), u8(c.expected));
    }
}

// The plain loop the helper stands for: replace the first pair of blanks by one blank until none
// is left, then trim.
QString removeDoubleSpacesByLoop(QString text) {
    const QString pair = QStringLiteral("  ");
    for (qsizetype at = text.indexOf(pair); at >= 0; at = text.indexOf(pair))
        text.replace(at, 2, QStringLiteral(" "));
    return text.trimmed();
}

TEST(RemoveDoubleSpaces, AgreesWithThePairByPairLoop) {
    // Blanks are drawn most often so that runs of every length occur; the other characters are
    // white space that must not be merged, letters, and a character beyond U+FFFF.
    const QString alphabet[] = {u8(" "),  u8(" "),      u8(" "), u8(" "), u8("\t"),
                                u8("\n"), u8("\u00A0"), u8("a"), u8("B"), u8("\U0001F600")};
    constexpr std::uint32_t alphabetSize = sizeof alphabet / sizeof alphabet[0];
    std::mt19937 random(20211);
    for (int round = 0; round < 400; ++round) {
        QString text;
        const std::uint32_t length = random() % 40;
        for (std::uint32_t i = 0; i < length; ++i)
            text += alphabet[random() % alphabetSize];
        SCOPED_TRACE(visible(text));
        EXPECT_EQ(RemoveDoubleSpaces(text), removeDoubleSpacesByLoop(text));
    }
}

} // namespace
} // namespace kinloom
