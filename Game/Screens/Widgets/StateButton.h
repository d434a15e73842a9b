#pragma once
// The game's button of several looks: each state number has its own label, whether
// it takes touches, its face colour, and whether a price (text and currency icon)
// shows. Screens set the state; a label or price is kept per state and shows while
// its state is the current one.
#include <cstdint>
#include <map>
#include <string>

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Sprite.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class StateButton : public OrvanEngine::MonoBehaviour
{
public:
    // The looks of the states the screens use.
    struct Look
    {
        int32_t state;
        bool interactable;
        bool showsPrice;
        float color[4];
    };
    static constexpr Look kLooks[] = {
        {1, true, true, {0.35f, 0.85f, 0.45f, 1.0f}},   // a price that can be paid
        {2, false, true, {0.45f, 0.47f, 0.55f, 1.0f}},  // a price that cannot (greyed)
        {3, true, false, {0.95f, 0.75f, 0.2f, 1.0f}},   // unlock
        {8, true, false, {0.3f, 0.55f, 0.95f, 1.0f}},   // equip
        {10, true, false, {0.35f, 0.85f, 0.45f, 1.0f}}, // highlighted and usable
        {11, false, false, {0.45f, 0.47f, 0.55f, 1.0f}}, // plain
    };
    // A state of no look: plain, not touched.
    static const Look& LookOf(int32_t state);

    // The touch target first: screens add their listeners to it.
    OrvanEngine::Ref<OrvanEngine::UI::Button> Target;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Face;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PriceText;
    OrvanEngine::Ref<OrvanEngine::UI::Image> CurrencyIcon;

    void SetState(int32_t state);
    int32_t get_State() const { return m_State; }
    void SetLabel(int32_t state, const std::string& text);
    void SetPrice(int32_t state, const std::string& price, const OrvanEngine::Ref<OrvanEngine::Sprite>& currency);
    void SetVisible(bool shown);
    // The label the state shows: its own, else the last one set for any state.
    std::string LabelOf(int32_t state) const;

private:
    void Apply();

    int32_t m_State = 0;
    std::map<int32_t, std::string> m_Labels;
    std::string m_LastLabel;
    std::string m_Price;
    OrvanEngine::Ref<OrvanEngine::Sprite> m_Currency;
};
} // namespace Game
