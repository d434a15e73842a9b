#pragma once
// Contents whose pages are made in their prefabs: 72, a page with a close button
// (the shop's info page); 14, a page that gives its window a fixed title; and 49,
// a message with one button opening the address it was opened with.
#include <cstdint>
#include <string>

#include "Game/Menus/MenuBase.h"
#include "ScriptApi/Object.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class PlainPageMenu : public MenuBase
{
public:
    static constexpr int32_t kId = 72;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseButton;

    int32_t MenuId() const override { return kId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    // Unless the menus are busy: the window closes.
    void Close();
};

class TitledPageMenu : public MenuBase
{
public:
    static constexpr int32_t kId = 14;
    // Not localised: the same in every language.
    static constexpr const char* kTitle = "ORVAN";

    int32_t MenuId() const override { return kId; }
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override { SetHeader(); }
    void SetHeader();
};

// The address content 49 opens with.
class LinkParameters : public OrvanEngine::ScriptObject
{
public:
    LinkParameters() = default;
    explicit LinkParameters(std::string address) : Address(std::move(address)) {}
    std::string Address;
};

class LinkMenu : public MenuBase
{
public:
    static constexpr int32_t kId = 49;
    static constexpr const char* kMessageKey = "link.message";
    static constexpr const char* kButtonKey = "link.open";
    OrvanEngine::Ref<OrvanEngine::UI::Text> MessageLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ButtonLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> OpenButton;

    int32_t MenuId() const override { return kId; }
    void OnAwake() override;
    // Parameters of another type are the invalid-cast error; none leaves no address.
    // The window's close control goes off while the link is shown.
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    // The back request does nothing while the link is shown.
    bool OnBackPressed() override { return true; }
    // Opens the address (web addresses only); the content stays open.
    void OnOpenClicked();
    const std::string& get_Url() const { return m_Url; }
    void set_Url(std::string url) { m_Url = std::move(url); }

private:
    std::string m_Url;
};
} // namespace Game
