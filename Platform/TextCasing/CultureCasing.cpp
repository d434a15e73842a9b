/*
 * Changes the case of UTF-8 text with ICU. ToUpper and ToLower share MapCase, which picks a
 * locale, opens a case map for it, repairs the text through SanitizedUtf8 and converts the result.
 * Each conversion runs twice, first without a buffer to learn the length, then into a string of
 * that size.
 */
#include "Platform/TextCasing/CultureCasing.h"

#include <limits>
#include <memory>

#include <unicode/ucasemap.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

namespace textcasing
{
namespace
{
struct CaseMapCloser
{
    void operator()(UCaseMap* m) const { ucasemap_close(m); }
};

// Invalid UTF-8 replaced by U+FFFD, so the case mapper sees only whole characters.
std::string SanitizedUtf8(std::string_view utf8)
{
    // ICU takes lengths as int32_t, so the size is checked before the casts below.
    if (utf8.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 4))
        return std::string(utf8);
    std::u16string wide;
    int32_t needed = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(nullptr, 0, &needed, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    // U_FAILURE counts a buffer overflow as a failure, yet it is the normal outcome of measuring
    // without a buffer, so it is let through.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::string(utf8);
    wide.assign(static_cast<size_t>(needed), u'\0');
    // ICU functions do nothing when handed a failed status, so the overflow must be cleared before
    // the second call.
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(wide.data()), needed, &needed, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return std::string(utf8);
    // Repair can lengthen the text: the bytes a, 0xFF, b become three UTF-16 units, then five
    // bytes, as U+FFFD takes three.
    std::string out;
    status = U_ZERO_ERROR;
    u_strToUTF8(nullptr, 0, &needed, reinterpret_cast<const UChar*>(wide.data()), static_cast<int32_t>(wide.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::string(utf8);
    out.assign(static_cast<size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), needed, &needed, reinterpret_cast<const UChar*>(wide.data()), static_cast<int32_t>(wide.size()), &status);
    return U_SUCCESS(status) ? out : std::string(utf8);
}

std::string MapCase(std::string_view utf8, Culture culture, std::string_view name, bool upper)
{
    if (utf8.empty())
        return {};
    std::string locale;
    switch (culture)
    {
    case Culture::Current: locale = uloc_getDefault(); break;
    case Culture::Invariant: locale = ""; break;
    case Culture::Named: locale = std::string(name); break;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, CaseMapCloser> map(ucasemap_open(locale.c_str(), 0, &status));
    if (U_FAILURE(status) || !map)
        return std::string(utf8);
    const std::string source = SanitizedUtf8(utf8);
    const auto convert = upper ? &ucasemap_utf8ToUpper : &ucasemap_utf8ToLower;
    int32_t needed = 0;
    status = U_ZERO_ERROR;
    // Case mapping can change the byte length too: under "tr" the one-byte i becomes the two-byte
    // U+0130.
    needed = convert(map.get(), nullptr, 0, source.data(), static_cast<int32_t>(source.size()), &status);
    if ((status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) || needed < 0)
        return source;
    std::string out(static_cast<size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    convert(map.get(), out.data(), needed, source.data(), static_cast<int32_t>(source.size()), &status);
    return U_SUCCESS(status) ? out : source;
}
} // namespace

std::string ToUpper(std::string_view utf8, Culture culture, std::string_view name) { return MapCase(utf8, culture, name, true); }
std::string ToLower(std::string_view utf8, Culture culture, std::string_view name) { return MapCase(utf8, culture, name, false); }
} // namespace textcasing
