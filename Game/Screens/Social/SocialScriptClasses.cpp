/*
 * Adds two console commands that drive the social screens and the account service by hand, and
 * describes the classes of the social screens to the script image. Each command reads and checks
 * its words in its constructor, which throws on a line it does not know, and keeps them in
 * members; Run later acts on those members. SocialCommand works on shared objects (the log-in kit,
 * the social connection, the game service, the menu manager) and looks them up when it runs, while
 * AccountCommand hands its numbers to the account service. RegisterAll supplies the factories that
 * make a command from the typed words.
 */
#include "Game/Screens/Social/SocialScriptClasses.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/GameCenterService.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Menus/MenuManager.h"
#include "Game/AppServices/Messages/ServerMessages.h"
#include "Game/Config/RankingTables.h"
#include "Game/Shop/RestartRunMenu.h"
#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/AppServices/AccountService.h"
#include "Game/AppServices/Social/SocialManager.h"
#include "Game/Screens/Social/AccountPrompts.h"
#include "Game/Screens/Social/AchievementsMenu.h"
#include "Game/Screens/Social/CompetitionFeedMenu.h"
#include "Game/Screens/Social/FeedTicker.h"
#include "Game/Screens/Social/FriendPicker.h"
#include "Game/Screens/Social/FriendsPreviewContent.h"
#include "Game/Screens/Social/ItemCatalogMenu.h"
#include "Game/Screens/Social/PlayerNameMenu.h"
#include "Game/Screens/Social/RankingList.h"
#include "Game/Screens/Social/RivalRanking.h"
#include "Game/Screens/Social/ServerMessageContent.h"
#include "Game/Screens/Social/SocialConnectContent.h"
#include "Game/Screens/Social/SocialPorts.h"
#include "ScriptApi/MarketingKits.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
// The text ends in "not " because each error appends the words that were refused: "login maybe"
// ends the message with "not login maybe". A new verb or form has to be added here as well as in
// the constructor and in Run.
constexpr const char* kSocialUsage =
    "Social: the words are rankings [T], changed T, login fails|works, connect, achievements [ID], gameservice [signin], friends NAME..., "
    "graph me|friends JSON... and show rival N|rename NAME|message TITLE BODY|info|intro, not ";

// A message made on the console, as the server's would be shown: the texts of two keys, no
// pictures and no actions; what the window reports of it goes to the log only.
class ConsoleMessage final : public App::IServerMessage
{
public:
    // Takes finished texts, not keys: Run looks the two keys up with LocalizedText before it makes
    // the message, so a later change of language does not alter it.
    ConsoleMessage(std::string title, std::string body) : m_Title(std::move(title)), m_Body(std::move(body)) {}
    std::string GetTitle() const override { return m_Title; }
    std::string GetSubtitle() const override { return {}; }
    std::string GetBody() const override { return m_Body; }
    OrvanEngine::Ref<OrvanEngine::Texture> GetIcon() const override { return nullptr; }
    OrvanEngine::Ref<OrvanEngine::Texture> GetBanner() const override { return nullptr; }
    int32_t GetActionCount() const override { return 0; }
    // The action count is 0, so no index is valid and a call is a mistake of the caller; the error
    // names the index that was asked for.
    std::string GetActionLabel(int32_t index) const override { ThrowArgumentOutOfRange("Social: the console's message has no action " + std::to_string(index)); }
    // Goes through GetActionLabel only for its exception, so both getters refuse an index with the
    // same error.
    std::string GetActionLink(int32_t index) const override { return GetActionLabel(index); }
    // Nothing to release, as both picture getters return null.
    void ReleaseImages() override {}
    void MarkShown() override { Log("Social: the console's message is shown"); }
    void MarkActionTaken(int32_t) override {}
    void Dismiss() override { Log("Social: the console's message is dismissed"); }

private:
    std::string m_Title, m_Body;
};

