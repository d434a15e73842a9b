#pragma once
// Content 35: a short explanation in the anchored popup window (20), beside the
// button that asked for it; a tap outside closes it.
#include <cstdint>
#include <string>

#include "Game/Menus/MenuBase.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class InfoPopupContent : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 35;
    static constexpr int32_t kWindowId = 20;

    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        OrvanEngine::Ref<OrvanEngine::Transform> Anchor;
        std::string Text;
    };

    OrvanEngine::Ref<OrvanEngine::UI::Text> BodyText;

    int32_t MenuId() const override { return kMenuId; }
    // None shows no text; a record of another type is the invalid-cast error.
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    // Opens window 20 with the text beside the anchor, unless the manager is busy.
    static bool Open(const OrvanEngine::Ref<OrvanEngine::Transform>& anchor, const std::string& text);
    const std::string& get_Text() const { return m_Text; }

private:
    std::string m_Text;
};
} // namespace Game
