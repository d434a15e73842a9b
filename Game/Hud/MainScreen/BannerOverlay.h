#pragma once
// The full-width announcement banner over the play field: a panel that opens
// vertically, a title and a subtitle that fade in, a hold of two time units,
// then the fade out and the collapse. The main screen plays the floor banner on
// it. The banner catches no touches.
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

    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::RectTransform> Panel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleText;
    OrvanEngine::Ref<CanvasFader> TitleFader;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SubtitleText;
    OrvanEngine::Ref<CanvasFader> SubtitleFader;

    // Starts the banner over (a running one stops where it stands); every duration is a multiple of the unit.
    void Play(const std::string& title, const std::string& subtitle, OrvanEngine::Color colour, float delay, float unit);
    bool get_IsPlaying() const { return m_Playing; }
    // A banner from its prefab under the parent, hidden (none without the prefab).
    static OrvanEngine::Ref<BannerOverlay> Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);

private:
    OrvanEngine::Enumerator Routine(std::string title, std::string subtitle, OrvanEngine::Color colour, float delay, float unit, int32_t generation);
    OrvanEngine::Enumerator ScalePanel(float from, float to, float seconds, int32_t generation);
    void SetShown(bool shown);

    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Routine;
    int32_t m_Generation = 0;
    bool m_Playing = false;
};
} // namespace Game
