#include "Platform/TextShaping/ArabicShaper.h"

#include <limits>
#include <memory>
#include <vector>

#include <unicode/ubidi.h>
#include <unicode/ushape.h>
#include <unicode/ustring.h>

namespace textshaping
{
namespace
{
struct BidiCloser
{
    void operator()(UBiDi* b) const { ubidi_close(b); }
};

bool ToUtf16(std::string_view utf8, std::u16string& out)
{
    if (utf8.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2))
        return false;
    int32_t needed = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(nullptr, 0, &needed, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return false;
    out.assign(static_cast<size_t>(needed), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), needed, &needed, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    return U_SUCCESS(status);
}

std::string ToUtf8(const std::u16string& text)
{
    int32_t needed = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(nullptr, 0, &needed, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::string();
    std::string out(static_cast<size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), needed, &needed, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    return U_SUCCESS(status) ? out : std::string();
}

// ICU's letter shaping also turns the marks between joined letters into their
// presentation forms (U+FE70-U+FE7F); the renderer wants the combining marks, which
// it places over the letter drawn before them.
char16_t CombiningMark(char16_t c)
{
    switch (c)
    {
    case 0xFE70: case 0xFE71: return 0x064B;
    case 0xFE72: return 0x064C;
    case 0xFE74: return 0x064D;
    case 0xFE76: case 0xFE77: return 0x064E;
    case 0xFE78: case 0xFE79: return 0x064F;
    case 0xFE7A: case 0xFE7B: return 0x0650;
    case 0xFE7C: case 0xFE7D: return 0x0651;
    case 0xFE7E: case 0xFE7F: return 0x0652;
    default: return c;
    }
}

// Joining forms of one line in logical order; the line itself when ICU refuses it.
std::u16string ShapeLetters(const std::u16string& line)
{
    // Letters to presentation forms, ligatures may shrink the text; marks and digits as they are.
    const uint32_t options = U_SHAPE_LETTERS_SHAPE | U_SHAPE_LENGTH_GROW_SHRINK | U_SHAPE_TEXT_DIRECTION_LOGICAL | U_SHAPE_DIGITS_NOOP;
    const UChar* source = reinterpret_cast<const UChar*>(line.data());
    const int32_t length = static_cast<int32_t>(line.size());
    UErrorCode status = U_ZERO_ERROR;
    const int32_t needed = u_shapeArabic(source, length, nullptr, 0, options, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return line;
    std::u16string shaped(static_cast<size_t>(needed), u'\0');
    status = U_ZERO_ERROR;
    const int32_t written = u_shapeArabic(source, length, reinterpret_cast<UChar*>(shaped.data()), needed, options, &status);
    if (U_FAILURE(status))
        return line;
    shaped.resize(static_cast<size_t>(written));
    for (char16_t& c : shaped)
        c = CombiningMark(c);
    return shaped;
}

// One line in drawing order, the right-to-left runs mirrored.
std::u16string Reorder(UBiDi* bidi, const std::u16string& line)
{
    if (line.empty())
        return line;
    UErrorCode status = U_ZERO_ERROR;
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(line.data()), static_cast<int32_t>(line.size()), UBIDI_DEFAULT_LTR, nullptr, &status);
    if (U_FAILURE(status))
        return line;
    // A left-to-right renderer draws a mark over the character before it, so marks
    // stay after their base inside reversed runs.
    // Mirroring applies to characters the algorithm puts in right-to-left runs
    // only: a bracket of an English name inside an Arabic line keeps its shape.
    const uint16_t options = UBIDI_REMOVE_BIDI_CONTROLS | UBIDI_KEEP_BASE_COMBINING | UBIDI_DO_MIRRORING;
    const int32_t needed = ubidi_writeReordered(bidi, nullptr, 0, options, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return line;
    std::u16string out(static_cast<size_t>(needed), u'\0');
    status = U_ZERO_ERROR;
    const int32_t written = ubidi_writeReordered(bidi, reinterpret_cast<UChar*>(out.data()), needed, options, &status);
    if (U_FAILURE(status))
        return line;
    out.resize(static_cast<size_t>(written));
    return out;
}
} // namespace

std::string ShapeArabicForDisplay(std::string_view utf8)
{
    std::u16string text;
    if (!ToUtf16(utf8, text))
        return std::string(utf8);
    std::unique_ptr<UBiDi, BidiCloser> bidi(ubidi_open());
    if (!bidi)
        return std::string(utf8);
    std::u16string out;
    out.reserve(text.size());
    size_t start = 0;
    while (true)
    {
        const size_t end = text.find(u'\n', start);
        const std::u16string line = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        out += Reorder(bidi.get(), ShapeLetters(line));
        if (end == std::u16string::npos)
            break;
        out += u'\n';
        start = end + 1;
    }
    return ToUtf8(out);
}
} // namespace textshaping
