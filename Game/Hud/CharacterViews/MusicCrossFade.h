#pragma once
// Which music track sounds, and how loud, moved on one frame at a time. The
// wanted track is the requested one while the player's music setting is on,
// else none; a change cross-fades the old track out and the new one in over
// 0.3 s (0.05 s when nothing played), on unscaled time so a paused game still
// fades. A fade runs to its end before the next change starts, so a request
// made during one is taken up right after it. The ambience fades the same way, over
// 0.3 s from silence too.
#include <cstdint>

namespace Game::Hud
{
class MusicCrossFade
{
public:
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kFirstFadeSeconds = 0.05f;

    MusicCrossFade() = default;
    explicit MusicCrossFade(float firstFadeSeconds) : m_FirstFade(firstFadeSeconds) {}

    void Request(int32_t id) { m_Requested = id; }
    // What sounded was stopped elsewhere: none sounds now, and a fade in progress is dropped.
    void Silence()
    {
        m_Current = 0;
        m_Target = 0;
        m_Fading = false;
    }
    int32_t get_Requested() const { return m_Requested; }
    // The track faded in last (0: none).
    int32_t get_Current() const { return m_Current; }
    bool IsFading() const { return m_Fading; }
    // The track going out and the one coming in during a fade (0: none).
    int32_t get_Outgoing() const { return m_Fading ? m_Current : 0; }
    int32_t get_Incoming() const { return m_Fading ? m_Target : 0; }

    // One frame of `seconds` unscaled time; a step that is not finite or is
    // negative counts as 0. True when a fade started or ended this step.
    bool Step(bool musicEnabled, float seconds);
    // The share of its own volume a track plays at now, 0 to 1.
    float VolumeOf(int32_t id) const;

private:
    int32_t m_Requested = 0;
    int32_t m_Current = 0;
    int32_t m_Target = 0;
    bool m_Fading = false;
    float m_Elapsed = 0;
    float m_Duration = 0;
    float m_FirstFade = kFirstFadeSeconds;
};
} // namespace Game::Hud