// One object serves one typed line. The constructor decides what is legal and Run relies on it, so
// a check loosened in one must be matched in the other. Only "show intro" spans several frames;
// the other verbs finish without yielding.
class SocialCommand final : public IGameOperation
{
public:
    // The window and the content that "show intro" opens, and the most frames it waits for that
    // window to come to the top before it gives up.
    static constexpr int32_t kIntroWindow = 27, kIntroContent = 80, kIntroFrames = 300;
    // The branches only sort the words into members and touch no service, so a mistyped line fails
    // before anything has changed.
    explicit SocialCommand(const std::vector<std::string>& words) : m_Verb(ConsoleWords::At(words, 0))
    {
        // The tab is optional: "rankings" alone fails this test, matches no other branch and is
        // let through by the last one, which names it for that reason. The tab then keeps its
        // default of 0, the friends' ranking.
        if (m_Verb == "rankings" && words.size() > 1)
            m_Tab = ConsoleWords::Int(words, 1);
        else if (m_Verb == "changed")
            m_Tab = ConsoleWords::Int(words, 1);
        else if (m_Verb == "login")
        {
            m_Outcome = ConsoleWords::At(words, 1);
            if (m_Outcome != "fails" && m_Outcome != "works")
                ThrowArgument(kSocialUsage + m_Verb + " " + m_Outcome);
        }
        else if (m_Verb == "achievements")
            m_Outcome = words.size() > 1 ? ConsoleWords::At(words, 1) : std::string();
        else if (m_Verb == "friends")
            m_Names.assign(words.size() > 1 ? words.begin() + 1 : words.end(), words.end());
        else if (m_Verb == "graph")
        {
            // The answer is the rest of the line, its words joined by one space again.
            m_Outcome = ConsoleWords::At(words, 1);
            // Run tests only for "me" and takes the other case as "friends", so any third word has
            // to be stopped here.
            if (m_Outcome != "me" && m_Outcome != "friends")
                ThrowArgument(kSocialUsage + m_Verb + " " + m_Outcome);
            // The first two words are the verb and the path, so the answer starts at index 2 and
            // the space goes in only from index 3 on. "graph me {"id": 7}" arrives with the answer
            // split in two words and is stored as {"id": 7}. With no further words the answer
            // stays empty and is still passed on.
            for (size_t i = 2; i < words.size(); ++i)
                m_Answer += (i > 2 ? " " : "") + words[i];
        }
        else if (m_Verb == "gameservice")
        {
            // The second word is optional; an empty outcome makes Run log the service's state
            // instead of preparing a sign-in.
            m_Outcome = words.size() > 1 ? ConsoleWords::At(words, 1) : std::string();
            if (!m_Outcome.empty() && m_Outcome != "signin")
                ThrowArgument(kSocialUsage + m_Verb + " " + m_Outcome);
        }
        else if (m_Verb == "show")
        {
            // A screen opened with a subject, as its own opener gives it one.
            m_Outcome = ConsoleWords::At(words, 1);
            // The size test comes first because begin() + 2 on a shorter list would point past its
            // end; the names are then left empty. "show message A B" gives the names A and B.
            m_Names.assign(words.size() > 2 ? words.begin() + 2 : words.end(), words.end());
            // How many words must follow the subject: two for message, none for info and intro,
            // one for the rest. An unknown subject also gets 1 here, which does not matter, as the
            // next test refuses it by name.
            const size_t needed = m_Outcome == "message" ? 2 : m_Outcome == "info" || m_Outcome == "intro" ? 0 : 1;
            // The count must match exactly, so "show rename" and "show info now" are both refused.
            // Run depends on this when it reads the first and second name without looking at the
            // size.
            if ((m_Outcome != "rival" && m_Outcome != "rename" && m_Outcome != "message" && m_Outcome != "info" && m_Outcome != "intro") ||
                m_Names.size() != needed)
                ThrowArgument(kSocialUsage + m_Verb + " " + m_Outcome);
            // Only the rival's word must be a number. It is read a second time from the full list,
            // where index 2 is the same word as the first name.
            if (m_Outcome == "rival")
            {
                m_Tab = ConsoleWords::Int(words, 2);
                // Rivals are counted from 1 on the console. With nine entries 1 to 9 pass, and 0
                // or 10 throw with the typed word in the message; Run subtracts 1 without a
                // further check.
                if (m_Tab < 1 || m_Tab > static_cast<int32_t>(RankingDefaults::RivalEntries().size()))
                    ThrowArgument("Social: the rivals are 1 to " + std::to_string(RankingDefaults::RivalEntries().size()) + ", not " + m_Names[0]);
            }
        }
        else if (m_Verb != "rankings" && m_Verb != "connect")
            ThrowArgument(kSocialUsage + m_Verb);
    }

