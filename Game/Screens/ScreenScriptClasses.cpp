/*
 * Builds the script image's entries for the shared screens: for a C++ type it gives a namespace, a
 * script name, usually a base, and the fields and methods that go with that name. One function
 * does the work in a single straight pass over the builder it receives. Some widget groups are
 * added by their own Register functions, called in the middle of that pass; the other entries are
 * written out here as call chains. Where a base type has its own entry here, that entry comes
 * before those of the types deriving from it.
 */
#include "Game/Screens/ScreenScriptClasses.h"

#include "Game/Screens/Widgets/RewardCellCarousel.h"
#include "Game/Screens/Widgets/AnimatorStateWidgets.h"
#include "Game/Screens/Widgets/CameraBackdrop.h"
#include "Game/Screens/Widgets/CameraFovAnimator.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "Game/Screens/Widgets/BadgeWidgets.h"
#include "Game/Screens/Widgets/FollowerWidgets.h"
#include "Game/Screens/Widgets/MarkerWidgets.h"
#include "Game/Screens/Widgets/TintWidgets.h"
#include "Game/Screens/Widgets/FormWidgets.h"
#include "Game/Screens/Widgets/MaskedBar.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Screens/Widgets/ItemSaleConfirmContent.h"
#include "Game/Screens/Widgets/StateButton.h"
#include "Game/Screens/Widgets/PanelTweens.h"
#include "Game/Screens/Widgets/ScalePunch.h"
#include "Game/Screens/Widgets/CharacterSlotCell.h"
#include "Game/Screens/Widgets/ScrollTextContent.h"
#include "Game/Screens/Widgets/SkillPairCell.h"
#include "Game/Screens/Widgets/UiSandboxBootstrap.h"
#include "Game/Screens/Widgets/AnimatorSpeedFitter.h"
#include "Game/Screens/Widgets/AspectScaler.h"
#include "Game/Screens/Widgets/GraphicPulse.h"
#include "Game/Screens/Widgets/LabelCells.h"
#include "Game/Screens/Widgets/AnimatorStateTag.h"
#include "Game/Screens/Widgets/ButtonClickSound.h"
#include "Game/Screens/Widgets/ScreenValueTypes.h"
#include "Game/Screens/Widgets/TrackedScrollRect.h"
#include "Game/Screens/Widgets/WeightedPicker.h"
#include "Game/Screens/Widgets/LanguageFonts.h"
#include "Game/Screens/Widgets/LocalizedLabel.h"
#include "Game/Screens/Widgets/MaterialFader.h"
#include "Game/Screens/Widgets/UnscaledSpinner.h"
#include "Game/Screens/Widgets/GraphicFlash.h"
#include "Game/Samples/WidgetSample.h"
#include "Game/Screens/PlayerStatusBar.h"
#include "Game/Screens/Windows/ContentPanelHost.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Screens/Windows/ContentWindows.h"
#include "Game/Screens/Windows/KeyedChoiceDialog.h"
#include "Game/Screens/Windows/MessageContents.h"
#include "Game/Screens/Windows/NameTooltipContent.h"
#include "Game/Screens/Windows/SkillPairListContent.h"
#include "Game/Screens/Windows/ScrollListMenu.h"
#include "Game/Screens/Widgets/FrameCounter.h"
#include "Game/Screens/Widgets/PageMenus.h"
#include "Game/Screens/Windows/SmallWindows.h"
#include "Game/Screens/Windows/StackedContentWindow.h"
#include "Game/Screens/Windows/TabbedContentMenu.h"
#include "Game/Screens/Windows/TabbedMenu.h"
#include "ScriptApi/System.h"

