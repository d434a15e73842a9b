#pragma once
// The windows that show a character in 3-D through the menu manager's preview
// camera: the preview (window 8), a hero turned to the side with a message, and
// the reveal (window 14), one character's picture and name brought in part after
// part over the window in front. The window points the preview
// camera at the manager's character subject and shows its texture; what it
// turned on it turns off again when it closes, so a window below that was
// showing the same preview keeps it.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Heroes/RevealParts.h"
#include "Game/Hud/Hud/PanelSlider.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/RawImage.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class MenuManager;

// Turns its object about the view axis at a fixed speed on real time (the reveal's rays), as
// though from its making on. Stopped (its window closed) it is switched off and does no work; its
// first frame after Resume makes up the time it stood still, so it stands where it would have
// turned to.
class RevealSpinner : public OrvanEngine::MonoBehaviour
{
public:
    float DegreesPerSecond = 45.0f;
    void Awake();
    void Update();
    void Stop();
    void Resume();

private:
    void NoteMaking();
    // The real time its turn has reached.
    float m_TurnedTo = 0.0f;
    bool m_Made = false;
    bool m_MakeUp = false;
};

// What a window turned on to show a character, so that it turns off only that.
struct PreviewShowing
{
    bool CameraWasOn = false;
    bool ViewWasActive = false;
    OrvanEngine::Ref<OrvanEngine::GameObject> View;
    bool Shown = false;

    // The character in the manager's character subject, the camera pointed at it and on,
    // its texture in the picture (the square texture's middle band, so it keeps its shape).
    // False (nothing changed) without a manager, a camera or a character.
    bool Show(MenuManager* manager, Character* character, const OrvanEngine::Ref<OrvanEngine::UI::RawImage>& picture);
    // What Show turned on goes off again.
    void Hide(MenuManager* manager);
};

class CharacterRevealMenu : public CanvasMenuBase
{
public:
    static constexpr int32_t kMenuId = 14;
    static constexpr float kBackdropAlpha = RevealParts::kBackdropAlpha;
    static constexpr const char* kPlaceholder = "-";
    static constexpr const char* kLogPrefix = "Character reveal: ";

    // The character revealed.
    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        CharacterRef Character;
    };

    OrvanEngine::Ref<MenuImageFader> Backdrop;
    // The six parts in the order of the data: the panel, the close control, the two
    // spinning rays, the header and the picture.
    OrvanEngine::Ref<OrvanEngine::Transform> FirstPart;
    OrvanEngine::Ref<OrvanEngine::GameObject> SecondPart;
    OrvanEngine::Ref<OrvanEngine::Transform> ThirdPart;
    OrvanEngine::Ref<OrvanEngine::Transform> FourthPart;
    OrvanEngine::Ref<OrvanEngine::Transform> FifthPart;
    OrvanEngine::Ref<OrvanEngine::UI::RawImage> Picture;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseControl;

    int32_t MenuId() const override { return kMenuId; }
    bool StacksOnTop() const override { return true; }
    void OnAwake() override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool immediate) override;
    // Starts the reveal's steps (the part popper runs them).
    void PlayReveal();
    // Asks the manager to close the front window (the overlay first).
    void Close();

    const CharacterRef& get_Character() const { return m_Character; }
    const std::vector<OrvanEngine::Ref<RevealSpinner>>& get_Spinners() const { return m_Spinners; }
    // Opens the window over the front one for the character (a request the manager may refuse while busy).
    static void Reveal(const CharacterRef& character);

private:
    OrvanEngine::Ref<OrvanEngine::Transform> PictureTransform() const;

    // The rays' spinners, stopped while the window is closed.
    void SetSpinning(bool on);

    RevealParts m_Parts;
    CharacterRef m_Character;
    PreviewShowing m_Showing;
    std::vector<OrvanEngine::Ref<RevealSpinner>> m_Spinners;
    bool m_Bound = false;
};
// Window 8, the character preview: a hero (the active one, or a fresh character of a
// named prototype) turned a little to the side in the preview camera's picture, a
// title, the caller's text and two panels that slide in one after the other.
class CharacterPreviewMenu : public CanvasMenuBase
{
public:
    static constexpr int32_t kMenuId = 8;
    static constexpr const char* kTitleKey = "character.preview.title";
    static constexpr float kBackdropAlpha = 0.85f;
    static constexpr float kBackdropFadeIn = 0.125f;
    static constexpr float kHideDuration = 0.075f;
    static constexpr float kSlideIn = 0.25f;
    static constexpr float kFirstSlideOut = 0.25f, kSecondSlideOut = 0.125f;
    static constexpr float kSecondPanelDelay = 2.0f;
    static constexpr float kSoundDelay = 0.2f;
    static constexpr int32_t kSound = 36;
    static constexpr float kTurn = -20.0f;
    static constexpr const char* kLogPrefix = "Character preview: ";

    // The caller's text (shown as given), the prototype to preview (empty: the active
    // hero) and what to run once the window has closed.
    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        std::string Title;
        std::string PrototypeName;
        std::function<void()> OnClosed;
    };

    OrvanEngine::Ref<MenuImageFader> Backdrop;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    // The first panel comes in from the left, the second from the right (their sliders' directions).
    OrvanEngine::Ref<PanelSlider> FirstPanel;
    OrvanEngine::Ref<PanelSlider> SecondPanel;
    OrvanEngine::Ref<OrvanEngine::UI::RawImage> PreviewImage;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleText;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseControl;

    int32_t MenuId() const override { return kMenuId; }
    bool StacksOnTop() const override { return true; }
    void OnAwake() override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool immediate) override;
    OrvanEngine::Enumerator PlayIntro();
    // Nothing while the manager is busy; else the front window closes.
    void Close();

    const CharacterRef& get_Character() const { return m_Character; }
    bool get_OwnsCharacter() const { return m_FromPool; }


private:
    OrvanEngine::Enumerator SecondPanelRoutine();
    OrvanEngine::Enumerator SoundRoutine();
    void ReleaseCharacter();

    OrvanEngine::Ref<InputParameters> m_Parameters;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_IntroRoutine;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_SecondRoutine;
    CharacterRef m_Character;
    // A fresh character taken from the gameplay pool goes back to it at the close.
    bool m_FromPool = false;
    PreviewShowing m_Showing;
    bool m_Bound = false;
};
} // namespace Game