    // A chain of branches that each end in co_return. The verbs that need no menus come before the
    // look-up of the menu manager, so they also work while there is none; what is left at the end
    // is "rankings".
    OrvanEngine::Enumerator Run() override
    {
        if (m_Verb == "login")
        {
            // The kit's next log-in answer.
            OrvanEngine::SocialKit::Script script = OrvanEngine::SocialKit::Shared().GetScript();
            // The constructor let only "fails" and "works" through, so anything but "works" means
            // a failed log-in here.
            script.login = m_Outcome == "works" ? OrvanEngine::SocialKit::Outcome::Success : OrvanEngine::SocialKit::Outcome::Failed;
            // The script is read, changed and set as a whole. The session is filled from the kit's
            // present state, so that preparing the next log-in does not put back an older
            // logged-in state held in the script.
            script.session = OrvanEngine::SocialKit::Shared().IsLoggedIn();
            OrvanEngine::SocialKit::Shared().SetScript(std::move(script));
            co_return;
        }
        if (m_Verb == "connect")
        {
            // Holds its own share of the connection, so it stays alive through the call even if
            // Current is given another one meanwhile.
            const std::shared_ptr<ISocialConnection> social = ISocialConnection::Current();
            if (!social)
                ThrowInvalidOperation("Social: there is no social connection");
            // The callback is empty, so the command neither waits for the log-in nor reports how
            // it ended.
            social->Connect("console", nullptr);
            co_return;
        }
        if (m_Verb == "friends")
        {
            // SetFriends is not part of ISocialConnection, so the concrete manager is needed. The
            // cast gives null both when there is no connection and when it is of another type, and
            // one error covers the two.
            const auto stand = std::dynamic_pointer_cast<SocialManager>(ISocialConnection::Current());
            if (!stand)
                ThrowInvalidOperation("Social: there is no social manager");
            // The list replaces nothing but what it is given: "friends" without names passes an
            // empty list, which is a legal line.
            stand->SetFriends(m_Names);
            co_return;
        }
        if (m_Verb == "graph")
        {
            const auto stand = std::dynamic_pointer_cast<SocialManager>(ISocialConnection::Current());
            if (!stand)
                ThrowInvalidOperation("Social: there is no social manager");
            // The answer goes in as plain text; neither the constructor nor this step checks that
            // it is JSON.
            stand->SetGraphAnswer(m_Outcome == "me" ? OrvanEngine::SocialKit::kOwnProfilePath : OrvanEngine::SocialKit::kFriendsPath, m_Answer);
            co_return;
        }
        if (m_Verb == "changed")
        {
            // The call is static and needs no open list. The tab is passed on as typed, without a
            // range check here.
            RankingList::RaiseRankingChanged(m_Tab);
            co_return;
        }
        if (m_Verb == "gameservice")
        {
            // The counters and the next account belong to the test service alone. A dynamic_cast
            // of null is null, so a registry without a game service ends in the same error as one
            // with another kind.
            auto* service = dynamic_cast<Core::TestGameCenterService*>(Core::ServiceRegistry::get_GameCenter());
            if (!service)
                ThrowInvalidOperation("Social: the game service is not the test service");
            // Naming the account signs nobody in by itself; it is set for a sign-in that is asked
            // for later. Without "signin" the line only logs, for example "Social: the game
            // service is signed out, 2 sign-ins asked, 1 achievements views".
            if (m_Outcome == "signin")
                service->NextSignInAccount = Core::TestAccounts::kFirstName;
            else
                Log(std::string("Social: the game service is ") + (service->get_IsAuthenticated() ? "signed in" : "signed out") + ", " +
                    std::to_string(service->SignInRequests) + " sign-ins asked, " + std::to_string(service->AchievementsViews) +
                    " achievements views");
            co_return;
        }
        // From here on the verbs open or use menus: show, achievements and, by falling through,
        // rankings.
        const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
        if (!manager)
            ThrowInvalidOperation("Social: there is no menu manager yet");
        if (m_Verb == "show")
        {
            // Tested for show alone; the achievements and the rankings are asked for without it.
            if (manager->get_IsBusy())
                ThrowInvalidOperation("Social: the menus are busy");
            // The typed number counts from 1 and the entries from 0, so "show rival 1" opens entry
            // 0. The constructor has already kept the number within the list.
            if (m_Outcome == "rival")
                RivalNoticeContent::OpenFor(RankingDefaults::RivalEntries()[static_cast<size_t>(m_Tab - 1)]);
            else if (m_Outcome == "rename")
                PlayerNameMenu::AskToRename(m_Names[0], [] { Log("Social: the console's rename question was confirmed"); });
            else if (m_Outcome == "message")
                manager->OpenMenu(ServerMessageContent::kWindowId, ServerMessageContent::kMenuId,
                                  OrvanEngine::New<ConsoleMessage>(LocalizedText::Get(m_Names[0]), LocalizedText::Get(m_Names[1])), false, true, 0.0f);
            else if (m_Outcome == "intro")
            {
                // The mode's introduction, filled by a presenter of its own (the walk-off into the mode
                // opens it with the mode's presenter). The dialog's buttons act through that presenter,
                // so it lives until the window has closed.
                const std::function<std::shared_ptr<IModeMenuPresenter>()>& make = ModePorts::Current().menu80Presenter;
                // Calling an empty std::function throws std::bad_function_call, so the missing
                // factory is reported first, in words that say what is absent.
                if (!make)
                    ThrowInvalidOperation("Social: there is no presenter of the mode's introduction");
                // A local of a coroutine lives in its frame, so this share survives the yields
                // below and holds the presenter until Run goes on past the loops.
                const std::shared_ptr<IModeMenuPresenter> presenter = make();
                manager->OpenMenu(kIntroWindow, kIntroContent);
                // The manager is read again each frame: a restart meanwhile makes a new one.
                bool opened = false;
                // Waits for the window to open, one frame per turn and at most 300. If it does not
                // come up in that time, opened stays false, the next loop is skipped and the
                // presenter is disposed of at once.
                for (int32_t frames = 0; frames < kIntroFrames && !opened; ++frames)
                {
                    const OrvanEngine::Ref<MenuManager> now = Ui::ServiceRegistry::get_MenuManager();
                    // Without a manager there is no window to wait for; leaving the loop still
                    // reaches the disposal below.
                    if (!now)
                        break;
                    // Both parts are needed: the window must be the top one and the menus must
                    // have finished their work. Yielding only when this fails lets the second loop
                    // start in the same frame.
                    opened = !now->get_IsBusy() && now->GetTopMenuId() == kIntroWindow;
                    if (!opened)
                        co_yield nullptr;
                }
                // Waits without a limit, since the player decides when to close the window. It
                // asks whether the window is open, not whether it is on top, so another window
                // opened over it does not end the wait.
                while (opened)
                {
                    const OrvanEngine::Ref<MenuManager> now = Ui::ServiceRegistry::get_MenuManager();
                    if (!now || !now->IsMenuOpen(kIntroWindow))
                        break;
                    co_yield nullptr;
                }
                // The breaks above lead here too, so a closed window, a vanished manager and a
                // wait that ran out all dispose of the presenter. The factory may have returned
                // null, hence the test.
                if (presenter)
                    presenter->Dispose();
            }
            else
            {
                // The restart content's info, as its info button asks for it.
                const OrvanEngine::Ref<CanvasMenuBase> top = manager->GetTopMenu();
                // The constructor leaves only "info" for this branch. The result is null when no
                // menu is open, when the top one has no content and when its content is of another
                // class, and all three end in the same error.
                auto* restart = top ? dynamic_cast<RestartRunMenu*>(top->CurrentContent().Get()) : nullptr;
                if (!restart)
                    ThrowInvalidOperation("Social: the restart content is not on top");
                restart->ShowInfo();
            }
            co_return;
        }
        if (m_Verb == "achievements")
        {
            // Stays null when no ID was typed, so the menu is opened without parameters instead of
            // with an empty ID.
            OrvanEngine::Ref<AchievementsMenu::Parameters> parameters;
            if (!m_Outcome.empty())
            {
                parameters = OrvanEngine::New<AchievementsMenu::Parameters>();
                parameters->Id = m_Outcome;
            }
            manager->OpenMenu(AchievementsMenu::kWindowId, AchievementsMenu::kMenuId, parameters);
            co_return;
        }
        // The one verb left is "rankings". Its parameters are always made, because the tab has a
        // meaning even when it was not typed: 0 is the friends' ranking, 1 everyone's.
        const OrvanEngine::Ref<RankingList::Parameters> parameters = OrvanEngine::New<RankingList::Parameters>();
        parameters->Tab = m_Tab;
        manager->OpenMenu(9, RankingList::kMenuId, parameters);
        co_return;
    }

private:
    // The first word; it decides which of the members below are filled and which branch Run takes.
    std::string m_Verb;
    // The second word, whose meaning follows the verb: the log-in's result, an achievement's ID,
    // the graph's path, "signin" or the subject of show. Empty where that word is optional and was
    // left out.
    std::string m_Outcome;
    // The friends' names for "friends", or what follows the subject for "show".
    std::vector<std::string> m_Names;
    std::string m_Answer;
    // The ranking tab, counted from 0; for "show rival" it holds the rival's number instead,
    // counted from 1.
    int32_t m_Tab = 0;
};

