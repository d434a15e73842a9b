#pragma once
// The full-width announcement banner over the play field: a panel that opens
// vertically, a title and a subtitle that fade in (plain) or slam in from five
// times their size with a thud and a shake each (stamp), a hold of two time units
// from the opening's end, then the fade out and the collapse. The HUD holds one;
// the main screen plays the floor banner on it, result notices their news. The
// banner catches no touches.
#include <cstdint>
#include <string>

#include "Game/Screens/Widgets/CanvasFader.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class BannerOverlay : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Ui/Banner";
    static constexpr const char* kLogPrefix = "Banner: ";
    // The subtitle's place under a title; with no title it takes the title's place.
    static constexpr float kSubtitleDrop = -35.0f;
    static constexpr int32_t kPlain = 0, kStamp = 1;
    static constexpr int32_t kStampSound = 80;
    static constexpr float kStampScale = 5.0f;

    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::RectTransform> Panel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleText;
    OrvanEngine::Ref<CanvasFader> TitleFader;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SubtitleText;
    OrvanEngine::Ref<CanvasFader> SubtitleFader;
    // What slams in during a stamp (the title's and the subtitle's own objects when not set).
    OrvanEngine::Ref<OrvanEngine::RectTransform> FirstStamp;
    OrvanEngine::Ref<OrvanEngine::RectTransform> SecondStamp;

    // Starts the banner over (a running one stops where it stands); every duration is a multiple of the unit.
    void Play(const std::string& title, const std::string& subtitle, int32_t style, OrvanEngine::Color colour = OrvanEngine::Color(1, 1, 1, 1),
              float delay = 0.0f, float unit = 1.0f);
    bool get_IsPlaying() const { return m_Playing; }
    int32_t get_Style() const { return m_Style; }
    // The camera shakes and thuds the last stamp asked for.
    int32_t get_StampShakes() const { return m_Shakes; }
    int32_t get_StampSounds() const { return m_Sounds; }
    // A banner from its prefab under the parent, hidden (none without the prefab).
    static OrvanEngine::Ref<BannerOverlay> Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);

private:
    OrvanEngine::Enumerator Routine(std::string title, std::string subtitle, int32_t style, OrvanEngine::Color colour, float delay, float unit,
                                    int32_t generation);
    OrvanEngine::Enumerator ScalePanel(float from, float to, float seconds, int32_t generation);
    OrvanEngine::Enumerator Stamp(OrvanEngine::Ref<OrvanEngine::RectTransform> part, float seconds, int32_t generation);
    OrvanEngine::Enumerator Wait(float seconds, int32_t generation);
    void SetShown(bool shown);
    void Thud(float delay, float pitch);
    void ShakeCamera(float strength, float decay);

    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Routine;
    int32_t m_Generation = 0;
    bool m_Playing = false;
    int32_t m_Style = 0;
    int32_t m_Shakes = 0, m_Sounds = 0;
    // Real seconds the routine has waited since its opening began.
    float m_Clock = 0.0f;
};
} // namespace Game
