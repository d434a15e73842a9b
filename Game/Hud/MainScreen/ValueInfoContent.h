#pragma once
// Content 33 in window 27: one number in large figures under the window's title.
// Whoever opens it sets the number first (set_Data); the openers open it at once,
// over whatever is up (Show), or once the menus are free (ShowWhenFree).
#include <cstdint>
#include <string>

#include "Game/Menus/MenuBase.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class ValueInfoContent : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 33;
    static constexpr int32_t kWindowId = 27;
    static constexpr const char* kTitleKey = "valueinfo.title";
    static constexpr const char* kLogPrefix = "Value info: ";

    OrvanEngine::Ref<OrvanEngine::UI::Text> ValueText;
    OrvanEngine::Ref<OrvanEngine::GameObject> ValueObject;

    int32_t MenuId() const override { return kMenuId; }
    double get_Data() const { return m_Data; }
    void set_Data(double value) { m_Data = value; }
    // The number as the content shows it: whole, with group separators; no finite number shows 0.
    static std::string FormatValue(double value);
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override { SetHeader(); }
    void OnClosed() override;
    void SetHeader();
    void OnCloseClicked();
    static void Show();
    static void ShowWhenFree();

private:
    double m_Data = 0;
};
} // namespace Game
