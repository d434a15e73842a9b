/*
 * Hashes record fields and combines the hashes in field order, and builds a record's text and name
 * lookup from the virtual field accessors alone, so one body serves records of any field types.
 */
#include "Game/Generic/PlaceholderRecords.h"

#include <bit>
#include <cmath>
#include <limits>

namespace Game
{
namespace record_detail
{
int32_t FieldHash(const NullableText& v) { return TextHash(v); }
int32_t FieldHash(double v)
{
    // Both zeros hash alike, and every NaN alike.
    if (v == 0.0)
        return 0;
    if (std::isnan(v))
        v = std::numeric_limits<double>::quiet_NaN();
    // Folds the high half onto the low: 1.0 has the bits 0x3FF0000000000000 and hashes to
    // 0x3FF00000.
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
}
int32_t CombineHashes(const int32_t* hashes, int count)
{
    // Unsigned, so that the multiplication and the left shifts wrap; in signed arithmetic an
    // overflowing product would be undefined.
    uint32_t h = 0x811C9DC5u;
    for (int i = 0; i < count; ++i)
        h = (h ^ static_cast<uint32_t>(hashes[i])) * 16777619u;
    // Arithmetic right shifts: on the signed value.
    auto sar = [](uint32_t x, int s) { return static_cast<uint32_t>(static_cast<int32_t>(x) >> s); };
    h = h + (h << 13);
    h = h ^ sar(h, 7);
    h = h + (h << 3);
    h = h ^ sar(h, 17);
    h = h + (h << 5);
    return static_cast<int32_t>(h);
}
} // namespace record_detail

std::string PlaceholderRecord::ToString() const
{
    std::string out = "{ ";
    for (int32_t i = 0; i < FieldCount(); ++i)
    {
        if (i)
            out += ", ";
        out += FieldName(i);
        out += " = ";
        out += FieldText(i);
    }
    out += " }";
    return out;
}

// The first field of that name wins; on false, text keeps what it held.
bool PlaceholderRecord::TryGetField(std::string_view name, std::string& text) const
{
    for (int32_t i = 0; i < FieldCount(); ++i)
        if (name == FieldName(i))
        {
            text = FieldText(i);
            return true;
        }
    return false;
}
} // namespace Game
