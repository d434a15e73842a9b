#include "Platform/TextShaping/ArabicShaper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::string U8(std::u32string_view s)
{
    std::string out;
    for (char32_t c : s)
    {
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Expected forms worked out by hand from the joining types (beh dual-joining, alef
// right-joining) and the reversal of a right-to-left run.
TEST(ArabicShaper, JoinsLettersAndReversesEachLine)
{
    struct Case
    {
        const char* why;
        std::u32string in;
        std::u32string out;
    };
    const Case cases[] = {
        // beh + alef: initial beh, final alef, drawn alef first.
        {"two joined letters", U"\u0628\u0627", U"\uFE8E\uFE91"},
        // lam + alef become one ligature.
        {"lam-alef ligature", U"\u0644\u0627", U"\uFEFB"},
        // The fatha stays a combining mark, transparent to joining, drawn after its beh.
        {"diacritic kept", U"\u0628\u064E\u0627", U"\uFE8E\uFE91\u064E"},
        // Digits stay European and keep their own left-to-right order.
        {"digits not Arabic-Indic", U"\u0628 25", U"25 \uFE8F"},
        // Each line on its own: the second line is not moved before the first.
        {"lines apart", U"\u0628\u0627\n\u0628", U"\uFE8E\uFE91\n\uFE8F"},
        // A parenthesis inside Arabic is in the right-to-left run: mirrored.
        {"brackets mirrored in a right-to-left run", U"\u0628(\u0627", U"\uFE8D)\uFE8F"},
        // One in a left-to-right run inside an Arabic line keeps its shape.
        {"brackets of a left-to-right run kept", U"\u0628 Ada (Knight) \u0627", U"\uFE8D Ada (Knight) \uFE8F"},
        {"Latin untouched", U"Play now", U"Play now"},
        {"empty", U"", U""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textshaping::ShapeArabicForDisplay(U8(c.in)), U8(c.out)) << c.why;
}

TEST(ArabicShaper, InvalidBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(textshaping::ShapeArabicForDisplay(std::string("a\xFF" "b")), "a\xEF\xBF\xBD" "b");
}

#ifdef ORVAN_FRIBIDI
// A second, independent shaper: the fribidi command line (shaping and reordering
// with the first strong character deciding each line's direction), brackets
// mirrored in right-to-left runs only.
TEST(ArabicShaper, MatchesTheFribidiCommandLine)
{
    const std::vector<std::string> lines = {
        U8(U"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"),             // greeting
        U8(U"\u0644\u062F\u064A\u0643 25 \u0642\u0637\u0639\u0629 \u0630\u0647\u0628\u064A\u0629"),   // digits inside
        U8(U"\u0627\u0644\u0633\u0651\u064E\u0644\u0627\u0645\u064F \u0639\u0644\u064A\u0643\u0645"), // marks and lam-alef
        U8(U"\u0627\u0644\u0645\u0633\u062A\u0648\u0649 7: \u0627\u0644\u062A\u0646\u064A\u0646"),    // punctuation
        U8(U"Play \u0627\u0644\u0639\u0628 now"),                                                     // Latin first
        U8(U"\u0647\u0640\u0640\u0648 \u0641\u064A \u0643\u064F\u062A\u064F\u0628"),                  // tatweel
        U8(U"\u0645\u0631\u062D\u0628\u0627 Ada (Knight) \u064A\u0627"),                                 // brackets of a Latin run
        U8(U"Ada (Knight) \u0645\u0631\u062D\u0628\u0627"),                                               // the same, Latin first
        U8(U"\u0645\u0631\u062D\u0628\u0627 (\u0628\u0627) [7]"),                                         // brackets in the Arabic run
    };
    char path[] = "/tmp/orvan-fribidi-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        std::ofstream f(path, std::ios::binary);
        for (const std::string& l : lines)
            f << l << '\n';
    }
    std::string command = ORVAN_FRIBIDI " --nopad --nobreak --clean ";
    command += path;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;)
        output.append(buffer, n);
    ASSERT_EQ(pclose(p), 0);
    std::remove(path);

    std::vector<std::string> expected;
    for (size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        expected.push_back(output.substr(start, end - start));
    ASSERT_EQ(expected.size(), lines.size()) << output;
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(textshaping::ShapeArabicForDisplay(lines[i]), expected[i]) << "line " << i;
}
#endif
} // namespace
