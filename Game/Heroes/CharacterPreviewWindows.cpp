/*
 * Both windows take the same path: OnAwake readies the controls and binds the close button once,
 * OpenRoutine unpacks the caller's parameters, puts the character before the manager's preview
 * camera through PreviewShowing and starts the animation, and CloseRoutine animates out before
 * PreviewShowing::Hide undoes the showing. The reveal hands its steps to RevealParts and spins its
 * rays on real time. The preview runs its own coroutines, whose handles it keeps so that a close
 * can stop them, and may borrow a character from the pool that it must hand back.
 */
#include "Game/Heroes/CharacterPreviewWindows.h"

#include <memory>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterPoolFactory.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Menus/CharacterPreviewCamera.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/PreviewSubject.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace preview_windows_detail
{
// Easing numbers for PanelSlider: panels come in with the first and leave with the second.
constexpr int32_t kBackOut = 14;
constexpr int32_t kBackIn = 16;

OrvanEngine::Ref<OrvanEngine::Transform> TransformOf(const OrvanEngine::Ref<OrvanEngine::GameObject>& go) { return go ? go->get_transform() : nullptr; }

void SetLabel(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

// The name a window shows for a character: its prototype's localised name, upper-cased.
std::string ShownName(const Character* character)
{
    // The display name is only asked for once a prototype is there, so a character without one
    // shows the placeholder as well.
    if (!character || !character->Prototype)
        return CharacterRevealMenu::kPlaceholder;
    return TextUtils::ToUpper(LocalizedText::Get(character->get_DisplayName()));
}
} // namespace preview_windows_detail

// Called from Awake and from Stop, because the window may stop a spinner on an inactive object
// before that spinner's own Awake has run. Whichever comes first sets the clock, and m_Made keeps
// the later call from moving it.
void RevealSpinner::NoteMaking()
{
    // Its first frame turns by the time since the frame it was made in.
    if (!m_Made)
        m_TurnedTo = OrvanEngine::Time::get_unscaledTime();
    m_Made = true;
}

void RevealSpinner::Awake() { NoteMaking(); }

void RevealSpinner::Update()
{
    const float now = OrvanEngine::Time::get_unscaledTime();
    // The first frame after a stop turns by the whole gap, the others by the frame's own time.
    // Last turned at 10 s and resumed at 14 s, a spinner at 45 degrees per second turns 4 * 45 =
    // 180 degrees in one step.
    const float seconds = m_MakeUp ? now - m_TurnedTo : OrvanEngine::Time::get_unscaledDeltaTime();
    m_MakeUp = false;
    m_TurnedTo = now;
    get_transform()->Rotate(0.0f, 0.0f, DegreesPerSecond * seconds);
}

void RevealSpinner::Stop()
{
    // Must come before the switch-off: a spinner that never had a frame needs a starting time to
    // make up from. Stopping twice changes nothing, since m_TurnedTo stays at the last turn.
    NoteMaking();
    m_MakeUp = true;
    set_enabled(false);
}

void RevealSpinner::Resume() { set_enabled(true); }

// ---- the preview a window shows -------------------------------------------------

bool PreviewShowing::Show(MenuManager* manager, Character* character, const OrvanEngine::Ref<OrvanEngine::UI::RawImage>& picture)
{
    // Tests everything the manager must provide up front, so that the camera can be used below
    // without further checks.
    if (!manager || !character || !manager->get_CharacterPreview() || !manager->get_CharacterPreview()->get_Camera())
        return false;
    const OrvanEngine::Ref<CharacterPreviewCamera>& camera = manager->get_CharacterPreview();
    manager->ShowCharacterPreview(character);
    const OrvanEngine::Ref<PreviewSubject>& subject = manager->get_CharacterPreviewSubject();
    if (!subject || !subject->get_CharacterView())
        return false;
    CharacterView& view = *subject->get_CharacterView();
    // Only the first showing of a window remembers what it found.
    if (!Shown)
    {
        // Both states have to be read before the lines below switch things on. A second Show
        // without a Hide between would otherwise record the window's own doing as the earlier
        // state, and Hide would leave it on.
        CameraWasOn = camera->get_Camera()->get_enabled();
        ViewWasActive = view.get_gameObject()->get_activeSelf();
    }
    View = view.get_gameObject();
    Shown = true;
    camera->set_Subject(subject);
    View->SetActive(true);
    view.SetVisible(true);
    camera->get_Camera()->set_enabled(true);
    if (picture)
    {
        picture->set_texture(camera->get_Texture());
        const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = SoftCast<OrvanEngine::RectTransform>(picture->get_transform());
        // Without a RectTransform a 1 by 1 rectangle stands in, which gives aspect 1 and so the
        // whole texture.
        const OrvanEngine::Rect r = rect ? rect->get_rect() : OrvanEngine::Rect(0, 0, 1, 1);
        // A rectangle without a size yet would divide by zero; the picture then keeps the uvRect
        // it had.
        if (r.width > 0 && r.height > 0)
        {
            const float aspect = r.width / r.height;
            // Cuts the texture to the picture's shape around its middle. A picture 400 by 200 has
            // aspect 2 and shows Rect(0, 0.25, 1, 0.5), the middle half of the height; one 200 by
            // 400 has aspect 0.5 and shows Rect(0.25, 0, 0.5, 1).
            picture->set_uvRect(aspect >= 1 ? OrvanEngine::Rect(0, (1 - 1 / aspect) / 2, 1, 1 / aspect) : OrvanEngine::Rect((1 - aspect) / 2, 0, aspect, 1));
        }
        picture->set_enabled(true);
    }
    return true;
}

void PreviewShowing::Hide(MenuManager* manager)
{
    // Makes a second Hide, or a Hide after a failed first Show, do nothing.
    if (!Shown)
        return;
    Shown = false;
    if (manager && manager->get_CharacterPreview() && manager->get_CharacterPreview()->get_Camera() && !CameraWasOn)
        manager->get_CharacterPreview()->get_Camera()->set_enabled(false);
    // The view is held here since Show, so it can be switched off even when the manager is gone.
    if (View && !ViewWasActive)
        View->SetActive(false);
    View = nullptr;
}

// ---- window 14 ------------------------------------------------------------------

OrvanEngine::Ref<OrvanEngine::Transform> CharacterRevealMenu::PictureTransform() const { return Picture ? Picture->get_transform() : nullptr; }

void CharacterRevealMenu::OnAwake()
{
    using namespace preview_windows_detail;
    // Filled once; a second run would otherwise add every part and spinner twice.
    if (m_Parts.empty())
        for (const OrvanEngine::Ref<OrvanEngine::Transform>& part : {FirstPart, TransformOf(SecondPart), ThirdPart, FourthPart, FifthPart, PictureTransform()})
            m_Parts.Add(part, true);
    m_Parts.ScaleAll(0.0f);
    // Made closed: the rays stand still until the window opens.
    if (m_Spinners.empty())
        for (const OrvanEngine::Ref<RevealSpinner>& spinner : GetComponentsInChildren<RevealSpinner>(true))
            m_Spinners.push_back(spinner);
    // Also gives each spinner its starting time, through Stop.
    SetSpinning(false);
    if (!m_Bound && CloseControl)
    {
        // Keeps a repeated OnAwake from adding a second listener, which would ask for two closes
        // on one click.
        m_Bound = true;
        CloseControl->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &CharacterRevealMenu::Close));
    }
}