namespace Game
{
// Adds to the caller's builder and returns nothing. A member is given twice, as a string and as a
// pointer to member. The compiler checks that the pointer names a real member but cannot check
// that the string agrees with it, so renaming a C++ member leaves the script name unchanged until
// the string is edited too. As the pointers are taken in a free function, the members must be
// accessible from outside their class.
void RegisterScreenScriptClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    // The form used throughout: Class opens the entry with namespace and script name, Base names
    // the parent type, and the Field and Method calls chain onto the result. The entry is one
    // statement, so an added member goes before its closing semicolon.
    img.Class<CanvasFader>("Game", "CanvasFader").Base<MonoBehaviour>().Field("Group", &CanvasFader::Group).Method("Awake", &CanvasFader::Awake);
    // The four currencies are separate fields, Currency0 to Currency3, rather than one list, so a
    // fifth would need both a new member and a line of its own here. The frame message registered
    // is LateUpdate, not Update.
    img.Class<UiSandboxBootstrap>("Game", "UiSandboxBootstrap")
        .Base<MonoBehaviour>()
        .Field("MenuId", &UiSandboxBootstrap::MenuId)
        .Field("Option", &UiSandboxBootstrap::Option)
        .Field("UiRootPrefab", &UiSandboxBootstrap::UiRootPrefab)
        .Field("PlayerLevel", &UiSandboxBootstrap::PlayerLevel)
        .Field("Currency0", &UiSandboxBootstrap::Currency0)
        .Field("Currency1", &UiSandboxBootstrap::Currency1)
        .Field("Currency2", &UiSandboxBootstrap::Currency2)
        .Field("Currency3", &UiSandboxBootstrap::Currency3)
        .Method("Awake", &UiSandboxBootstrap::Awake)
        .Method("Start", &UiSandboxBootstrap::Start)
        .Method("LateUpdate", &UiSandboxBootstrap::LateUpdate);
    // Eight helpers in a row fill the same builder, so their entries land in the same image as the
    // chains around them. The member lists of these groups live in the helpers: a new field for
    // one of their types is added there, and repeating the type in this function would ask the
    // builder for the same class a second time.
    RegisterLanguageFontClasses(img);
    RegisterButtonClickSoundClasses(img);
    RegisterWeightedPickerClasses(img);
    RegisterScreenValueTypeClasses(img);
    RegisterAnimatorStateTagClass(img);
    RegisterAnimatorSpeedFitterClass(img);
    RegisterTrackedScrollRectClass(img);
    RegisterRewardCellCarouselClass(img);
    // OnEnable and OnDisable are registered together and have to stay a pair; dropping one of the
    // two strings would leave the label with only half of it. There is no Awake in this entry.
    img.Class<LocalizedLabel>("Game", "LocalizedLabel")
        .Base<MonoBehaviour>()
        .Field("Label", &LocalizedLabel::Label)
        .Field("Key", &LocalizedLabel::Key)
        .Method("OnEnable", &LocalizedLabel::OnEnable)
        .Method("OnDisable", &LocalizedLabel::OnDisable);
    // The pair here is Awake and OnDisable, with no OnEnable. Work that has to happen at each
    // enabling has no entry of its own on this class.
    img.Class<MaterialFader>("Game", "MaterialFader").Base<MonoBehaviour>().Field("Curtain", &MaterialFader::Curtain).Method("Awake", &MaterialFader::Awake).Method("OnDisable", &MaterialFader::OnDisable);
    // The tint is split into the separate fields Red, Green and Blue, with PeakAlpha beside them,
    // so setting it by name takes one assignment per channel instead of a single colour value.
    img.Class<GraphicFlash>("Game", "GraphicFlash")
        .Base<MonoBehaviour>()
        .Field("Red", &GraphicFlash::Red)
        .Field("Green", &GraphicFlash::Green)
        .Field("Blue", &GraphicFlash::Blue)
        .Field("PeakAlpha", &GraphicFlash::PeakAlpha)
        .Method("Awake", &GraphicFlash::Awake)
        .Method("OnDisable", &GraphicFlash::OnDisable);
    // Three more helpers, working as the earlier group does: what they register is listed in their
    // own code, and they write to the same builder.
    RegisterGraphicPulseClass(img);
    RegisterAspectScalerClass(img);
    RegisterLabelCellClasses(img);
    // Speed is the one field registered, so any other state the spinner keeps cannot be reached
    // through this entry.
    img.Class<UnscaledSpinner>("Game", "UnscaledSpinner")
        .Base<MonoBehaviour>()
        .Field("Speed", &UnscaledSpinner::Speed)
        .Method("Start", &UnscaledSpinner::Start)
        .Method("Update", &UnscaledSpinner::Update);
    // Looks empty but is needed: AnimatedBarWidget and LabelStateWidget below both name it as
    // their base, so it has to keep an entry of its own, ahead of theirs.
    img.Class<ShowHideWidget>("Game", "ShowHideWidget").Base<MonoBehaviour>();
    // ShowHideWidget registers no fields, so Label is listed here and again on LabelStateWidget
    // instead of arriving through the shared base.
    img.Class<AnimatedBarWidget>("Game", "AnimatedBarWidget")
        .Base<ShowHideWidget>()
        .Field("Label", &AnimatedBarWidget::Label)
        .Field("Bar", &AnimatedBarWidget::Bar)
        .Field("Effect", &AnimatedBarWidget::Effect);
    // Speed and Target are also the field names on ScrollTargetFollower further down. Field names
    // belong to the class entry they are chained to, so the two classes can use the same strings.
    img.Class<SmoothFollower>("Game", "SmoothFollower")
        .Base<MonoBehaviour>()
        .Field("Speed", &SmoothFollower::Speed)
        .Field("Target", &SmoothFollower::Target)
        .Method("Awake", &SmoothFollower::Awake)
        .Method("Update", &SmoothFollower::Update);
    img.Class<SpinBob>("Game", "SpinBob")
        .Base<MonoBehaviour>()
        .Field("SpinSpeed", &SpinBob::SpinSpeed)
        .Field("BobCurve", &SpinBob::BobCurve)
        .Method("Awake", &SpinBob::Awake)
        .Method("Update", &SpinBob::Update);
    // Close in name to RectCache below but a different type: this one registers a field beside its
    // Awake, while RectCache registers Awake alone. The string "Component" is an ordinary field
    // name here.
    img.Class<RectTransformCache>("Game", "RectTransformCache")
        .Base<MonoBehaviour>()
        .Field("Component", &RectTransformCache::Component)
        .Method("Awake", &RectTransformCache::Awake);
    // Methods only. With no field registered, this entry offers nothing to be set by name on an
    // instance.
    img.Class<UnscaledParticlePlayer>("Game", "UnscaledParticlePlayer")
        .Base<MonoBehaviour>()
        .Method("Start", &UnscaledParticlePlayer::Start)
        .Method("Update", &UnscaledParticlePlayer::Update);
    // The two states are held as two objects, OffObject and OnObject, and not as one object with a
    // flag, so both need to be assigned.
    img.Class<LabelStateWidget>("Game", "LabelStateWidget")
        .Base<ShowHideWidget>()
        .Field("Label", &LabelStateWidget::Label)
        .Field("OffObject", &LabelStateWidget::OffObject)
        .Field("OnObject", &LabelStateWidget::OnObject);
    // Fields but no methods: this entry gives the engine no message to call, so the widget's own
    // functions are left to C++ callers.
    img.Class<ItemListWidget>("Game", "ItemListWidget").Base<MonoBehaviour>().Field("Label", &ItemListWidget::Label).Field("Extra", &ItemListWidget::Extra);
    img.Class<PositionRecordingView>("Game", "PositionRecordingView")
        .Base<MonoBehaviour>()
        .Field("Particles", &PositionRecordingView::Particles)
        .Field("Value", &PositionRecordingView::Value)
        .Method("Start", &PositionRecordingView::Start);
    // Registered for its identity alone, with a name and a base but no members. MarkerComponentA,
    // MarkerComponentB and FlyingIconTarget below are the same kind of entry. Deleting one because
    // it looks idle would take its class name out of the image.
    img.Class<MarkerBehaviour>("Game", "MarkerBehaviour").Base<MonoBehaviour>();
    // A MonoBehaviour that keeps its button in a field, in contrast to TintButton below, which is
    // itself derived from the engine's Button. Code that looks for a Button will therefore not
    // find one by casting a BadgeButton.
    img.Class<BadgeButton>("Game", "BadgeButton")
        .Base<MonoBehaviour>()
        .Field("Button", &BadgeButton::Button)
        .Field("Badge", &BadgeButton::Badge)
        .Field("CountLabel", &BadgeButton::CountLabel)
        .Field("LockOverlay", &BadgeButton::LockOverlay)
        .Method("Awake", &BadgeButton::Awake);
    // OnClick is registered by name beside the lifetime messages Awake and OnDestroy.
    // FormSubmitButton below has the same Awake and OnDestroy pair but registers no click method.
    img.Class<OverlayMenuButton>("Game", "OverlayMenuButton")
        .Base<MonoBehaviour>()
        .Field("Button", &OverlayMenuButton::Button)
        .Method("Awake", &OverlayMenuButton::Awake)
        .Method("OnDestroy", &OverlayMenuButton::OnDestroy)
        .Method("OnClick", &OverlayMenuButton::OnClick);
    // The entry point is Start, where BadgeButton and OverlayMenuButton use Awake. If the work is
    // ever moved from one message to the other, the string and the pointer here have to change
    // together.
    img.Class<NamedOverlaySource>("Game", "NamedOverlaySource")
        .Base<MonoBehaviour>()
        .Field("Button", &NamedOverlaySource::Button)
        .Field("DisplayName", &NamedOverlaySource::DisplayName)
        .Method("Start", &NamedOverlaySource::Start);
    img.Class<LayoutSpacingClamp>("Game", "LayoutSpacingClamp").Base<MonoBehaviour>().Method("Awake", &LayoutSpacingClamp::Awake);
    img.Class<MarkerComponentA>("Game", "MarkerComponentA").Base<MonoBehaviour>();
    img.Class<MarkerComponentB>("Game", "MarkerComponentB").Base<MonoBehaviour>();
    img.Class<RectCache>("Game", "RectCache").Base<MonoBehaviour>().Method("Awake", &RectCache::Awake);
    // TintButton and TintToggle derive from the engine's own UI controls, not from MonoBehaviour,
    // so their entries list only what they add: nothing for the button and Update for the toggle.
    img.Class<TintButton>("Game", "TintButton").Base<OrvanEngine::UI::Button>();
    img.Class<TintToggle>("Game", "TintToggle").Base<OrvanEngine::UI::Toggle>().Method("Update", &TintToggle::Update);
    img.Class<FormSubmitButton>("Game", "FormSubmitButton")
        .Base<MonoBehaviour>()
        .Field("Button", &FormSubmitButton::Button)
        .Method("Awake", &FormSubmitButton::Awake)
        .Method("OnDestroy", &FormSubmitButton::OnDestroy);
    // The base is UIBehaviour, and no method is listed. Whatever messages this class answers do
    // not come from this entry, which adds four fields and nothing else.
    img.Class<MaskedBarSetup>("Game", "MaskedBarSetup")
        .Base<OrvanEngine::UI::UIBehaviour>()
        .Field("Background", &MaskedBarSetup::Background)
        .Field("MaskArea", &MaskedBarSetup::MaskArea)
        .Field("Content", &MaskedBarSetup::Content)
        .Field("Inset", &MaskedBarSetup::Inset);
    // PrefabPath and Placeholder are separate fields: one names what to load, the other refers to
    // what is already there, and Awake is the only method listed.
    img.Class<PrefabPlaceholder>("Game", "PrefabPlaceholder")
        .Base<MonoBehaviour>()
        .Field("PrefabPath", &PrefabPlaceholder::PrefabPath)
        .Field("Placeholder", &PrefabPlaceholder::Placeholder)
        .Method("Awake", &PrefabPlaceholder::Awake);
    img.Class<ScrollTargetFollower>("Game", "ScrollTargetFollower")
        .Base<MonoBehaviour>()
        .Field("Speed", &ScrollTargetFollower::Speed)
        .Field("Target", &ScrollTargetFollower::Target)
        .Method("Awake", &ScrollTargetFollower::Awake)
        .Method("Update", &ScrollTargetFollower::Update);
    img.Class<MoveTargetProvider>("Game", "MoveTargetProvider").Base<MonoBehaviour>().Field("Offset", &MoveTargetProvider::Offset);
    // This class and StateMoveAlongCurve derive from StateMachineBehaviour, so their messages are
    // about entering, updating and leaving a state and not about an object's lifetime. Here enter
    // and exit are registered as a pair, so a change made on entry has a matching place to be
    // undone.
    img.Class<StateLayerSwap>("Game", "StateLayerSwap")
        .Base<OrvanEngine::StateMachineBehaviour>()
        .Field("LayerName", &StateLayerSwap::LayerName)
        .Method("OnStateEnter", &StateLayerSwap::OnStateEnter)
        .Method("OnStateExit", &StateLayerSwap::OnStateExit);
    // Enter and update are registered but no exit, so the class has no message of its own at the
    // moment the state is left. Anything that must be finished there would need OnStateExit added
    // to the type and to this chain.
    img.Class<StateMoveAlongCurve>("Game", "StateMoveAlongCurve")
        .Base<OrvanEngine::StateMachineBehaviour>()
        .Field("Curve", &StateMoveAlongCurve::Curve)
        .Method("OnStateEnter", &StateMoveAlongCurve::OnStateEnter)
        .Method("OnStateUpdate", &StateMoveAlongCurve::OnStateUpdate);
    // Registered just ahead of WidgetSample, which has a field named dasher. It runs in LateUpdate
    // and lists no Update.
    img.Class<WidgetSampleDasher>("Game", "WidgetSampleDasher")
        .Base<MonoBehaviour>()
        .Method("Start", &WidgetSampleDasher::Start)
        .Method("LateUpdate", &WidgetSampleDasher::LateUpdate);
    // The script names of these fields start in lower case, as the C++ members do, unlike the
    // capitalised names of the widgets above. The strings are plain literals, so a lookup has to
    // use this exact spelling: "bar" matches and "Bar" does not.
    img.Class<WidgetSample>("Game", "WidgetSample")
        .Base<MonoBehaviour>()
        .Field("bar", &WidgetSample::bar)
        .Field("follower", &WidgetSample::follower)
        .Field("target", &WidgetSample::target)
        .Field("offering", &WidgetSample::offering)
        .Field("button", &WidgetSample::button)
        .Field("toggle", &WidgetSample::toggle)
        .Field("state", &WidgetSample::state)
        .Field("badge", &WidgetSample::badge)
        .Field("particles", &WidgetSample::particles)
        .Field("targetX", &WidgetSample::targetX)
        .Field("dasher", &WidgetSample::dasher)
        .Field("form", &WidgetSample::form)
        .Field("formFields", &WidgetSample::formFields)
        .Field("received", &WidgetSample::received)
        .Field("list", &WidgetSample::list)
        .Field("listTarget", &WidgetSample::listTarget)
        .Field("stepFrames", &WidgetSample::stepFrames)
        .Field("delaySeconds", &WidgetSample::delaySeconds)
        .Field("tinted", &WidgetSample::tinted)
        .Field("startTint", &WidgetSample::startTint)
        .Field("endTint", &WidgetSample::endTint)
        .Method("Start", &WidgetSample::Start)
        .Method("Update", &WidgetSample::Update)
        .Method("LateUpdate", &WidgetSample::LateUpdate)
        .Method("OnDestroy", &WidgetSample::OnDestroy);
    img.Class<FlyingIconTarget>("Game", "FlyingIconTarget").Base<MonoBehaviour>();
    // Two pairs of lifetime messages are registered: Awake with OnDestroy, and OnEnable with
    // OnDisable. Work begun in one half belongs in the other half of the same pair, since an
    // object may be disabled and enabled again without being destroyed. The currency texts are
    // three separate fields, and the field names are in lower case.
    img.Class<PlayerStatusBar>("Game", "PlayerStatusBar")
        .Base<MonoBehaviour>()
        .Field("canvas", &PlayerStatusBar::canvas)
        .Field("menuOpenObject", &PlayerStatusBar::menuOpenObject)
        .Field("currencyText", &PlayerStatusBar::currencyText)
        .Field("hintText", &PlayerStatusBar::hintText)
        .Field("secondCurrencyText", &PlayerStatusBar::secondCurrencyText)
        .Field("pulseTarget", &PlayerStatusBar::pulseTarget)
        .Field("thirdCurrencyText", &PlayerStatusBar::thirdCurrencyText)
        .Field("levelText", &PlayerStatusBar::levelText)
        .Field("levelFill", &PlayerStatusBar::levelFill)
        .Field("popupButton", &PlayerStatusBar::popupButton)
        .Field("listOnButton", &PlayerStatusBar::listOnButton)
        .Field("listOffButton", &PlayerStatusBar::listOffButton)
        .Field("secondListButton", &PlayerStatusBar::secondListButton)
        .Method("Awake", &PlayerStatusBar::Awake)
        .Method("OnEnable", &PlayerStatusBar::OnEnable)
        .Method("OnDisable", &PlayerStatusBar::OnDisable)
        .Method("OnDestroy", &PlayerStatusBar::OnDestroy)
        .Method("Update", &PlayerStatusBar::Update);
    img.Class<CameraFovAnimator>("Game", "CameraFovAnimator").Base<MonoBehaviour>().Method("Awake", &CameraFovAnimator::Awake);
    // faceAway and updatedByOwner are registered like the camera field, so they are part of this
    // class's named data and renaming them changes what a lookup by name has to ask for.
    img.Class<CameraFacer>("Game", "CameraFacer")
        .Base<MonoBehaviour>()
        .Field("camera", &CameraFacer::camera)
        .Field("faceAway", &CameraFacer::faceAway)
        .Field("updatedByOwner", &CameraFacer::updatedByOwner)
        .Method("Awake", &CameraFacer::Awake)
        .Method("Update", &CameraFacer::Update);
    // Update is listed here before OnEnable, while PlayerStatusBar lists it last. The position of
    // a Method call in the chain therefore says nothing about when the message runs; the name
    // does.
    img.Class<CameraBackdrop>("Game", "CameraBackdrop")
        .Base<MonoBehaviour>()
        .Field("sprite", &CameraBackdrop::sprite)
        .Field("material", &CameraBackdrop::material)
        .Field("distance", &CameraBackdrop::distance)
        .Field("scale", &CameraBackdrop::scale)
        .Field("parallax", &CameraBackdrop::parallax)
        .Method("Awake", &CameraBackdrop::Awake)
        .Method("Start", &CameraBackdrop::Start)
        .Method("Update", &CameraBackdrop::Update)
        .Method("OnEnable", &CameraBackdrop::OnEnable)
        .Method("OnDisable", &CameraBackdrop::OnDisable)
        .Method("OnDestroy", &CameraBackdrop::OnDestroy);
    // PlayOnAwake is a field and Awake is a message, so the similar strings belong to different
    // kinds of member. OnEnable and OnDisable are registered as well, which gives the punch a
    // place to act each time the object is switched on or off.
    img.Class<ScalePunch>("Game", "ScalePunch")
        .Base<MonoBehaviour>()
        .Field("Target", &ScalePunch::Target)
        .Field("Scale", &ScalePunch::Scale)
        .Field("Duration", &ScalePunch::Duration)
        .Field("Pause", &ScalePunch::Pause)
        .Field("Loop", &ScalePunch::Loop)
        .Field("PlayOnAwake", &ScalePunch::PlayOnAwake)
        .Method("Awake", &ScalePunch::Awake)
        .Method("OnEnable", &ScalePunch::OnEnable)
        .Method("OnDisable", &ScalePunch::OnDisable);
    // The timing fields PopDuration, Hold and Fade come with Awake as the only method. No Update
    // is registered, so the steps they time are not driven by a frame message listed in this
    // entry.
    img.Class<PopInFader>("Game", "PopInFader")
        .Base<MonoBehaviour>()
        .Field("PopDuration", &PopInFader::PopDuration)
        .Field("Hold", &PopInFader::Hold)
        .Field("Fade", &PopInFader::Fade)
        .Field("RandomRotation", &PopInFader::RandomRotation)
        .Method("Awake", &PopInFader::Awake);
    img.Class<PanelTweens>("Game", "PanelTweens").Base<MonoBehaviour>().Method("Update", &PanelTweens::Update);
    // The C++ type lives in the nested namespace Ui, but the script namespace given is plain
    // "Game". In the image it is Game.InputController, without the Ui part, so no other class
    // registered under "Game" may take the name InputController.
    img.Class<Ui::InputController>("Game", "InputController")
        .Base<MonoBehaviour>()
        .Method("Awake", &Ui::InputController::Awake)
        .Method("OnEnable", &Ui::InputController::OnEnable)
        .Method("OnDisable", &Ui::InputController::OnDisable)
        .Method("OnDestroy", &Ui::InputController::OnDestroy)
        .Method("Update", &Ui::InputController::Update);
    // Common base of the windows that follow, among them PopupFrame, StackedContentWindow,
    // ScrollListMenu and TabbedMenu. Its fields and its three request methods are registered once,
    // here, and the derived entries list only their additions. Changing a string in this chain
    // therefore changes it for those windows as well.
    img.Class<WindowFrame>("Game", "WindowFrame")
        .Base<CanvasMenuBase>()
        .Field("Id", &WindowFrame::Id)
        .Field("Dim", &WindowFrame::Dim)
        .Field("PanelGroup", &WindowFrame::PanelGroup)
        .Field("ContentRoot", &WindowFrame::ContentRoot)
        .Field("StorageParent", &WindowFrame::StorageParent)
        .Field("CloseControl", &WindowFrame::CloseControl)
        .Field("TitleText", &WindowFrame::TitleText)
        .Method("RequestBack", &WindowFrame::RequestBack)
        .Method("RequestClose", &WindowFrame::RequestClose)
        .Method("RequestCloseWithEvent", &WindowFrame::RequestCloseWithEvent);
    img.Class<PopupFrame>("Game", "PopupFrame").Base<WindowFrame>();
    // CloseObject is an addition to the CloseControl already registered on WindowFrame, not a new
    // name for it, so a window of this type has both fields.
    img.Class<SingleContentWindow>("Game", "SingleContentWindow").Base<WindowFrame>().Field("CloseObject", &SingleContentWindow::CloseObject);
    // Adds no member of its own. Its chain of bases runs from SingleContentWindow through
    // WindowFrame to CanvasMenuBase, so it has CloseObject from the first and Id, Dim and the rest
    // from the second.
    img.Class<InstantContentFrame>("Game", "InstantContentFrame").Base<SingleContentWindow>();
    // Derives straight from WindowFrame and not from SingleContentWindow, so it has PanelFader but
    // no CloseObject.
    img.Class<FadingContentWindow>("Game", "FadingContentWindow").Base<WindowFrame>().Field("PanelFader", &FadingContentWindow::PanelFader);
    // Sits beside WindowFrame under CanvasMenuBase, not below it. That is why Id is registered
    // again here, and why the request methods and the content fields of WindowFrame are not part
    // of this class.
    img.Class<PlainWindow>("Game", "PlainWindow").Base<CanvasMenuBase>().Field("Id", &PlainWindow::Id).Field("Stacks", &PlainWindow::Stacks);
    img.Class<ContentTabButton>("Game", "ContentTabButton")
        .Base<MonoBehaviour>()
        .Field("Background", &ContentTabButton::Background)
        .Field("Label", &ContentTabButton::Label);
    // Back is the method and BackButton the field, two separate strings. Back is registered so
    // that it can be found by name as well as called from C++.
    img.Class<ContentPanelHost>("Game", "ContentPanelHost")
        .Base<MonoBehaviour>()
        .Field("ContainerA", &ContentPanelHost::ContainerA)
        .Field("BackButton", &ContentPanelHost::BackButton)
        .Field("TabBar", &ContentPanelHost::TabBar)
        .Method("Awake", &ContentPanelHost::Awake)
        .Method("Back", &ContentPanelHost::Back);
    // GoBack is this class's own method and stands beside RequestBack, which comes from
    // WindowFrame. Both names are valid on this window, so a caller has to pick the one it means.
    img.Class<StackedContentWindow>("Game", "StackedContentWindow")
        .Base<WindowFrame>()
        .Field("SubtitleText", &StackedContentWindow::SubtitleText)
        .Field("CaptionText", &StackedContentWindow::CaptionText)
        .Field("Host", &StackedContentWindow::Host)
        .Method("GoBack", &StackedContentWindow::GoBack);
    // The C++ type is nested in ScrollListMenu, but its script name is flat and carries the menu's
    // name. Several menus here have a nested type called InputParameters, and the prefix keeps
    // their script names from colliding. The entry has no Base and no members: it makes the type
    // known by name and no more.
    img.Class<ScrollListMenu::InputParameters>("Game", "ScrollListMenuParameters");
    img.Class<ScrollListMenu>("Game", "ScrollListMenu").Base<WindowFrame>();
    // No methods are listed, so the button's look is changed by C++ code that calls it and not by
    // a message registered here.
    img.Class<StateButton>("Game", "StateButton")
        .Base<MonoBehaviour>()
        .Field("Target", &StateButton::Target)
        .Field("Face", &StateButton::Face)
        .Field("Label", &StateButton::Label)
        .Field("PriceText", &StateButton::PriceText)
        .Field("CurrencyIcon", &StateButton::CurrencyIcon);
    img.Class<CharacterSlotCell>("Game", "CharacterSlotCell")
        .Base<MonoBehaviour>()
        .Field("Button", &CharacterSlotCell::Button)
        .Field("OwnedView", &CharacterSlotCell::OwnedView)
        .Field("ProgressSlider", &CharacterSlotCell::ProgressSlider)
        .Field("ExtraGraphic", &CharacterSlotCell::ExtraGraphic)
        .Field("LevelLabel", &CharacterSlotCell::LevelLabel)
        .Field("FrameGraphic", &CharacterSlotCell::FrameGraphic)
        .Field("Portrait", &CharacterSlotCell::Portrait)
        .Method("Awake", &CharacterSlotCell::Awake);
    // Derives from MenuBase, so none of the WindowFrame members, such as TitleText or
    // RequestClose, are registered for it. The other content classes below follow the same split:
    // a window has the frame, a content has only its own fields.
    img.Class<ScrollTextContent>("Game", "ScrollTextContent")
        .Base<MenuBase>()
        .Field("Anchor", &ScrollTextContent::Anchor)
        .Field("TextLabel", &ScrollTextContent::TextLabel);
    // Nested type with a flat script name again, though here the C++ name is Parameters and not
    // InputParameters.
    img.Class<ItemSaleConfirmContent::Parameters>("Game", "ItemSaleConfirmParameters");
    // Two handlers are registered by name, one for the confirm button and one for a tapped row.
    // Both strings have to stay in step with whatever refers to them by name, because the compiler
    // will not notice a mismatch.
    img.Class<ItemSaleConfirmContent>("Game", "ItemSaleConfirmContent")
        .Base<MenuBase>()
        .Field("Pointer", &ItemSaleConfirmContent::Pointer)
        .Field("EffectTarget", &ItemSaleConfirmContent::EffectTarget)
        .Field("QuestionLabel", &ItemSaleConfirmContent::QuestionLabel)
        .Field("ConfirmButton", &ItemSaleConfirmContent::ConfirmButton)
        .Field("ConfirmLabel", &ItemSaleConfirmContent::ConfirmLabel)
        .Field("RowParent", &ItemSaleConfirmContent::RowParent)
        .Method("OnConfirmClicked", &ItemSaleConfirmContent::OnConfirmClicked)
        .Method("OnRowTapped", &ItemSaleConfirmContent::OnRowTapped);
    img.Class<PopupButtonFace>("Game", "PopupButtonFace").Base<MonoBehaviour>().Field("Icon", &PopupButtonFace::Icon).Field("Label", &PopupButtonFace::Label);
    img.Class<ContentPopupMenu::InputParameters>("Game", "ContentPopupMenuParameters");
    // LabelLayout and IconLabelLayout are two separate layout fields next to IconImage and
    // BodyText, so the variants with and without an icon can each have their own.
    img.Class<ContentPopupMenu>("Game", "ContentPopupMenu")
        .Base<WindowFrame>()
        .Field("ActionButton", &ContentPopupMenu::ActionButton)
        .Field("IconImage", &ContentPopupMenu::IconImage)
        .Field("BodyText", &ContentPopupMenu::BodyText)
        .Field("LabelLayout", &ContentPopupMenu::LabelLayout)
        .Field("IconLabelLayout", &ContentPopupMenu::IconLabelLayout)
        .Field("FeatureBadge", &ContentPopupMenu::FeatureBadge)
        .Field("ItemParent", &ContentPopupMenu::ItemParent)
        .Field("StaticLabel", &ContentPopupMenu::StaticLabel);
    img.Class<TabButtonView>("Game", "TabButtonView")
        .Base<MonoBehaviour>()
        .Field("Background", &TabButtonView::Background)
        .Field("Icon", &TabButtonView::Icon)
        .Field("Label", &TabButtonView::Label)
        .Field("Button", &TabButtonView::Button)
        .Field("Badge", &TabButtonView::Badge)
        .Field("Marker", &TabButtonView::Marker);
    img.Class<TabbedContentMenu::InputParameters>("Game", "TabbedContentMenuParameters");
    // The tabs are the four fixed fields TabA to TabD, so this menu cannot gain a tab from data
    // alone. TabbedMenu below instead registers Pages and a TabBar, with SelectTab as its way in.
    img.Class<TabbedContentMenu>("Game", "TabbedContentMenu")
        .Base<WindowFrame>()
        .Field("SubtitleText", &TabbedContentMenu::SubtitleText)
        .Field("CaptionText", &TabbedContentMenu::CaptionText)
        .Field("TabA", &TabbedContentMenu::TabA)
        .Field("TabB", &TabbedContentMenu::TabB)
        .Field("TabC", &TabbedContentMenu::TabC)
        .Field("TabD", &TabbedContentMenu::TabD)
        .Method("OnTabClicked", &TabbedContentMenu::OnTabClicked);
    img.Class<TabbedMenu::InputParameters>("Game", "TabbedMenuParameters");
    img.Class<TabbedMenu>("Game", "TabbedMenu")
        .Base<WindowFrame>()
        .Field("TabBar", &TabbedMenu::TabBar)
        .Field("Pages", &TabbedMenu::Pages)
        .Method("SelectTab", &TabbedMenu::SelectTab)
        .Method("OnCloseClicked", &TabbedMenu::OnCloseClicked);
    img.Class<TitleOnlyContent>("Game", "TitleOnlyContent").Base<MenuBase>();
    // Gets its frame members from WindowFrame and adds only Area.
    img.Class<PointerPopupMenu>("Game", "PointerPopupMenu").Base<WindowFrame>().Field("Area", &PointerPopupMenu::Area);
    // Derives from CanvasMenuBase, as PlainWindow does, but registers no Id, so code that reads Id
    // by name cannot treat the two alike.
    img.Class<FloorInfoMenu>("Game", "FloorInfoMenu")
        .Base<CanvasMenuBase>()
        .Field("FloorLabel", &FloorInfoMenu::FloorLabel)
        .Field("NoteLabel", &FloorInfoMenu::NoteLabel)
        .Method("LogMessage", &FloorInfoMenu::LogMessage);
    // No Base call, so the entry states no parent type, and no members are listed either.
    // LinkParameters below is registered the same way.
    img.Class<NamedRecord>("Game", "NamedRecord");
    img.Class<NameTooltipContent>("Game", "NameTooltipContent")
        .Base<MenuBase>()
        .Field("NameText", &NameTooltipContent::NameText)
        .Field("CloseButton", &NameTooltipContent::CloseButton);
    // Close is registered on this class itself, because MenuBase is the parent here and
    // WindowFrame's RequestClose does not apply.
    img.Class<PlainPageMenu>("Game", "PlainPageMenu").Base<MenuBase>().Field("CloseButton", &PlainPageMenu::CloseButton).Method("Close", &PlainPageMenu::Close);
    img.Class<TitledPageMenu>("Game", "TitledPageMenu").Base<MenuBase>();
    // The base is written with its full name here and in the skill entries below. It is the same
    // MonoBehaviour that the using declaration at the top of this function shortens.
    img.Class<FpsCounter>("Game", "FpsCounter").Base<OrvanEngine::MonoBehaviour>().Field("Label", &FpsCounter::Label).Method("Start", &FpsCounter::Start).Method("Update", &FpsCounter::Update);
    img.Class<LinkParameters>("Game", "LinkParameters");
    img.Class<LinkMenu>("Game", "LinkMenu")
        .Base<MenuBase>()
        .Field("MessageLabel", &LinkMenu::MessageLabel)
        .Field("ButtonLabel", &LinkMenu::ButtonLabel)
        .Field("OpenButton", &LinkMenu::OpenButton)
        .Method("OnOpenClicked", &LinkMenu::OnOpenClicked);
    img.Class<SkillWidget>("Game", "SkillWidget")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("NameText", &SkillWidget::NameText)
        .Field("UsedMarker", &SkillWidget::UsedMarker)
        .Field("Highlight", &SkillWidget::Highlight);
    img.Class<SkillPairCell>("Game", "SkillPairCell")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("First", &SkillPairCell::First)
        .Field("Second", &SkillPairCell::Second)
        .Field("Background", &SkillPairCell::Background);
    // As with LocalizedLabel, enabling and disabling are registered as a pair and should be
    // changed together.
    img.Class<SkillPairListContent>("Game", "SkillPairListContent")
        .Base<MenuBase>()
        .Field("RowParent", &SkillPairListContent::RowParent)
        .Field("Scroll", &SkillPairListContent::Scroll)
        .Method("OnEnable", &SkillPairListContent::OnEnable)
        .Method("OnDisable", &SkillPairListContent::OnDisable);
    img.Class<MessageContent::InputParameters>("Game", "MessageContentParameters");
    img.Class<MessageContent>("Game", "MessageContent")
        .Base<MenuBase>()
        .Field("BodyLabel", &MessageContent::BodyLabel)
        .Field("FooterLabel", &MessageContent::FooterLabel)
        .Method("OnCloseClicked", &MessageContent::OnCloseClicked);
    // OnCloseClicked is registered here and on MessageContent separately: the two are siblings
    // under MenuBase, so neither inherits the other's entry.
    img.Class<PlayerTextContent>("Game", "PlayerTextContent")
        .Base<MenuBase>()
        .Field("Label", &PlayerTextContent::Label)
        .Field("Holder", &PlayerTextContent::Holder)
        .Method("OnCloseClicked", &PlayerTextContent::OnCloseClicked);
    // Must keep its place ahead of ListChoiceMenu, which names it as base and continues its
    // fields: RefA and RefB are registered here, RefC and RefD there, so a ListChoiceMenu has all
    // four along with MessageText.
    img.Class<MessageChoiceMenu>("Game", "MessageChoiceMenu")
        .Base<ChoiceMenuBase>()
        .Field("MessageText", &MessageChoiceMenu::MessageText)
        .Field("RefA", &MessageChoiceMenu::RefA)
        .Field("RefB", &MessageChoiceMenu::RefB);
    img.Class<ListChoiceMenu>("Game", "ListChoiceMenu").Base<MessageChoiceMenu>().Field("RefC", &ListChoiceMenu::RefC).Field("RefD", &ListChoiceMenu::RefD);
    // A sibling of MessageChoiceMenu under ChoiceMenuBase, so it has no MessageText and none of
    // the Ref fields.
    img.Class<CountChoiceMenu>("Game", "CountChoiceMenu")
        .Base<ChoiceMenuBase>()
        .Field("OptionalPart", &CountChoiceMenu::OptionalPart)
        .Field("FirstCountText", &CountChoiceMenu::FirstCountText)
        .Field("SecondCountText", &CountChoiceMenu::SecondCountText)
        .Field("PairA", &CountChoiceMenu::PairA)
        .Field("PairB", &CountChoiceMenu::PairB)
        .Field("ModeText", &CountChoiceMenu::ModeText);
    // The two buttons have their own handlers, OnFirstClicked and OnSecondClicked, so the choice
    // is told by which method runs and not by an argument given in this entry.
    img.Class<KeyedChoiceDialog>("Game", "KeyedChoiceDialog")
        .Base<ChoiceMenuBase>()
        .Field("TitleHolder", &KeyedChoiceDialog::TitleHolder)
        .Field("ElementHolder", &KeyedChoiceDialog::ElementHolder)
        .Field("FirstButton", &KeyedChoiceDialog::FirstButton)
        .Field("SecondButton", &KeyedChoiceDialog::SecondButton)
        .Method("OnFirstClicked", &KeyedChoiceDialog::OnFirstClicked)
        .Method("OnSecondClicked", &KeyedChoiceDialog::OnSecondClicked);
}
} // namespace Game
