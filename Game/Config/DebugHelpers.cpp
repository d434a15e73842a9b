/*
 * Measures elapsed time, draws box wireframes and supplies the numbered text presets of ceremonies
 * and popups. One shared stopwatch backs the logged timings, and each logged line restarts it, so
 * successive calls report consecutive stretches. The preset getters build their list once, on the
 * first call, and afterwards return references into it; preset n sits at index n - 1.
 */
#include "Game/Config/DebugHelpers.h"

#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Transform.h"

namespace Game
{
using OrvanEngine::Vector3;

void Stopwatch::Start()
{
    // A Start while already running is ignored, so the stretch being measured keeps its original
    // beginning.
    if (!m_Running)
    {
        m_Started = Clock::now();
        m_Running = true;
    }
}
void Stopwatch::Stop()
{
    if (m_Running)
    {
        // Stretches add up until a reset: 30 ms, a pause, then 20 ms reads as 50 ms.
        m_Elapsed += Clock::now() - m_Started;
        m_Running = false;
    }
}
void Stopwatch::Reset()
{
    m_Elapsed = {};
    m_Running = false;
}
void Stopwatch::Restart()
{
    Reset();
    Start();
}
double Stopwatch::ElapsedMilliseconds() const
{
    // The stretch still running is counted in without stopping the watch, so the time can be read
    // midway.
    const Clock::duration d = m_Elapsed + (m_Running ? Clock::now() - m_Started : Clock::duration{});
    return std::chrono::duration<double, std::milli>(d).count();
}

Stopwatch& DebugTiming::Watch()
{
    static Stopwatch s_Watch;
    return s_Watch;
}

Stopwatch DebugTiming::StartNew()
{
    Stopwatch w;
    w.Start();
    return w;
}

void DebugTiming::LogElapsed(const std::string& label)
{
    // The cast drops the fraction, so 12.9 ms is logged as 12. If the shared watch was never
    // started, the first call logs 0 ms and the restart below begins the measuring.
    Game::Log("Timing: " + label + ": " + std::to_string(static_cast<int64_t>(Watch().ElapsedMilliseconds())) + " ms");
    Watch().Restart();
}

void DebugTiming::Log(const std::string& message) { Game::Log(message); }

std::array<std::pair<Vector3, Vector3>, 12> DebugTiming::BoundsEdges(const OrvanEngine::Bounds& b)
{
    const Vector3 c = b.center, e = b.extents;
    // The index bits choose the corner: bit 0 takes +x, bit 1 takes -y, bit 2 takes +z. Corner 5
    // (binary 101) is therefore +x, +y, +z. The edge table below depends on this order.
    const Vector3 k[8] = {
        {c.x - e.x, c.y + e.y, c.z - e.z}, {c.x + e.x, c.y + e.y, c.z - e.z}, {c.x - e.x, c.y - e.y, c.z - e.z}, {c.x + e.x, c.y - e.y, c.z - e.z},
        {c.x - e.x, c.y + e.y, c.z + e.z}, {c.x + e.x, c.y + e.y, c.z + e.z}, {c.x - e.x, c.y - e.y, c.z + e.z}, {c.x + e.x, c.y - e.y, c.z + e.z},
    };
    // Four edges of the -z face, four of the +z face, then the four joining them. The two corners
    // of an edge differ in exactly one index bit.
    static const int kEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7}, {7, 6}, {6, 4}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};
    std::array<std::pair<Vector3, Vector3>, 12> edges;
    for (int i = 0; i < 12; ++i)
        edges[static_cast<size_t>(i)] = {k[kEdges[i][0]], k[kEdges[i][1]]};
    return edges;
}

void DebugTiming::DrawBounds(OrvanEngine::Transform* transform, const OrvanEngine::Bounds& bounds, int32_t space, const OrvanEngine::Color& color)
{
    // The pair is taken by value because the end points are overwritten below.
    for (auto [a, b] : BoundsEdges(bounds))
    {
        // Only space 1 uses the transform; with any other value the corners are drawn as given and
        // the pointer is not touched.
        if (space == 1)
        {
            OrvanEngine::Transform& t = Deref(transform);
            a = t.TransformPoint(a);
            b = t.TransformPoint(b);
        }
        OrvanEngine::Debug::DrawLine(a, b, color);
    }
}

