#pragma once
// Choice dialog 80: a dialog whose texts are addressed by key. The caller sets
// the title and the label of each keyed element and listens to the dialog's
// choice events; the first and second buttons raise the first and second. The
// elements are the children of the element holder, each under its own name.
#include <cstdint>
#include <map>
#include <string>

#include "Game/Base/Delegate.h"
#include "Game/Events/ChoiceMenu.h"
#include "Game/Generic/KeyedFlags.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class KeyedChoiceDialog : public ChoiceMenuBase
{
public:
    static constexpr const char* kLogPrefix = "Keyed dialog: ";
    OrvanEngine::Ref<OrvanEngine::GameObject> TitleHolder;
    OrvanEngine::Ref<OrvanEngine::GameObject> ElementHolder;
    OrvanEngine::Ref<OrvanEngine::UI::Button> FirstButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> SecondButton;

    int32_t MenuId() const override { return 80; }
    void OnAwake() override;
    // Every opening of a dialog 80, for the presenter that fills it.
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    static Event<KeyedChoiceDialog*>& Shown();

    // The first text under the key's element; none for a key without one.
    OrvanEngine::Ref<OrvanEngine::UI::Text> GetLabel(const std::string& key) const;
    // A key without a label is logged and changes nothing.
    void SetLabel(const std::string& key, const std::string& text);
    void SetTitle(const std::string& text);
    void SetElementVisible(const std::string& key, bool visible);
    void MarkKey(const std::string& key) { m_Marked.Set(key, true); }
    bool IsMarked(const std::string& key) const;
    std::string GetTitle() const;
    void OnFirstClicked() { RaiseFirstEvent(nullptr); }
    void OnSecondClicked() { RaiseSecondEvent(); }

private:
    void RegisterElements();
    std::map<std::string, OrvanEngine::Ref<OrvanEngine::GameObject>> m_Elements;
    IdentityKeyedFlags<std::string, bool> m_Marked;
    bool m_Registered = false;
};
} // namespace Game