// Used like the social text: the refused verb is appended after "not ".
constexpr const char* kAccountUsage = "Account: the words are ask FLAGS PLAYER, flag VARIANT CODE PLAYER, done and state, not ";

// What the backend would raise about the player's account, and its word that the matter is done.
class AccountCommand final : public IGameOperation
{
public:
    // The numbers are stored in the order typed. "ask 3 42" gives 3, 42 and 0, the last one
    // unused; "flag" fills all three. For "done" and "state" any further words are ignored.
    explicit AccountCommand(const std::vector<std::string>& words) : m_Verb(ConsoleWords::At(words, 0))
    {
        if (m_Verb == "ask")
        {
            m_Values[0] = ConsoleWords::Int(words, 1);
            m_Values[1] = ConsoleWords::Int(words, 2);
        }
        else if (m_Verb == "flag")
        {
            m_Values[0] = ConsoleWords::Int(words, 1);
            m_Values[1] = ConsoleWords::Int(words, 2);
            m_Values[2] = ConsoleWords::Int(words, 3);
        }
        else if (m_Verb != "done" && m_Verb != "state")
            ThrowArgument(kAccountUsage + m_Verb);
    }

    // The last branch needs no test of its own, as the constructor refuses everything but the four
    // verbs; a verb added there without a branch here would end up logging the state.
    OrvanEngine::Enumerator Run() override
    {
        App::AccountService& accounts = App::Accounts();
        if (m_Verb == "ask")
            accounts.AskRecord(m_Values[0], m_Values[1]);
        else if (m_Verb == "flag")
            accounts.FlagState(m_Values[0], m_Values[1], m_Values[2]);
        else if (m_Verb == "done")
            accounts.Complete();
        else
            Log(accounts.Describe());
        // This is what makes the body a coroutine, and so lets it give back an Enumerator without
        // a return statement. It has to stay although there is nothing to wait for.
        co_return;
    }

private:
    std::string m_Verb;
    // The arguments by position: flags and player for "ask", variant, code and player for "flag".
    int32_t m_Values[3] = {0, 0, 0};
};
} // namespace

