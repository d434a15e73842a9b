/*
 * Builds the script-side description of the menu types: for each one its namespace and name, the
 * base it extends, and the fields and methods that can be reached by name. Everything goes through
 * one builder passed in by the caller, and the code keeps no state of its own. Each entry is a
 * single chain that starts with the class or value type and adds to it link by link. The strings
 * are the script names and the member pointers are the C++ side they lead to.
 */
#include "Game/Menus/MenuScriptClasses.h"

#include "Game/Generic/InspectorAttributes.h"
#include "Game/Menus/CharacterPreviewCamera.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuCommands.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/PreviewSubject.h"
#include "Game/Menus/StubMenus.h"
#include "Game/Screens/ScrollParallax.h"
#include "Game/Screens/SpriteCache.h"
#include "Game/Screens/TutorialTargetMarker.h"
#include "ScriptApi/System.h"
#include "UILibrary/Graphics/Graphic.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/RawImage.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
// The compiler checks the member pointers but not the strings beside them: renaming a C++ member
// breaks the build here, while a mistyped string still compiles and registers under the wrong
// name. Where a base is itself registered here, its entry comes before the classes that extend it:
// MenuBase, then StubContent, then LinksMenu.
void RegisterMenuScriptClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    img.Class<MenuBase>("Game", "MenuBase").Base<MonoBehaviour>().Method("Awake", &MenuBase::Awake).Method("OnDestroy", &MenuBase::OnDestroy);
    // Extends MonoBehaviour directly and not MenuBase, so windows and contents are two separate
    // families: StubWindow belongs to this one, StubContent to the other.
    img.Class<CanvasMenuBase>("Game", "CanvasMenuBase")
        .Base<MonoBehaviour>()
        .Method("Awake", &CanvasMenuBase::Awake)
        .Method("Update", &CanvasMenuBase::Update);
    // Only the engine messages are listed. Awake forwards to Initialize, and the open and close
    // requests, like the manager's fields, are reached from C++ alone as far as this entry goes.
    img.Class<MenuManager>("Game", "MenuManager")
        .Base<MonoBehaviour>()
        .Method("Awake", &MenuManager::Awake)
        .Method("Start", &MenuManager::Start)
        .Method("OnEnable", &MenuManager::OnEnable)
        .Method("OnDisable", &MenuManager::OnDisable);
    img.Class<MenuDirectory>("Game", "MenuDirectory").Base<MonoBehaviour>().Method("Start", &MenuDirectory::Start);
    // The fader sets a graphic's alpha: an image, a raw image or a text.
    img.Class<MenuImageFader>("Game", "MenuImageFader")
        .Base<MonoBehaviour>()
        .Field("Graphic", &MenuImageFader::Graphic, OrvanEngine::kScriptFieldPublic,
               {TripleInspectorAttribute::On<OrvanEngine::UI::Image, OrvanEngine::UI::RawImage, OrvanEngine::UI::Text>()});
    img.Class<PreviewSubject>("Game", "PreviewSubject")
        .Base<MonoBehaviour>()
        .Method("Awake", &PreviewSubject::Awake)
        .Method("OnEnable", &PreviewSubject::OnEnable)
        .Method("OnDisable", &PreviewSubject::OnDisable)
        .Method("LateUpdate", &PreviewSubject::LateUpdate);
    // No fields or methods, just the type and its base.
    img.Class<PreviewDragForwarder>("Game", "PreviewDragForwarder").Base<MonoBehaviour>();
    // A value type, so it has no base; it carries the serializable flag and is registered ahead of
    // the preview camera.
    img.ValueType<PreviewFraming>("Game", "PreviewFraming", OrvanEngine::kScriptClassSerializable)
        .Field("Key", &PreviewFraming::Key)
        .Field("Offset", &PreviewFraming::Offset)
        .Field("FixedRotation", &PreviewFraming::FixedRotation);
    img.Class<CharacterPreviewCamera>("Game", "CharacterPreviewCamera")
        .Base<MonoBehaviour>()
        .Field("DefaultFraming", &CharacterPreviewCamera::DefaultFraming)
        .Field("Framings", &CharacterPreviewCamera::Framings)
        .Method("Awake", &CharacterPreviewCamera::Awake)
        .Method("OnDisable", &CharacterPreviewCamera::OnDisable)
        .Method("OnDestroy", &CharacterPreviewCamera::OnDestroy)
        .Method("LateUpdate", &CharacterPreviewCamera::LateUpdate);
    // Lists no Awake or Update of its own; those stand in the CanvasMenuBase entry. OnClosePressed
    // is not an engine message, but a handler reachable by name.
    img.Class<StubWindow>("Game", "StubWindow")
        .Base<CanvasMenuBase>()
        .Field("Id", &StubWindow::Id)
        .Field("Stacks", &StubWindow::Stacks)
        .Field("Hosts", &StubWindow::Hosts)
        .Field("Dim", &StubWindow::Dim)
        .Field("Panel", &StubWindow::Panel)
        .Field("ContentRoot", &StubWindow::ContentRoot)
        .Field("StorageParent", &StubWindow::StorageParent)
        .Field("CloseButton", &StubWindow::CloseButton)
        .Field("TitleKey", &StubWindow::TitleKey)
        .Field("Header", &StubWindow::Header)
        .Method("OnClosePressed", &StubWindow::OnClosePressed);
    img.Class<StubContent>("Game", "StubContent").Base<MenuBase>().Field("Id", &StubContent::Id).Field("TitleKey", &StubContent::TitleKey).Field("Title", &StubContent::Title);
    // Extends StubContent, whose entry already holds Id, TitleKey and Title, so only the additions
    // appear. Each numbered field and method needs its own line, as nothing here loops over them.
    img.Class<LinksMenu>("Game", "LinksMenu")
        .Base<StubContent>()
        .Field("Link1", &LinksMenu::Link1)
        .Field("Link2", &LinksMenu::Link2)
        .Field("Link3", &LinksMenu::Link3)
        .Field("Link4", &LinksMenu::Link4)
        .Field("Text1", &LinksMenu::Text1)
        .Field("Text2", &LinksMenu::Text2)
        .Field("Text3", &LinksMenu::Text3)
        .Field("Text4", &LinksMenu::Text4)
        .Field("Text5", &LinksMenu::Text5)
        .Field("Text6", &LinksMenu::Text6)
        .Field("Text7", &LinksMenu::Text7)
        .Field("Text8", &LinksMenu::Text8)
        .Field("Text9", &LinksMenu::Text9)
        .Method("OpenLink1", &LinksMenu::OpenLink1)
        .Method("OpenLink2", &LinksMenu::OpenLink2)
        .Method("OpenLink3", &LinksMenu::OpenLink3)
        .Method("OpenLink4", &LinksMenu::OpenLink4)
        .Method("Close", &LinksMenu::Close);
    img.Class<MenuCheckProbe>("Game", "MenuCheckProbe")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &MenuCheckProbe::OnEnable)
        .Method("OnDisable", &MenuCheckProbe::OnDisable);
    img.Class<TutorialTargetMarker>("Game", "TutorialTargetMarker")
        .Base<MonoBehaviour>()
        .Field("Renderers", &TutorialTargetMarker::Renderers)
        .Method("Awake", &TutorialTargetMarker::Awake)
        .Method("Update", &TutorialTargetMarker::Update);
    img.Class<ScrollEventSource>("Game", "ScrollEventSource").Base<MonoBehaviour>().Method("LateUpdate", &ScrollEventSource::LateUpdate);
    // The script name of factor is lower case, unlike the other field names here, and has to be
    // spelled that way when looked up.
    img.Class<ParallaxLayer>("Game", "ParallaxLayer").Base<MonoBehaviour>().Field("factor", &ParallaxLayer::factor).Method("Awake", &ParallaxLayer::Awake);
    img.Class<ScrollParallax>("Game", "ScrollParallax")
        .Base<MonoBehaviour>()
        .Method("Start", &ScrollParallax::Start)
        .Method("OnDestroy", &ScrollParallax::OnDestroy);
    // The one entry based on ScriptableObject: a data asset that is not attached to an object as a
    // component is.
    img.Class<SpriteSheetAsset>("Game", "SpriteSheetAsset").Base<OrvanEngine::ScriptableObject>().Field("Sprites", &SpriteSheetAsset::Sprites);
}
} // namespace Game
