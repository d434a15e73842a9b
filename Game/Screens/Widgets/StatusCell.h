#pragma once
// A list cell with a button, a background, a coloured frame and two layouts (an
// icon with a label, or a label alone). Its look comes from one of eleven
// numbered states: whether the button presses, which background and frame
// sprites show, the frame's colour and whether the greyed material is on.
#include <cstdint>
#include <string>

#include "Game/Screens/Widgets/StatusCellSprites.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Sprite.h"
#include "UILibrary/Controls/Selectable.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
struct StatusCellLook
{
    bool Interactable = false;
    const char* Background = nullptr;
    bool BackgroundGreyed = false;
    const char* Frame = nullptr;
    uint8_t FrameColour[3] = {0, 0, 0};
    bool FrameGreyed = false;
};

class StatusCell : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kFirstState = 1, kLastState = 11;
    static constexpr float kIconLabelX = 20.0f, kIconLabelY = -40.0f;

    OrvanEngine::Ref<OrvanEngine::UI::Selectable> Button;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Frame;
    OrvanEngine::Ref<OrvanEngine::UI::Text> IconLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TextLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> IconGroup;
    OrvanEngine::Ref<OrvanEngine::GameObject> TextGroup;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;

    // The look of a state from 1 to 11; none for any other.
    static const StatusCellLook* LookOf(int32_t state);

    void Awake();
    // Stores the state and, for 1 to 11, applies its look; any other value is only stored.
    void SetState(int32_t state);
    void ShowIconLayout(int32_t state, const std::string& label, const OrvanEngine::Ref<OrvanEngine::Sprite>& icon);
    void ShowTextLayout(int32_t state, const std::string& label);
    void SetPartsEnabled(bool enabled);
    int32_t get_State() const { return m_State; }
    // Stores the value without changing the look.
    void set_State(int32_t state) { m_State = state; }
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_RectTransform() const { return m_Rect; }
    void set_RectTransform(OrvanEngine::Ref<OrvanEngine::RectTransform> rect) { m_Rect = std::move(rect); }

private:
    int32_t m_State = 0;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Rect;
};
} // namespace Game
