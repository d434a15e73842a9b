#pragma once
// Two small notices of the defeat screens, shown in the scrolling list window
// (20): content 10 tells one of two messages by its mode, content 8 a title
// from its source (a default one without). Each closes its window.
#include <cstdint>
#include <string>

#include "Game/Menus/MenuBase.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class NoticeContent : public MenuBase
{
public:
    static constexpr int32_t kId = 10;
    static constexpr const char* kTitleKeys[2] = {"notice.mode0.title", "notice.mode1.title"};
    static constexpr const char* kDetailKeys[2] = {"notice.mode0.detail", "notice.mode1.detail"};

    // Set in the prefab.
    OrvanEngine::Ref<OrvanEngine::UI::Text> Title;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Detail;

    int32_t MenuId() const override { return kId; }
    // The parameters are the boxed mode (0 or 1; other modes show nothing). Without parameters (a
    // console opening) the first mode; anything else is the cast error.
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    bool OnClosePressed() override;
    int32_t get_Mode() const { return m_Mode; }

private:
    int32_t m_Mode = 0;
};

class TitleNoticeContent : public MenuBase
{
public:
    static constexpr int32_t kId = 8;
    static constexpr const char* kDefaultTitleKey = "notice.title.default";

    // The title source: its text is shown upper-cased.
    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        std::string Title;
    };

    OrvanEngine::Ref<OrvanEngine::UI::Text> Title;

    int32_t MenuId() const override { return kId; }
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    bool OnClosePressed() override;
    const std::string& get_ShownTitle() const { return m_Shown; }

private:
    OrvanEngine::Ref<InputParameters> m_Source;
    std::string m_Shown;
};

// The notices' close: their window's, unless the menus are busy.
void CloseNoticeWindow();
void RegisterNoticeContentClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