OrvanEngine::Enumerator CharacterRevealMenu::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    using namespace preview_windows_detail;
    SetSpinning(true);
    m_Character = nullptr;
    if (parameters)
    {
        auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
        // Missing parameters are allowed and open the window empty, but an object of another type
        // is a caller's error and throws.
        if (!boxed)
            ThrowInvalidCast("Specified cast is not valid.");
        m_Character = boxed->Character;
    }
    const std::string name = ShownName(m_Character.get());
    SetLabel(NameText, name);
    // Opened without a character (the menu check does): the placeholder and no picture.
    if (!m_Character || !m_Showing.Show(Ui::ServiceRegistry::get_MenuManager().Get(), m_Character.get(), Picture))
        if (Picture)
            Picture->set_enabled(false);
    // The parts go back to nothing on each opening, after the name and picture are set, so the
    // contents are not seen changing.
    m_Parts.ScaleAll(0.0f);
    Log(std::string(kLogPrefix) + (m_Character ? name : std::string("no character")));
    if (Backdrop)
        Backdrop->FadeTo(0, 0.0f, 0.0f);
    // The routine does not wait for the reveal: it returns at once and the steps play on by
    // themselves.
    PlayReveal();
    co_return;
}

void CharacterRevealMenu::PlayReveal()
{
    using namespace preview_windows_detail;
    using P = RevealParts;
    const OrvanEngine::Vector3 none(0.0f, 0.0f, 0.0f);
    // The picture drops in from five times its size, from the middle (moved while still nothing).
    const OrvanEngine::Ref<OrvanEngine::Transform> picture = PictureTransform();
    // Only x is centred; the height set in the layout stays.
    if (const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = SoftCast<OrvanEngine::RectTransform>(picture))
        rect->set_anchoredPosition(OrvanEngine::Vector2(0.0f, rect->get_anchoredPosition().y));
    // The vector in each row is the scale the part starts from: the picture starts five times too
    // large, the first part with no width and half its height, the other four at nothing.
    m_Parts.StartReveal(*this, Backdrop,
                        {{FirstPart, OrvanEngine::Vector3(0.0f, 0.5f, 1.0f), 0.345f, P::kBounceOut, 0.6f},
                         {FifthPart, none, 0.24f, P::kBackOut, 0.6f},
                         {picture, OrvanEngine::Vector3(5.0f, 5.0f, 5.0f), 0.3f, P::kBounceOut, 0.0f},
                         {ThirdPart, none, 0.525f, P::kBackOut, 0.0f},
                         {FourthPart, none, 0.525f, P::kBackOut, 1.35f},
                         {TransformOf(SecondPart), none, 0.3f, P::kBackOut, 0.0f}},
                        std::string(kLogPrefix) + "revealed");
}

