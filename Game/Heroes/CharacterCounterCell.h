#pragma once
// One of the active hero's counters on window 23's counters tab: icon, title,
// description, count, and a button that spends one. Kind 0 is only shown;
// kinds 1, 3 and 4 are spent (kind 1 asks the gameplay state service, kind 3
// starts a run of floors, kind 4 is a ticket into the mode); kind 2 has no cell.
// The window sets the count and whether the button is usable every frame; the
// cell's own step down after a spend only bridges the frame until then.
#include <cstdint>

#include "Game/Screens/Widgets/StateButton.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class CharacterCounterCell : public OrvanEngine::MonoBehaviour
{
public:
    // The spend button's two states: usable and highlighted, or plain.
    static constexpr int32_t kStateHighlighted = 10;
    static constexpr int32_t kStatePlain = 11;
    static constexpr int32_t kSpendSound = 39;
    // Per kind 0-4 (the icons are the style's counter icons): the title and
    // description keys and the button label's key (none for kind 2, which has no cell).
    static constexpr const char* kTitleKeys[5] = {"counters.kind0.title", "counters.kind1.title", "", "counters.kind3.title", "counters.kind4.title"};
    static constexpr const char* kDescriptionKeys[5] = {"counters.kind0.description", "counters.kind1.description", "", "counters.kind3.description",
                                                        "counters.kind4.description"};
    static constexpr const char* kLabelKeys[5] = {"counters.label.use", "counters.label.use", "", "counters.label.start", "counters.label.start"};

    OrvanEngine::Ref<StateButton> SpendButton;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Title;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Description;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CountLabel;

    void Awake();
    void Setup(int32_t kind, bool even);
    void SetCount(int32_t count, bool highlighted);
    void OnSpendClicked();
    void OnTicketResult(bool success);

    int32_t get_Kind() const { return m_Kind; }
    void set_Kind(int32_t kind) { m_Kind = kind; }
    int32_t get_Count() const { return m_Count; }
    int32_t get_ButtonState() const { return m_State; }
    // The description's text; window 23 fills kind 3's with the run's length.
    void SetDescription(const std::string& text);

private:
    void StepDown();
    int32_t m_Kind = 0;
    int32_t m_Count = 0;
    int32_t m_State = kStatePlain;
    bool m_Listening = false;
    bool m_Shown = false;
};
} // namespace Game
