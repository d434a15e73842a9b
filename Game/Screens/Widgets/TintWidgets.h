#pragma once
// A button and a toggle whose colour transition reaches every graphic below them,
// so an icon and a label change colour together with the background.
#include <string>
#include <vector>

#include "ScriptApi/Color.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/Toggle.h"
#include "UILibrary/Graphics/Graphic.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class TintButton : public OrvanEngine::UI::Button
{
public:
    // Every graphic of the object and its children, looked up once.
    const std::vector<OrvanEngine::Ref<OrvanEngine::UI::Graphic>>& get_ChildGraphics();
    void DoStateTransition(SelectionState state, bool instant) override;
    // The first text among the children, when there is one.
    OrvanEngine::Ref<OrvanEngine::UI::Text> get_Label();
    void SetLabel(const std::string& text);
    const OrvanEngine::Ref<ButtonClickedEvent>& get_OnClick() const { return get_onClick(); }
    void SetVisible(bool visible);
    void DestroySelf();
    void OnDestroy() override;

private:
    std::vector<OrvanEngine::Ref<OrvanEngine::UI::Graphic>> m_ChildGraphics;
    bool m_Looked = false;
};

class TintToggle : public OrvanEngine::UI::Toggle
{
public:
    const std::vector<OrvanEngine::Ref<OrvanEngine::UI::Graphic>>& get_ChildGraphics();
    // The pressed colour while on, the normal one while off, on every graphic below.
    void Refresh(bool instant);
    void OnEnable() override;
    // Recolours on the frame after its state changed by code.
    void Update();
    bool get_LastOn() const { return m_LastOn; }

private:
    std::vector<OrvanEngine::Ref<OrvanEngine::UI::Graphic>> m_ChildGraphics;
    bool m_Looked = false;
    bool m_LastOn = false;
};

// Fades every graphic of the list to the colour, in real time and with its alpha.
void TintGraphics(const std::vector<OrvanEngine::Ref<OrvanEngine::UI::Graphic>>& graphics, OrvanEngine::Color colour, float duration);
} // namespace Game