OrvanEngine::Enumerator CharacterRevealMenu::CloseRoutine(bool immediate)
{
    // The parts must be gone before the preview is switched off, or the picture would lose its
    // character while still in view. The spinners stop last for the same reason.
    GAME_RUN_TO_END(m_Parts.Hide(*this, Backdrop, immediate));
    m_Showing.Hide(Ui::ServiceRegistry::get_MenuManager().Get());
    SetSpinning(false);
}

void CharacterRevealMenu::SetSpinning(bool on)
{
    for (const OrvanEngine::Ref<RevealSpinner>& spinner : m_Spinners)
        if (spinner)
        {
            if (on)
                spinner->Resume();
            else
                spinner->Stop();
        }
}

void CharacterRevealMenu::Close()
{
    if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
        manager->CloseMenu(true);
}

void CharacterRevealMenu::Reveal(const CharacterRef& character)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // Without a character there is nothing to reveal, so no request reaches the manager.
    if (!manager || !character)
        return;
    auto parameters = OrvanEngine::New<InputParameters>();
    parameters->Character = character;
    manager->OpenMenu(kMenuId, 0, parameters);
}
// ---- window 8 -------------------------------------------------------------------

void CharacterPreviewMenu::OnAwake()
{
    preview_windows_detail::SetLabel(TitleText, TextUtils::ToUpper(LocalizedText::Get(kTitleKey)));
    if (!m_Bound && CloseControl)
    {
        m_Bound = true;
        CloseControl->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &CharacterPreviewMenu::Close));
    }
}

OrvanEngine::Enumerator CharacterPreviewMenu::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    using namespace preview_windows_detail;
    m_Parameters = nullptr;
    if (parameters)
    {
        // A failed cast leaves the reference empty, which the next test turns into the exception.
        m_Parameters = OrvanEngine::Ref<InputParameters>(dynamic_cast<InputParameters*>(parameters.Get()));
        if (!m_Parameters)
            ThrowInvalidCast("Specified cast is not valid.");
    }
    SetLabel(NameText, m_Parameters ? m_Parameters->Title : std::string());
    // Has to run before m_Character and m_FromPool are set anew; a pooled character still held
    // from an earlier opening would otherwise be lost to the pool.
    ReleaseCharacter();
    const std::string prototype = m_Parameters ? m_Parameters->PrototypeName : std::string();
    if (prototype.empty())
    {
        // The active hero, as the player holds it.
        if (IGameModel* model = ServiceRegistry::get_Game(); model && model->get_Player())
        {
            Player& player = *model->get_Player();
            const Character* hero = player.get_ActiveCharacter();
            // get_ActiveCharacter gives a plain pointer, while the window keeps a CharacterRef, so
            // the matching reference is looked up in the player's list. With no active hero
            // nothing matches and m_Character stays empty.
            for (const CharacterRef& held : player.characters)
                if (held && held.get() == hero)
                    m_Character = held;
        }
    }
    else if (auto* pool = ServiceRegistry::get_CharacterPool())
    {
        m_Character = pool->Get();
        // Records that this character is borrowed; ReleaseCharacter goes by this flag alone to
        // tell it from the player's own hero.
        m_FromPool = true;
        // The name must be set before ResolvePrototype, which works from it. If no prototype comes
        // of it, the window opens without a picture and the character still goes back to the pool
        // at the close.
        m_Character->PrototypeName = prototype;
        m_Character->ResolvePrototype();
    }
    MenuManager* manager = Ui::ServiceRegistry::get_MenuManager().Get();
    const bool shown = m_Character && m_Character->Prototype && m_Showing.Show(manager, m_Character.get(), PreviewImage);
    // A true result from Show means the manager and its subject exist, so neither is tested again
    // here.
    if (shown)
        if (const OrvanEngine::Ref<OrvanEngine::Transform> root = manager->get_CharacterPreviewSubject()->get_ModelRoot())
            root->set_localRotation(OrvanEngine::Quaternion::Euler(0.0f, kTurn, 0.0f));
    if (!shown && PreviewImage)
        PreviewImage->set_enabled(false);
    // A slide of no duration puts both panels outside at once, ready for PlayIntro to bring them
    // in.
    for (const OrvanEngine::Ref<PanelSlider>& panel : {FirstPanel, SecondPanel})
        if (panel)
            panel->SlideOut(0, 0.0f, 0.0f);
    Log(std::string(kLogPrefix) + (shown ? ShownName(m_Character.get()) : std::string("no character")) + ", \"" + (m_Parameters ? m_Parameters->Title : std::string()) + "\"");
    StartCoroutine(SoundRoutine());
    if (Backdrop)
        Backdrop->FadeTo(0, 0.0f, 0.0f);
    // The handle is kept so that CloseRoutine can stop an intro that is still running.
    m_IntroRoutine = StartCoroutine(PlayIntro());
    co_return;
}

