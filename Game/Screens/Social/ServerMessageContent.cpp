/*
 * Fills the message window from the IServerMessage passed as the opening parameters and reports
 * back to it what the player did. OnAwake measures the content's rect and hooks up the buttons,
 * and OnOpened needs those measurements to size the banner. m_Message and m_Acted carry the state
 * from opening through a click to closing: a click sets m_Acted, so OnCloseRoutine dismisses a
 * message only when no action was taken. That routine has to run before OnClosed, which drops the
 * message.
 */
#include "Game/Screens/Social/ServerMessageContent.h"

#include <algorithm>

#include "Game/AppServices/Messages/LinkTracker.h"
#include "Game/AppServices/Promotions/PromotionContent.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/RectTransform.h"

namespace Game
{
namespace
{
// Texts from the server are shown as typed: their markup is never obeyed.
void MessageSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (!label)
        return;
    label->set_supportRichText(false);
    label->set_text(OrvanEngine::String::New(text));
}

void MessageSetActive(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, bool on)
{
    if (object)
        object->SetActive(on);
}
} // namespace

// Scales the picture to the base width, then clamps. With a base width of 1000, an 800 x 400
// picture gives 500, while a 1000 x 100 one gives 100 and is raised to 200. A zero or negative
// side returns the minimum before anything is divided.
float ServerMessageContent::BannerHeight(float baseWidth, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return kMinHeight;
    // The cast comes first so the whole product is in double; height / width by itself would be an
    // integer division and turn 400 / 800 into 0.
    const double h = static_cast<double>(baseWidth) * height / width;
    return static_cast<float>(std::clamp(h, static_cast<double>(kMinHeight), static_cast<double>(kMaxHeight)));
}

void ServerMessageContent::OnAwake()
{
    if (const OrvanEngine::Ref<OrvanEngine::RectTransform>& rect = get_RectTransform())
    {
        // Measured here because OnOpened later resizes this rect: a height read after that could
        // be the one set for an earlier banner.
        m_BaseWidth = rect->get_rect().width;
        m_BaseHeight = rect->get_rect().height;
    }
    if (FirstButton)
        FirstButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ServerMessageContent::OnFirstClicked));
    if (SecondButton)
        SecondButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ServerMessageContent::OnSecondClicked));
}

void ServerMessageContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Nothing may carry over from an earlier showing: a leftover m_Acted would keep the new
    // message from being dismissed on close.
    m_Message = nullptr;
    m_Acted = false;
    // On this path m_Message stays null, so clicks return early and closing reports nothing.
    if (!parameters)
    {
        // Opened by the menus' check or a console line: there is no message to show.
        MessageSetText(TitleLabel, TextUtils::ToUpper(LocalizedText::Get(kDefaultTitleKey)));
        MessageSetActive(SubtitleGroup, false);
        if (BodyLabel)
            BodyLabel->set_enabled(false);
        MessageSetActive(FirstButton ? FirstButton->get_gameObject() : nullptr, false);
        MessageSetActive(SecondButton ? SecondButton->get_gameObject() : nullptr, false);
        if (BannerImage)
            BannerImage->set_enabled(false);
        Log(std::string(kLogPrefix) + "opened without a message");
        return;
    }
    // Null parameters are accepted above, but an object of another type is a caller's error and
    // throws before m_Message is set.
    const OrvanEngine::Ref<App::IServerMessage> message = parameters.As<App::IServerMessage>();
    if (!message)
        ThrowInvalidCast("Message window: the parameters are not a server message");
    m_Message = message;
    const std::string title = message->GetTitle();
    MessageSetText(TitleLabel, TextUtils::ToUpper(title.empty() ? LocalizedText::Get(kDefaultTitleKey) : title));
    const std::string subtitle = message->GetSubtitle();
    MessageSetActive(SubtitleGroup, !subtitle.empty());
    if (!subtitle.empty())
        MessageSetText(SubtitleLabel, TextUtils::ToUpper(subtitle));
    const std::string body = message->GetBody();
    if (BodyLabel)
    {
        BodyLabel->set_enabled(!body.empty());
        if (!body.empty())
            MessageSetText(BodyLabel, body);
    }
    const int32_t count = message->GetActionCount();
    const OrvanEngine::Ref<OrvanEngine::UI::Button> buttons[2] = {FirstButton, SecondButton};
    const OrvanEngine::Ref<OrvanEngine::UI::Text> labels[2] = {FirstLabel, SecondLabel};
    std::string shown;
    for (int32_t j = 0; j < 2; ++j)
    {
        // The label is requested only for an index below the count. A button is shown only if its
        // action exists and has a label, so with one action the second button is hidden and its
        // text emptied; actions past the second get no button.
        const std::string label = j < count ? message->GetActionLabel(j) : std::string();
        MessageSetActive(buttons[j] ? buttons[j]->get_gameObject() : nullptr, j < count && !label.empty());
        MessageSetText(labels[j], TextUtils::ToUpper(label));
        if (j < count && !label.empty())
            shown += (shown.empty() ? "" : ", ") + label;
    }
    const OrvanEngine::Ref<OrvanEngine::Texture> icon = message->GetIcon();
    if (DefaultIcon)
        DefaultIcon->set_enabled(!icon);
    if (IconImage)
    {
        IconImage->set_enabled(bool(icon));
        IconImage->set_texture(icon);
    }
    const OrvanEngine::Ref<OrvanEngine::Texture> banner = message->GetBanner();
    // Without a banner the height measured in OnAwake is applied again, which undoes the size an
    // earlier banner gave the window.
    float height = m_BaseHeight;
    if (BannerImage)
    {
        BannerImage->set_enabled(bool(banner));
        BannerImage->set_texture(banner);
    }
    if (banner)
    {
        height = BannerHeight(m_BaseWidth, banner->get_width(), banner->get_height());
        // The server's picture is shown as the bounds allow; told once for each showing when they changed it.
        const int32_t w = banner->get_width(), h = banner->get_height();
        // The height before clamping, kept to tell whether the bounds changed it: at a base width
        // of 1000, a 500 x 1000 picture has a natural height of 2000 and is drawn 1880 high. A
        // width of 0 yields 0.0, which counts as too low. A 4 x 2 picture comes to 500, within the
        // bounds, but is still logged for its tiny sides.
        const double natural = w > 0 ? static_cast<double>(m_BaseWidth) * h / w : 0.0;
        if (w < kMinBannerSide || h < kMinBannerSide || natural < kMinHeight || natural > kMaxHeight)
            LogWarning(std::string(kLogPrefix) + "the banner of '" + title.substr(0, 64) + "' is " + std::to_string(w) + " x " + std::to_string(h) +
                       "; it is drawn " + std::to_string(static_cast<int32_t>(height)) + " high, as the window's bounds allow");
    }
    if (const OrvanEngine::Ref<OrvanEngine::RectTransform>& rect = get_RectTransform())
        rect->SetSizeWithCurrentAnchors(OrvanEngine::RectTransform::Axis::Vertical, height);
    Log(std::string(kLogPrefix) + "'" + title.substr(0, 64) + "' with " + std::to_string(count) + " actions (" + shown + "), " +
        (banner ? "a banner" : "no banner") + ", height " + std::to_string(static_cast<int32_t>(height)));
    // Reported last, so a message whose set-up threw is not marked as shown.
    message->MarkShown();
}

void ServerMessageContent::OnActionClicked(int32_t index)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!m_Message || (manager && manager->get_IsBusy()))
        return;
    // Set before the link is followed: if that leads to the window closing, OnCloseRoutine must
    // not dismiss the message as well.
    m_Acted = true;
    const std::string link = m_Message->GetActionLink(index);
    // This local reference keeps the message usable for MarkActionTaken even if OnClosed clears
    // m_Message while the link is being followed.
    const OrvanEngine::Ref<App::IServerMessage> message = m_Message;
    Log(std::string(kLogPrefix) + "action " + std::to_string(index + 1) + " taken");
    App::LinkTracker::CountFollowed(*message);
    App::LinkHandler::Follow(link);
    message->MarkActionTaken(index);
}

OrvanEngine::Enumerator ServerMessageContent::OnCloseRoutine()
{
    // Closed without an action: the message was dismissed.
    if (m_Message && !m_Acted)
    {
        // Set before the call, so a second run of the routine cannot dismiss the message twice.
        m_Acted = true;
        m_Message->Dismiss();
    }
    co_return;
}

void ServerMessageContent::OnClosed()
{
    if (m_Message)
        m_Message->ReleaseImages();
    if (BannerImage)
        BannerImage->set_texture(nullptr);
    if (IconImage)
        IconImage->set_texture(nullptr);
    m_Message = nullptr;
}
} // namespace Game