namespace
{
std::string CeremonyKey(int32_t n, const char* part)
{
    // Numbers are padded to two digits: 3 with "title" gives "ceremony.03.title", 12 gives
    // "ceremony.12.title".
    const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
    return "ceremony." + number + "." + part;
}

std::vector<CeremonyPreset> MakeCeremonyPresets()
{
    std::vector<CeremonyPreset> p(CeremonyPresets::kCount);
    // Fills a preset whose title and text keys carry its own number; the extra key stays unset.
    auto own = [&](int32_t n, bool flag, const char* button) {
        CeremonyPreset& c = p[static_cast<size_t>(n - 1)];
        c.TitleKey = CeremonyKey(n, "title");
        c.TextKey = CeremonyKey(n, "text");
        c.Flag = flag;
        c.ButtonKey = std::string(button);
    };
    const char* A = CeremonyPresets::kButtonA;
    const char* B = CeremonyPresets::kButtonB;
    // 1 and 2 are empty.
    own(3, false, A);
    own(4, false, B);
    own(5, false, B);
    // These four share title and text and differ only in the extra key, such as
    // "ceremony.06.extra".
    for (int32_t n = 6; n <= 9; ++n)
    {
        CeremonyPreset& c = p[static_cast<size_t>(n - 1)];
        c.TitleKey = "ceremony.chest.title";
        c.TextKey = "ceremony.chest.text";
        c.ExtraKey = CeremonyKey(n, "extra");
        c.Flag = true;
        c.ButtonKey = std::string(A);
    }
    own(10, true, A);
    own(11, true, A);
    own(12, false, A);
    own(13, true, A);
    own(14, true, A);
    own(15, false, A);
    own(16, false, A);
    own(17, false, B);
    for (int32_t n = 18; n <= 23; ++n)
        own(n, true, A);
    for (int32_t n = 24; n <= 25; ++n)
    {
        CeremonyPreset& c = p[static_cast<size_t>(n - 1)];
        c.TitleKey = "ceremony.rank.title";
        c.TextKey = "ceremony.rank.text";
        c.ExtraKey = std::string("ceremony.rank.extra");
        c.Flag = true;
        c.ButtonKey = std::string(A);
    }
    own(26, true, A);
    own(27, true, A);
    return p;
}

std::vector<PopupPreset> MakePopupPresets()
{
    const SpriteRef image(SpriteRef::kMainSheet, "popup_chest");
    // Popup numbers are not padded. make(6, false, true) leaves the title key empty and sets
    // "popup.6.text" and "popup.6.button".
    auto make = [](int32_t n, bool title, bool button) {
        PopupPreset p;
        if (title)
            p.TitleKey = "popup." + std::to_string(n) + ".title";
        p.TextKey = "popup." + std::to_string(n) + ".text";
        if (button)
            p.ButtonKey = "popup." + std::to_string(n) + ".button";
        return p;
    };
    std::vector<PopupPreset> p;
    // The order of the pushes is the numbering, and each back() line alters the preset pushed just
    // before it. Get checks only against kCount, so the list must hold that many entries.
    p.push_back(make(1, true, false));
    p.back().Flag = true;
    p.push_back(make(2, true, true));
    p.push_back(make(3, true, false));
    p.push_back(make(4, true, true));
    p.push_back(make(5, true, true));
    p.back().Image = image;
    p.push_back(make(6, false, true));
    p.back().Image = image;
    for (int32_t n = 7; n <= 9; ++n)
        p.push_back(make(n, true, true));
    return p;
}
} // namespace

const CeremonyPreset& CeremonyPresets::Get(int32_t number)
{
    static const std::vector<CeremonyPreset> s_Presets = MakeCeremonyPresets();
    // The check must precede the index shift: 0 would otherwise become index -1 and wrap to a huge
    // value.
    if (number < 1 || number > kCount)
        ThrowArgumentOutOfRange("A ceremony preset is numbered 1 to 27.");
    return s_Presets[static_cast<size_t>(number - 1)];
}

const PopupPreset& PopupPresets::Get(int32_t number)
{
    static const std::vector<PopupPreset> s_Presets = MakePopupPresets();
    if (number < 1 || number > kCount)
        ThrowArgumentOutOfRange("A popup preset is numbered 1 to 9.");
    return s_Presets[static_cast<size_t>(number - 1)];
}
} // namespace Game