OrvanEngine::Enumerator CharacterPreviewMenu::SoundRoutine()
{
    GAME_RUN_TO_END(WaitSeconds::Create(kSoundDelay));
    ScreenSounds::PlayById(kSound);
}

OrvanEngine::Enumerator CharacterPreviewMenu::PlayIntro()
{
    using namespace preview_windows_detail;
    if (Backdrop)
    {
        Backdrop->FadeTo(0, kBackdropFadeIn, kBackdropAlpha);
        // The first panel waits for the backdrop to finish darkening.
        while (Backdrop->get_IsFading())
            co_yield nullptr;
    }
    if (FirstPanel)
        FirstPanel->SlideIn(kBackOut, kSlideIn, 0.0f);
    GAME_RUN_TO_END(WaitSeconds::Create(kSlideIn));
    // The second panel gets a routine of its own, started before the intro's handle is cleared, so
    // a close finds a handle to stop at either stage.
    m_SecondRoutine = StartCoroutine(SecondPanelRoutine());
    m_IntroRoutine = nullptr;
}

OrvanEngine::Enumerator CharacterPreviewMenu::SecondPanelRoutine()
{
    using namespace preview_windows_detail;
    // Counted from the opening, the second panel starts after about 0.125 + 0.25 + 2 = 2.375
    // seconds: the fade, the first slide and this delay.
    GAME_RUN_TO_END(WaitSeconds::Create(kSecondPanelDelay));
    if (SecondPanel)
        SecondPanel->SlideIn(kBackOut, kSlideIn, 0.0f);
    while (SecondPanel && SecondPanel->get_IsAnimating())
        co_yield nullptr;
    m_SecondRoutine = nullptr;
    Log(std::string(kLogPrefix) + "both panels in");
}

OrvanEngine::Enumerator CharacterPreviewMenu::CloseRoutine(bool immediate)
{
    using namespace preview_windows_detail;
    // The intro has to stop first; left running it could slide a panel in while the lines below
    // slide it out.
    for (OrvanEngine::Ref<OrvanEngine::Coroutine>* routine : {&m_IntroRoutine, &m_SecondRoutine})
        if (*routine)
        {
            StopCoroutine(*routine);
            *routine = nullptr;
        }
    if (immediate)
    {
        if (Backdrop)
            Backdrop->FadeTo(0, 0.0f, 0.0f);
    }
    else
    {
        if (Backdrop)
            Backdrop->FadeTo(0, kHideDuration, 0.0f);
        if (FirstPanel)
            FirstPanel->SlideOut(kBackIn, kFirstSlideOut, 0.0f);
        if (SecondPanel)
            SecondPanel->SlideOut(kBackIn, kSecondSlideOut, 0.0f);
        // The first panel's 0.25 seconds is the longest of the three movements, so this wait
        // covers the second panel's 0.125 and normally the backdrop's 0.075 too.
        GAME_RUN_TO_END(WaitSeconds::Create(kFirstSlideOut));
        while (Backdrop && Backdrop->get_IsFading())
            co_yield nullptr;
    }
    // The view is switched off while the window still holds the character; only then may the pool
    // have it back.
    m_Showing.Hide(Ui::ServiceRegistry::get_MenuManager().Get());
    ReleaseCharacter();
    // The local reference keeps the parameters alive while the callback runs, even if it opens
    // this window again and so replaces m_Parameters. It runs last, when the preview and character
    // have been given up, and after an immediate close too.
    const OrvanEngine::Ref<InputParameters> parameters = m_Parameters;
    if (parameters && parameters->OnClosed)
        parameters->OnClosed();
}

void CharacterPreviewMenu::ReleaseCharacter()
{
    // Only a borrowed character goes back. The player's active hero is merely let go of, since
    // handing it to the pool would let it be given out again while the player still has it.
    if (m_FromPool && m_Character)
        if (auto* pool = ServiceRegistry::get_CharacterPool())
            pool->Release(m_Character);
    m_FromPool = false;
    m_Character = nullptr;
}

void CharacterPreviewMenu::Close()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && !manager->get_IsBusy())
        manager->CloseMenu(true);
}
} // namespace Game
