#pragma once
// The frame most windows are: a dim over the screen below, a panel that scales
// and fades in and out (the popup transition), a content root the hosted content
// is parented under while shown, a storage parent it goes back to, a close
// control and a title. The close requests reach the content first and otherwise
// close the front window unless the menu manager is busy.
#include <cstdint>
#include <string>

#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Screens/Widgets/PanelTweens.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class MenuManager;

class WindowFrame : public CanvasMenuBase
{
public:
    int32_t Id = 0;
    OrvanEngine::Ref<MenuImageFader> Dim;
    // Its alpha fades the frame; its transform is the panel that scales.
    OrvanEngine::Ref<OrvanEngine::CanvasGroup> PanelGroup;
    OrvanEngine::Ref<OrvanEngine::Transform> ContentRoot;
    OrvanEngine::Ref<OrvanEngine::Transform> StorageParent;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseControl;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleText;

    int32_t MenuId() const override { return Id; }
    bool StacksOnTop() const override { return true; }
    OrvanEngine::Ref<MenuBase> CurrentContent() const override { return m_Content; }
    // The tweens on the panel's object, the dim hidden, the close control bound; then OnFrameAwake.
    void OnAwake() override;
    void SetTitle(const std::string& title, const std::string&, const std::string&) override;
    void SetCloseButtonVisible(bool visible) override;
    bool get_CloseButtonVisible() const;

    // The frame's controls: the back key or button, the close control, a control with its pointer event.
    virtual void RequestBack();
    virtual void RequestClose();
    void RequestCloseWithEvent();
    // The back key: the top window's own back request; a top menu that is no frame closes.
    static void RequestBackOfTop(MenuManager& manager);

    const OrvanEngine::Ref<PanelTweens>& get_Tweens() const { return m_Tweens; }
    OrvanEngine::Ref<OrvanEngine::Transform> get_Panel() const;

protected:
    virtual void OnFrameAwake() {}
    // Back and close-control requests are answered only while the close control shows.
    virtual bool RequestsNeedCloseControl() const { return false; }
    // The hosted content's back answer, then the frame's own.
    virtual bool HandleBackOutsideContent() { return false; }
    static void CloseFrontIfIdle();

    // The directory's object of the option parented under the root, opened with this
    // window as its opener, activated. An id the directory lacks: no content.
    void LoadContent(int32_t option, const OrvanEngine::Ref<OrvanEngine::ScriptObject>& contentParameters,
                     const OrvanEngine::Ref<OrvanEngine::Transform>& root);
    // Scale 0.8 -> 1 (easing 14) on the tweens, dim to 0.85 and alpha 0 -> 1 over
    // 0.125 s; the content's show routine first when asked.
    OrvanEngine::Enumerator StandardShow(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters, bool runContentShow);
    // Scale -> 0.8 (easing 16), dim out, alpha 1 -> 0 over 0.075 s, then scale 0; all
    // in one step when instant. The content is not touched here.
    OrvanEngine::Enumerator StandardCloseFrame(bool instant);
    // Closes the content and returns it, inactive, under the parent (none: the window).
    void ReturnContent(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);

    OrvanEngine::Ref<MenuBase> m_Content;
    OrvanEngine::Ref<PanelTweens> m_Tweens;
};

// A frame with the standard load, show and close routines.
class PopupFrame : public WindowFrame
{
public:
    OrvanEngine::Enumerator PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool instant) override;
};
} // namespace Game
