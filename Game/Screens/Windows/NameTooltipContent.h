#pragma once
// Content 9: one record's name, upper-cased, in the anchored list window (20) next
// to the button that opened it; its close button closes window 20.
#include <cstdint>
#include <string>

#include "Game/Menus/MenuBase.h"
#include "ScriptApi/Object.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
// A record the tooltip can name: only its display name is read.
class NamedRecord : public OrvanEngine::ScriptObject
{
public:
    NamedRecord() = default;
    explicit NamedRecord(std::string name) : DisplayName(std::move(name)) {}
    std::string DisplayName;
};

class NameTooltipContent : public MenuBase
{
public:
    static constexpr int32_t kWindowId = 20;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseButton;

    int32_t MenuId() const override { return 9; }
    void OnAwake() override;
    // None shows an empty name; a record of another type is the invalid-cast error.
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    // Closes window 20 when it is in front; otherwise nothing.
    static void CloseTooltip();
    const OrvanEngine::Ref<NamedRecord>& get_Record() const { return m_Record; }
    void set_Record(OrvanEngine::Ref<NamedRecord> record) { m_Record = std::move(record); }

private:
    OrvanEngine::Ref<NamedRecord> m_Record;
};
} // namespace Game
