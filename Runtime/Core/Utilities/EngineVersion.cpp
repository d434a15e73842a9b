/*
 * Turns a version text into five numbers by moving one cursor from left to right, and orders two
 * versions by comparing those numbers. ParseVersion hands each numeric field to a parser step that
 * advances the cursor and returns false at the first wrong character, so parsing stops there with
 * the earlier fields kept. Text that merely ends early is accepted: "5.4" gives 5.4.0, final,
 * release number 0.
 */
#include "Runtime/Core/Utilities/EngineVersion.h"

#include <climits>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

namespace
{
    struct VersionParser
    {
        const char* p;

        void Fail(const char* expected)
        {
            ErrorString(FormatString("Invalid version provided - %s or end of string expected, got %c", expected, *p).c_str());
        }

        // A run of digits; end of text gives 0. Saturates rather than overflowing.
        bool Number(int32_t& out)
        {
            out = 0;
            if (*p == '\0')
                return true;
            if (*p < '0' || *p > '9')
            {
                Fail("number digit(0 - 9)");
                return false;
            }
            int64_t value = 0;
            while (*p >= '0' && *p <= '9')
            {
                // Clamping after each digit keeps the next product near 21 billion, well inside
                // int64_t, however long the run of digits is.
                value = value * 10 + (*p - '0');
                if (value > INT32_MAX)
                    value = INT32_MAX;
                ++p;
            }
            out = static_cast<int32_t>(value);
            return true;
        }

        bool SeparatedNumber(int32_t& out)
        {
            out = 0;
            if (*p == '\0')
                return true;
            if (*p != '.')
            {
                Fail("separator (.)");
                return false;
            }
            ++p;
            return Number(out);
        }
    };
}

EngineVersion ParseVersion(const char* text)
{
    EngineVersion v;
    VersionParser parser{text ? text : ""};
    // The || chain stops at the first failure, so "5.x" keeps major 5 and leaves releaseType at 0,
    // the alpha value.
    if (!parser.Number(v.major) || !parser.SeparatedNumber(v.minor) || !parser.SeparatedNumber(v.revision))
        return v;

    char c = *parser.p;
    if (c == '\0')
    {
        v.releaseType = kReleaseFinal;
        return v;
    }
    if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    switch (c)
    {
        case 'a': v.releaseType = kReleaseAlpha; break;
        case 'b': v.releaseType = kReleaseBeta; break;
        case 'f': v.releaseType = kReleaseFinal; break;
        case 'p': v.releaseType = kReleasePatch; break;
        // Returns before a number is read, so releaseNumber stays 0 for an x release.
        case 'x': v.releaseType = kReleaseExperimental; return v;
        default: parser.Fail("release type(a|b|f|p|x)"); return v;
    }
    ++parser.p;
    // Reading stops at the first non-digit and the rest is not looked at, so "5.4.2f2
    // (b7e030c65c9b)" parses the same as "5.4.2f2".
    parser.Number(v.releaseNumber);
    return v;
}

bool VersionLess(const EngineVersion& a, const EngineVersion& b)
{
    const int32_t fa[] = {a.major, a.minor, a.revision, a.releaseType, a.releaseNumber};
    const int32_t fb[] = {b.major, b.minor, b.revision, b.releaseType, b.releaseNumber};
    // The first differing field decides: 5.4.2f9 is less than 5.4.2p1 because type 2 is below type
    // 3, whatever the release numbers. Equal versions give false, as a strict ordering needs.
    for (int i = 0; i < 5; ++i)
    {
        if (fa[i] != fb[i])
            return fa[i] < fb[i];
    }
    return false;
}
