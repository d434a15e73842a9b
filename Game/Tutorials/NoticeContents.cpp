/*
 * Fills and closes two small notice menus. OnOpened checks the type of its parameters, stores what
 * to show and asks for a refresh; OnRefresh writes the labels from that stored state, so a later
 * refresh needs no parameters. Both menus close through the same function, which first checks the
 * window that holds them.
 */
#include "Game/Tutorials/NoticeContents.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Windows/ScrollListMenu.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace Game
{
namespace
{
constexpr const char* kNoticeLogPrefix = "Notice content: ";

void ShowText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}
} // namespace

void CloseNoticeWindow()
{
    const OrvanEngine::Ref<MenuManager> manager = Ui::ServiceRegistry::get_MenuManager();
    // The notices live in the list window only; another class there is a broken set-up.
    auto* window = dynamic_cast<ScrollListMenu*>(Deref(manager.Get()).GetMenu(20).Get());
    if (!window)
        ThrowInvalidCast("Notice content: window 20 is no scrolling list window");
    // Close is static and takes no window; the cast above serves only as the check before it.
    ScrollListMenu::Close();
}

void NoticeContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    if (!parameters)
        m_Mode = 0;
    else if (parameters->GetScriptClass() == OrvanEngine::ScriptTypeOf<int32_t>()->GetClass())
        m_Mode = *static_cast<const int32_t*>(OrvanEngine::Unbox(parameters.Get()));
    else
        ThrowInvalidCast("Notice content: the parameters are no mode");
    Refresh();
}

void NoticeContent::OnRefresh()
{
    // Keeps the index inside the two-entry key arrays; mode 2, for example, leaves the labels as
    // they were.
    if (m_Mode != 0 && m_Mode != 1)
        return;
    const std::string title = ToUpperInvariant(LocalizedText::Get(kTitleKeys[m_Mode]));
    ShowText(Title, title);
    ShowText(Detail, LocalizedText::Get(kDetailKeys[m_Mode]));
    Log(std::string(kNoticeLogPrefix) + "content 10 shows mode " + std::to_string(m_Mode) + ": \"" + title + "\"");
}

bool NoticeContent::OnClosePressed()
{
    CloseNoticeWindow();
    return true;
}

void TitleNoticeContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Dropped first, so opening again without parameters shows the default title and not the last
    // source's.
    m_Source = nullptr;
    if (parameters)
    {
        m_Source = parameters.As<InputParameters>();
        if (!m_Source)
            ThrowInvalidCast("Notice content: the parameters are no title source");
    }
    Refresh();
}

void TitleNoticeContent::OnRefresh()
{
    // The default stands in for a missing source only: a source with an empty title shows an empty
    // one. The title is read at each refresh, so a change to the source appears at the next.
    m_Shown = ToUpperInvariant(m_Source ? m_Source->Title : LocalizedText::Get(kDefaultTitleKey));
    ShowText(Title, m_Shown);
    Log(std::string(kNoticeLogPrefix) + "content 8 shows \"" + m_Shown + "\"");
}

bool TitleNoticeContent::OnClosePressed()
{
    CloseNoticeWindow();
    return true;
}

void RegisterNoticeContentClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<NoticeContent>("Game", "NoticeContent").Base<MenuBase>().Field("Title", &NoticeContent::Title).Field("Detail", &NoticeContent::Detail);
    img.Class<TitleNoticeContent>("Game", "TitleNoticeContent").Base<MenuBase>().Field("Title", &TitleNoticeContent::Title);
}
} // namespace Game