// Each entry ties a class, field or method to a text name. The compiler checks the member pointers
// but not the texts, so renaming a member in C++ leaves its text as it was, and a new member is
// not in the image until it is listed here. Menus and their contents are based on MenuBase, rows,
// cells and the ticker on MonoBehaviour.
void RegisterSocialScriptClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    img.Class<AvatarImage>("Game", "AvatarImage")
        .Base<MonoBehaviour>()
        .Field("SpriteImage", &AvatarImage::SpriteImage)
        .Field("PictureImage", &AvatarImage::PictureImage);
    img.Class<RankingCell>("Game", "RankingCell")
        .Base<MonoBehaviour>()
        .Field("SizeElement", &RankingCell::SizeElement)
        .Field("Background", &RankingCell::Background)
        .Field("RankLabel", &RankingCell::RankLabel)
        .Field("NameLabel", &RankingCell::NameLabel)
        .Field("ScoreLabel", &RankingCell::ScoreLabel)
        .Field("Highlight", &RankingCell::Highlight)
        .Field("Avatar", &RankingCell::Avatar)
        .Method("Awake", &RankingCell::Awake);
    // A nested class gets a flat name of its own in the image. The Parameters classes are listed
    // without a base, fields or methods; C++ code such as SocialCommand makes them and fills them
    // directly.
    img.Class<RankingList::Parameters>("Game", "RankingListParameters");
    img.Class<RankingList>("Game", "RankingList")
        .Base<MenuBase>()
        .Field("ScrollView", &RankingList::ScrollView)
        .Field("Viewport", &RankingList::Viewport)
        .Field("Content", &RankingList::Content)
        .Field("LoadingLabel", &RankingList::LoadingLabel)
        .Field("RankHeading", &RankingList::RankHeading)
        .Field("NameHeading", &RankingList::NameHeading)
        .Field("ScoreHeading", &RankingList::ScoreHeading)
        .Field("ConnectFooter", &RankingList::ConnectFooter)
        .Field("ConnectButton", &RankingList::ConnectButton)
        .Field("ConnectText", &RankingList::ConnectText)
        .Field("Heading", &RankingList::Heading)
        .Field("Subheading", &RankingList::Subheading)
        .Method("OnEnable", &RankingList::OnEnable)
        .Method("OnDisable", &RankingList::OnDisable)
        .Method("OnConnectClicked", &RankingList::OnConnectClicked);
    img.Class<SocialConnectContent::Parameters>("Game", "SocialConnectParameters");
    img.Class<SocialConnectContent>("Game", "SocialConnectContent")
        .Base<MenuBase>()
        .Field("BodyLabel", &SocialConnectContent::BodyLabel)
        .Field("BusyIndicator", &SocialConnectContent::BusyIndicator)
        .Field("TitleLabel", &SocialConnectContent::TitleLabel)
        .Field("ConfirmButton", &SocialConnectContent::ConfirmButton)
        .Field("CancelButton", &SocialConnectContent::CancelButton)
        .Method("OnConfirmClicked", &SocialConnectContent::OnConfirmClicked)
        .Method("OnCancelClicked", &SocialConnectContent::OnCancelClicked);
    img.Class<StatusCell>("Game", "StatusCell")
        .Base<MonoBehaviour>()
        .Field("Button", &StatusCell::Button)
        .Field("Background", &StatusCell::Background)
        .Field("Frame", &StatusCell::Frame)
        .Field("IconLabel", &StatusCell::IconLabel)
        .Field("TextLabel", &StatusCell::TextLabel)
        .Field("IconGroup", &StatusCell::IconGroup)
        .Field("TextGroup", &StatusCell::TextGroup)
        .Field("Icon", &StatusCell::Icon)
        .Method("Awake", &StatusCell::Awake);
    img.Class<AchievementRow>("Game", "AchievementRow")
        .Base<MonoBehaviour>()
        .Field("Background", &AchievementRow::Background)
        .Field("NameLabel", &AchievementRow::NameLabel)
        .Field("LevelLabel", &AchievementRow::LevelLabel)
        .Field("Cell", &AchievementRow::Cell)
        .Field("ClaimButton", &AchievementRow::ClaimButton)
        .Method("Awake", &AchievementRow::Awake);
    // SocialCommand makes one of these only when an achievement's ID was typed.
    img.Class<AchievementsMenu::Parameters>("Game", "AchievementsParameters");
    img.Class<AchievementsMenu>("Game", "AchievementsMenu")
        .Base<MenuBase>()
        .Field("ScrollView", &AchievementsMenu::ScrollView)
        .Field("Viewport", &AchievementsMenu::Viewport)
        .Field("Content", &AchievementsMenu::Content)
        .Field("TitleLabel", &AchievementsMenu::TitleLabel)
        .Field("Hint", &AchievementsMenu::Hint)
        .Field("PlatformButton", &AchievementsMenu::PlatformButton)
        .Field("PlatformLabel", &AchievementsMenu::PlatformLabel)
        .Method("OnEnable", &AchievementsMenu::OnEnable)
        .Method("OnDisable", &AchievementsMenu::OnDisable)
        .Method("OnPlatformButton", &AchievementsMenu::OnPlatformButton);
    img.Class<FriendRow>("Game", "FriendRow")
        .Base<MonoBehaviour>()
        .Field("Background", &FriendRow::Background)
        .Field("NameLabel", &FriendRow::NameLabel)
        .Field("Avatar", &FriendRow::Avatar)
        .Field("StateView", &FriendRow::StateView);
    img.Class<FriendsPreviewContent>("Game", "FriendsPreviewContent")
        .Base<MenuBase>()
        .Field("FirstCaption", &FriendsPreviewContent::FirstCaption)
        .Field("RowParent", &FriendsPreviewContent::RowParent)
        .Field("RowTemplate", &FriendsPreviewContent::RowTemplate)
        .Field("ConnectPanel", &FriendsPreviewContent::ConnectPanel)
        .Field("SecondCaption", &FriendsPreviewContent::SecondCaption)
        .Field("Heading", &FriendsPreviewContent::Heading)
        .Field("ConnectButton", &FriendsPreviewContent::ConnectButton)
        .Field("CloseButton", &FriendsPreviewContent::CloseButton)
        .Method("OnConnectClicked", &FriendsPreviewContent::OnConnectClicked)
        .Method("OnCloseClicked", &FriendsPreviewContent::OnCloseClicked);
    // The per-frame method listed here is LateUpdate, while the account contents and the ticker's
    // card list Update. Work moved from one to the other needs its entry changed too.
    img.Class<PlayerNameMenu>("Game", "PlayerNameMenu")
        .Base<MenuBase>()
        .Field("NoticeObject", &PlayerNameMenu::NoticeObject)
        .Field("PromptLabel", &PlayerNameMenu::PromptLabel)
        .Field("ConfirmButton", &PlayerNameMenu::ConfirmButton)
        .Field("ConfirmGraphic", &PlayerNameMenu::ConfirmGraphic)
        .Field("TitleLabel", &PlayerNameMenu::TitleLabel)
        .Field("HintLabel", &PlayerNameMenu::HintLabel)
        .Field("NameInput", &PlayerNameMenu::NameInput)
        .Field("NameInputText", &PlayerNameMenu::NameInputText)
        .Field("HeaderLabel", &PlayerNameMenu::HeaderLabel)
        .Field("RenameGroup", &PlayerNameMenu::RenameGroup)
        .Field("RenameLabel", &PlayerNameMenu::RenameLabel)
        .Field("RtlPreview", &PlayerNameMenu::RtlPreview)
        .Field("ConnectGroup", &PlayerNameMenu::ConnectGroup)
        .Field("RewardLabel", &PlayerNameMenu::RewardLabel)
        .Field("ConnectLabel", &PlayerNameMenu::ConnectLabel)
        .Field("RewardGroup", &PlayerNameMenu::RewardGroup)
        .Field("ConnectPrompt", &PlayerNameMenu::ConnectPrompt)
        .Field("ConnectButton", &PlayerNameMenu::ConnectButton)
        .Field("FilterMessage", &PlayerNameMenu::FilterMessage)
        .Method("OnDisable", &PlayerNameMenu::OnDisable)
        .Method("LateUpdate", &PlayerNameMenu::LateUpdate)
        .Method("OnConfirmClicked", &PlayerNameMenu::OnConfirmClicked)
        .Method("OnCloseClicked", &PlayerNameMenu::OnCloseClicked)
        .Method("ShowConnectPrompt", &PlayerNameMenu::ShowConnectPrompt);
    img.Class<CompetitionFeedRow>("Game", "CompetitionFeedRow")
        .Base<MonoBehaviour>()
        .Field("Label", &CompetitionFeedRow::Label)
        .Field("Icon", &CompetitionFeedRow::Icon)
        .Field("Background", &CompetitionFeedRow::Background);
    img.Class<CompetitionFeedMenu>("Game", "CompetitionFeedMenu")
        .Base<MenuBase>()
        .Field("BusyIndicator", &CompetitionFeedMenu::BusyIndicator)
        .Field("Content", &CompetitionFeedMenu::Content)
        .Field("RowTemplate", &CompetitionFeedMenu::RowTemplate)
        .Method("OnEnable", &CompetitionFeedMenu::OnEnable)
        .Method("OnDisable", &CompetitionFeedMenu::OnDisable);
    img.Class<ItemCatalogCell>("Game", "ItemCatalogCell")
        .Base<MonoBehaviour>()
        .Field("Frame", &ItemCatalogCell::Frame)
        .Field("Icon", &ItemCatalogCell::Icon)
        .Field("Label", &ItemCatalogCell::Label)
        .Field("Button", &ItemCatalogCell::Button)
        .Method("Awake", &ItemCatalogCell::Awake);
    img.Class<ItemCatalogRowView>("Game", "ItemCatalogRowView")
        .Base<MonoBehaviour>()
        .Field("TitleLabel", &ItemCatalogRowView::TitleLabel)
        .Field("LockLabel", &ItemCatalogRowView::LockLabel)
        .Field("Cells", &ItemCatalogRowView::Cells);
    img.Class<ItemCatalogMenu>("Game", "ItemCatalogMenu")
        .Base<MenuBase>()
        .Field("ScrollView", &ItemCatalogMenu::ScrollView)
        .Field("RowsParent", &ItemCatalogMenu::RowsParent);
    img.Class<RivalRow>("Game", "RivalRow")
        .Base<MonoBehaviour>()
        .Field("Background", &RivalRow::Background)
        .Field("Pulse", &RivalRow::Pulse)
        .Field("Avatar", &RivalRow::Avatar)
        .Field("NameLabel", &RivalRow::NameLabel)
        .Field("ScoreLabel", &RivalRow::ScoreLabel)
        .Field("RankLabel", &RivalRow::RankLabel)
        .Field("Button", &RivalRow::Button)
        .Method("Awake", &RivalRow::Awake);
    img.Class<RankMilestoneCell>("Game", "RankMilestoneCell")
        .Base<MonoBehaviour>()
        .Field("ValueLabel", &RankMilestoneCell::ValueLabel)
        .Field("Icon", &RankMilestoneCell::Icon);
    img.Class<RivalRankingContent>("Game", "RivalRankingContent")
        .Base<MenuBase>()
        .Field("ScrollView", &RivalRankingContent::ScrollView)
        .Field("Viewport", &RivalRankingContent::Viewport)
        .Field("Content", &RivalRankingContent::Content)
        .Method("OnEnable", &RivalRankingContent::OnEnable)
        .Method("OnDisable", &RivalRankingContent::OnDisable);
    img.Class<RivalNoticeContent::Parameters>("Game", "RivalNoticeParameters");
    img.Class<RivalNoticeContent>("Game", "RivalNoticeContent")
        .Base<MenuBase>()
        .Field("Avatar", &RivalNoticeContent::Avatar)
        .Field("MessageLabel", &RivalNoticeContent::MessageLabel)
        .Field("CloseButton", &RivalNoticeContent::CloseButton)
        .Method("OnCloseClicked", &RivalNoticeContent::OnCloseClicked);
    // The class lives in the App namespace in C++ but is listed under "Game" like the rest. The
    // console's own message class has no entry here.
    img.Class<App::ServerMessageItem>("Game", "ServerMessageItem");
    img.Class<FriendCell>("Game", "FriendCell")
        .Base<MonoBehaviour>()
        .Field("Background", &FriendCell::Background)
        .Field("NameLabel", &FriendCell::NameLabel)
        .Field("Avatar", &FriendCell::Avatar)
        .Field("StateView", &FriendCell::StateView)
        .Field("Tint", &FriendCell::Tint)
        .Method("Awake", &FriendCell::Awake);
    img.Class<FriendsMenu::Parameters>("Game", "FriendsMenuParameters");
    img.Class<FriendsMenu>("Game", "FriendsMenu")
        .Base<MenuBase>()
        .Field("HeaderLabel", &FriendsMenu::HeaderLabel)
        .Field("ConfirmLabel", &FriendsMenu::ConfirmLabel)
        .Field("SendButton", &FriendsMenu::SendButton)
        .Field("SendGraphic", &FriendsMenu::SendGraphic)
        .Field("CancelButton", &FriendsMenu::CancelButton)
        .Field("ConnectPanel", &FriendsMenu::ConnectPanel)
        .Field("ConnectButton", &FriendsMenu::ConnectButton)
        .Field("LoadingObject", &FriendsMenu::LoadingObject)
        .Field("ListContainer", &FriendsMenu::ListContainer)
        .Field("CountLabel", &FriendsMenu::CountLabel)
        .Field("StatusLabel", &FriendsMenu::StatusLabel)
        .Field("Separator", &FriendsMenu::Separator)
        .Field("BodyLabel", &FriendsMenu::BodyLabel)
        .Method("OnSendClicked", &FriendsMenu::OnSendClicked)
        .Method("OnCancelClicked", &FriendsMenu::OnCancelClicked)
        .Method("OnConnectClicked", &FriendsMenu::OnConnectClicked);
    img.Class<FeedTickerItem>("Game", "FeedTickerItem")
        .Base<MonoBehaviour>()
        .Field("AuthorLabel", &FeedTickerItem::AuthorLabel)
        .Field("DetailLabel", &FeedTickerItem::DetailLabel)
        .Field("Icon", &FeedTickerItem::Icon)
        .Field("Fader", &FeedTickerItem::Fader)
        .Field("Button", &FeedTickerItem::Button)
        .Field("StartX", &FeedTickerItem::StartX)
        .Field("StartY", &FeedTickerItem::StartY)
        .Method("Awake", &FeedTickerItem::Awake)
        .Method("Update", &FeedTickerItem::Update)
        .Method("OnCardClicked", &FeedTickerItem::OnCardClicked);
    // Based on MonoBehaviour and not on MenuBase, so unlike the menus around it the ticker is not
    // a content to hand to the menu manager.
    img.Class<FeedTicker>("Game", "FeedTicker")
        .Base<MonoBehaviour>()
        .Field("Cards", &FeedTicker::Cards)
        .Method("Awake", &FeedTicker::Awake)
        .Method("OnEnable", &FeedTicker::OnEnable)
        .Method("OnDisable", &FeedTicker::OnDisable);
    img.Class<AccountPromptContent::Parameters>("Game", "AccountPromptParameters");
    // Update is the only method listed for this class and for AccountOfferContent; their buttons
    // appear as fields, with no click method beside them.
    img.Class<AccountPromptContent>("Game", "AccountPromptContent")
        .Base<MenuBase>()
        .Field("MessageLabel", &AccountPromptContent::MessageLabel)
        .Field("FirstValueLabel", &AccountPromptContent::FirstValueLabel)
        .Field("SecondValueLabel", &AccountPromptContent::SecondValueLabel)
        .Field("Buttons", &AccountPromptContent::Buttons)
        .Field("AcceptButton", &AccountPromptContent::AcceptButton)
        .Field("DeclineButton", &AccountPromptContent::DeclineButton)
        .Method("Update", &AccountPromptContent::Update);
    img.Class<AccountOfferContent::Parameters>("Game", "AccountOfferParameters");
    img.Class<AccountOfferContent>("Game", "AccountOfferContent")
        .Base<MenuBase>()
        .Field("MessageLabel", &AccountOfferContent::MessageLabel)
        .Field("HeadingLabel", &AccountOfferContent::HeadingLabel)
        .Field("IdentifierLabel", &AccountOfferContent::IdentifierLabel)
        .Field("CompletionIdentifierLabel", &AccountOfferContent::CompletionIdentifierLabel)
        .Field("CompletionPanel", &AccountOfferContent::CompletionPanel)
        .Field("ButtonsPanel", &AccountOfferContent::ButtonsPanel)
        .Field("AcceptButton", &AccountOfferContent::AcceptButton)
        .Field("DeclineButton", &AccountOfferContent::DeclineButton)
        .Field("CloseButton", &AccountOfferContent::CloseButton)
        .Method("Update", &AccountOfferContent::Update);
    // The content that "show message" opens. It has entries for two buttons, while the console's
    // message offers no actions.
    img.Class<ServerMessageContent>("Game", "ServerMessageContent")
        .Base<MenuBase>()
        .Field("DefaultIcon", &ServerMessageContent::DefaultIcon)
        .Field("TitleLabel", &ServerMessageContent::TitleLabel)
        .Field("SubtitleGroup", &ServerMessageContent::SubtitleGroup)
        .Field("SubtitleLabel", &ServerMessageContent::SubtitleLabel)
        .Field("BodyLabel", &ServerMessageContent::BodyLabel)
        .Field("BannerImage", &ServerMessageContent::BannerImage)
        .Field("IconImage", &ServerMessageContent::IconImage)
        .Field("FirstButton", &ServerMessageContent::FirstButton)
        .Field("FirstLabel", &ServerMessageContent::FirstLabel)
        .Field("SecondButton", &ServerMessageContent::SecondButton)
        .Field("SecondLabel", &ServerMessageContent::SecondLabel)
        .Method("OnFirstClicked", &ServerMessageContent::OnFirstClicked)
        .Method("OnSecondClicked", &ServerMessageContent::OnSecondClicked);
}

// The factories run the constructors, so a bad line throws while the command is being made and Run
// is not reached. A new object per line also means that no words carry over from an earlier one.
void SocialCommands::RegisterAll()
{
    // The list starts after the command's own word, which is why the constructors find the verb at
    // index 0.
    ConsoleCommands::Register(ConsoleCommandAttribute(kWord), "SocialCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<SocialCommand>(words); });
    // "account ask 3 42" therefore reaches AccountCommand as ask, 3 and 42.
    ConsoleCommands::Register(ConsoleCommandAttribute("account"), "AccountCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<AccountCommand>(words); });
}
} // namespace Game
