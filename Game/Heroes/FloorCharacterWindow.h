#pragma once
// Window 7: the name of the current floor's own character, in that character's colour.
// The HUD's progress panel opens it with a tap (FloorCharacterOpener); a tap on the
// dim behind the panel closes it, a tap on the name only writes a log line.
#include <cstdint>
#include <string>

#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuDirectory.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class CharacterPrototype;
class FloorState;

class FloorCharacterWindow : public CanvasMenuBase
{
public:
    static constexpr int32_t kMenuId = 7;
    static constexpr float kBackdropAlpha = 0.85f;
    static constexpr float kFadeSeconds = 0.125f;
    static constexpr const char* kLogPrefix = "Floor character: ";
    static constexpr const char* kClickLine = "Floor character: the name was tapped";

    OrvanEngine::Ref<MenuImageFader> Backdrop;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> NameButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseControl;

    int32_t MenuId() const override { return kMenuId; }
    bool StacksOnTop() const override { return true; }
    void OnAwake() override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool immediate) override;
    void LogClick();
    void Close();

    // The registry key of the floor's character: its name, else (an unnamed floor) its boss.
    static std::string CharacterKey(const FloorState& floor);
    // The floor's character; none without a key or a prototype under it.
    static const CharacterPrototype* FindCharacter(const FloorState* floor);
    // The label's text: the character's localised name in the UI colour of its index; empty without one.
    static std::string NameText(const CharacterPrototype* character);
    // Opens the window for the game model's floor; without a character there it only logs why.
    static bool OpenForCurrentFloor();

private:
    bool m_Bound = false;
};

// On the HUD's progress panel: its button's tap opens window 7 for the floor in play.
class FloorCharacterOpener : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    void Awake();
    void Open();

private:
    bool m_Bound = false;
};
} // namespace Game
