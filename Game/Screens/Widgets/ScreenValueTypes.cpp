/*
 * Orders price lines by amount, then text, then a creation number, and evaluates a curve scaled by
 * a factor. The creation numbers come from one counter shared by all threads, while each thread
 * opens its own collator on its first text comparison.
 */
#include "Game/Screens/Widgets/ScreenValueTypes.h"

#include <atomic>
#include <memory>

#include <unicode/ucol.h>

namespace Game
{
namespace
{
uint64_t NextLineHash()
{
    // Relaxed order is enough: the numbers must only differ, not order other memory accesses.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

struct CollatorClose
{
    void operator()(UCollator* c) const { ucol_close(c); }
};

// The root locale's collation, one per thread (a collator is not shared across threads).
UCollator* Collator()
{
    thread_local std::unique_ptr<UCollator, CollatorClose> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open("", &status);
        return std::unique_ptr<UCollator, CollatorClose>(U_SUCCESS(status) ? c : nullptr);
    }();
    return collator.get();
}

int32_t CompareTexts(const std::string& a, const std::string& b)
{
    if (UCollator* c = Collator())
    {
        // ICU calls return at once when the status already holds a failure, so each comparison
        // starts with a fresh one.
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult r = ucol_strcollUTF8(c, a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()), &status);
        if (U_SUCCESS(status))
            return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
    }
    // Plain byte order stands in when the collator did not open or the comparison failed.
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}
} // namespace

PriceLine::PriceLine() : m_Hash(NextLineHash()) {}

void PriceLine::Clear()
{
    // The creation number stays, so a cleared line keeps its place among equals.
    amount = kNoAmount;
    text.reset();
}

int32_t PriceLine::Compare(const PriceLine& a, const PriceLine& b)
{
    // Compared rather than subtracted, which could overflow. kNoAmount is the largest int32_t, so
    // lines without an amount sort last.
    if (a.amount != b.amount)
        return a.amount < b.amount ? -1 : 1;
    if (a.text && b.text && !a.text->empty() && !b.text->empty())
        if (const int32_t c = CompareTexts(*a.text, *b.text))
            return c;
    if (a.m_Hash != b.m_Hash)
        return a.m_Hash < b.m_Hash ? -1 : 1;
    return 0;
}

CurveSettings::CurveSettings() : curve(OrvanEngine::AnimationCurve::Linear(0, 0, 1, 1)) {}

// With t = 0.5 and a factor of 2, a missing curve gives 1.0.
float CurveSettings::Evaluate(float t) const { return (curve ? curve->Evaluate(t) : t) * factor; }

void RegisterScreenValueTypeClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<CurveSettings>("Game", "CurveSettings", OrvanEngine::kScriptClassSerializable)
        .Field("curve", &CurveSettings::curve)
        .Field("factor", &CurveSettings::factor);
}
} // namespace Game
