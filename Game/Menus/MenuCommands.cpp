/*
 * Turns the words of a console line into one operation that drives or reports on the menu manager.
 * The words are parsed and refused when the operation is made; the work happens when its routine
 * runs, over many frames for a check. A check opens the known windows one after another, waits for
 * the manager each time, and gathers problems from its own tests and from a probe listening to the
 * log. The state and loaded lines are built by static helpers that the operation and the watch
 * handler share.
 */
#include "Game/Menus/MenuCommands.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuIds.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Windows/StackedContentWindow.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
constexpr const char* kGameImage = "Assembly-Game.dll";

MenuManager& Manager()
{
    // Looked up at each call rather than kept, so a command given before the manager exists fails
    // with a clear message instead of a null reference.
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
        ThrowInvalidOperation("Menus: there is no menu manager yet");
    return *manager;
}

// "menu watch": every change of the front window, as it comes (for runs whose steps come at no known frame).
void LogWatchedMenuChange(AnyObject, AnyObject)
{
    // Without a manager StateLine would throw inside the event, so the change is passed over.
    // substr(7) cuts the leading "Menus: ", seven characters, so "Menus: top 3 content 0 busy
    // false" becomes "Menus: now top 3 content 0 busy false".
    if (Ui::ServiceRegistry::get_MenuManager())
        Log(MenuCommands::kWatchPrefix + MenuCommands::StateLine().substr(7));
}

OrvanEngine::Enumerator WaitIdle(MenuManager& manager)
{
    // Gives up after 600 frames, so a manager that stays busy cannot hang the check. The caller
    // goes on either way and must look at the result itself.
    for (int frames = 0; manager.get_IsBusy() && frames < 600; ++frames)
        co_yield nullptr;
}

class MenuCommand final : public IGameOperation
{
public:
    explicit MenuCommand(const std::vector<std::string>& words) : m_Words(words)
    {
        // Words start after "menu": for "menu open 3 12" word 0 is "open", the window is 3 and the
        // content 12. With the content left out it is 0, which stands for none. An unknown verb
        // throws here, before anything runs.
        const std::string& verb = ConsoleWords::At(words, 0);
        if (verb == "open")
        {
            m_Window = ConsoleWords::Int(words, 1);
            m_Content = words.size() > 2 ? ConsoleWords::Int(words, 2) : 0;
        }
        else if (verb == "push")
            m_Content = ConsoleWords::Int(words, 1);
        else if (verb != "close" && verb != "state" && verb != "watch" && verb != "check" && verb != "loaded")
            ThrowArgument("Menus: the words are open W [C], push C, close, state, watch, check and loaded, not " + verb);
    }

    OrvanEngine::Enumerator Run() override
    {
        const std::string verb = m_Words[0];
        MenuManager& manager = Manager();
        // The final else below can only be "check", because the constructor lets no other verb
        // through.
        if (verb == "open")
        {
            if (!manager.OpenMenu(m_Window, m_Content) && manager.get_IsBusy())
                co_return; // refused: the manager logged why
        }
        else if (verb == "push")
        {
            // A content pushed into the front window's panel host, as a content's own button does.
            auto* stacked = dynamic_cast<StackedContentWindow*>(manager.GetTopMenu().Get());
            // The cast gives null both for no front window and for a window of another kind, so
            // one test covers the two cases and a missing host.
            if (!stacked || !stacked->Host)
                ThrowInvalidOperation("Menus: the front window has no panel host");
            stacked->Host->Push(m_Content, nullptr, false);
        }
        else if (verb == "close")
            manager.CloseMenu(true);
        else if (verb == "state")
            Log(MenuCommands::StateLine());
        else if (verb == "loaded")
            Log(MenuCommands::LoadedLine());
        else if (verb == "watch")
        {
            IUiEvents* ui = Ui::ServiceRegistry::get_Events();
            if (!ui)
                ThrowInvalidOperation("Menus: there are no menu events to watch yet");
            // Once, however often the word is given.
            ui->remove_MenuChanged(UiEventHandler::From<&LogWatchedMenuChange>());
            ui->add_MenuChanged(UiEventHandler::From<&LogWatchedMenuChange>());
            Log(MenuCommands::kWatchPrefix + MenuCommands::StateLine().substr(7));
        }
        else
            GAME_RUN_TO_END(Check(OrvanEngine::RefTo(&manager)));
    }

private:
    // The manager comes as a counted reference held in the routine's frame, since the check lasts
    // many frames.
    static OrvanEngine::Enumerator Check(OrvanEngine::Ref<MenuManager> manager)
    {
        // The probe must listen before the first window opens, or warnings from the early windows
        // would be missed.
        OrvanEngine::Ref<OrvanEngine::GameObject> probeObject = OrvanEngine::New<OrvanEngine::GameObject>("MenuCheck");
        OrvanEngine::Ref<MenuCheckProbe> probe = probeObject->AddComponent<MenuCheckProbe>();
        int32_t windows = 0, contents = 0, problems = 0;
        // Problems found by the check are counted here; the probe adds its own count at the end
        // and ignores plain log entries.
        auto problem = [&](const std::string& text) {
            ++problems;
            Log("Menus: check: " + text);
        };
        // Lets a transition already running finish, then clears the screen, so that the first
        // window is tested from an empty state. A null handle means there is no closing to wait
        // for.
        GAME_RUN_TO_END(WaitIdle(*manager));
        if (Handle h = manager->CloseAllMenus())
            co_yield h;
        for (const WindowInfo& window : MenuIds::Windows())
        {
            // One opening per option: a host listed with contents 11 and 12 is opened twice, while
            // a window without listed contents is opened once with option 0.
            std::vector<int32_t> options;
            if (window.hostsContents)
            {
                for (const HostedContent& hosted : MenuIds::HostedContents())
                    if (hosted.window == window.id)
                        options.push_back(hosted.content);
            }
            if (options.empty())
                options.push_back(0);
            // A missing window is one problem and is left out of the window count in the summary.
            if (!manager->GetMenu(window.id))
            {
                problem("window " + std::to_string(window.id) + " is missing");
                continue;
            }
            ++windows;
            for (int32_t option : options)
            {
                // The result is not tested here: what counts is which window is in front once the
                // manager has settled.
                manager->OpenMenu(window.id, option);
                GAME_RUN_TO_END(WaitIdle(*manager));
                const OrvanEngine::Ref<CanvasMenuBase> top = manager->GetTopMenu();
                if (manager->GetTopMenuId() != window.id)
                    problem("window " + std::to_string(window.id) + " is not in front (" + std::to_string(manager->GetTopMenuId()) + " is)");
                else if (option != 0)
                {
                    // Counted once the window is in front, even when the content it shows turns
                    // out to be the wrong one.
                    ++contents;
                    if (top->ShownContentId() != option)
                        problem("window " + std::to_string(window.id) + " shows content " + std::to_string(top->ShownContentId()) + ", not " +
                                std::to_string(option));
                    else
                        for (const std::string& field : MenuCommands::UnsetReferences(top->CurrentContent()->get_gameObject()))
                            problem("content " + std::to_string(option) + ": " + field + " is not set");
                }
                if (top)
                    for (const std::string& field : MenuCommands::UnsetReferences(top->get_gameObject()))
                        problem("window " + std::to_string(window.id) + ": " + field + " is not set");
                if (Handle h = manager->CloseAllMenus())
                    co_yield h;
                // Waits for both an idle manager and an empty front, so that one window's closing
                // does not spill into the next test; again for 600 frames at most.
                for (int frames = 0; (manager->get_IsBusy() || manager->GetTopMenuId() != 0) && frames < 600; ++frames)
                    co_yield nullptr;
            }
        }
        // Runs before the probe's count is added, so warnings logged while the HUD's prefabs load
        // are included.
        CheckHud(problem);
        problems += probe->Problems;
        if (probe->Problems > 0)
            Log("Menus: check: " + std::to_string(probe->Problems) + " warnings or errors, the first: " + probe->First);
        // The probe's numbers have been read by now; its OnDisable takes the log callback off.
        OrvanEngine::Object::Destroy(probeObject);
        Log("Menus: checked " + std::to_string(windows) + " windows, " + std::to_string(contents) + " contents, " + std::to_string(problems) + " problems");
    }

    // The HUD as the set-up made it and the prefabs of the cells it makes later: the same reference check,
    // counted in the summary; the line before it gives the HUD's own share.
    template <class Problem>
    static void CheckHud(Problem& problem)
    {
        int32_t found = 0, cells = 0, optional = 0;
        // Raises the HUD's own count and, through the caller's function, the total of the whole
        // check.
        auto report = [&](const std::string& text) {
            ++found;
            problem(text);
        };
        // A part the HUD's classes do without (each asks for none before it uses it) is counted, not a problem.
        auto check = [&](const std::string& where, const OrvanEngine::Ref<OrvanEngine::GameObject>& root) {
            // The names come as "Class.Field", the same form as the optional list, so they can be
            // compared as plain text. The class is the one that declares the field, not the one
            // derived from it.
            for (const std::string& field : MenuCommands::UnsetReferences(root))
            {
                if (std::find(std::begin(MenuCommands::kOptionalHudReferences), std::end(MenuCommands::kOptionalHudReferences), field) !=
                    std::end(MenuCommands::kOptionalHudReferences))
                    ++optional;
                else
                    report(where + ": " + field + " is not set");
            }
        };
        // A HUD service that is not a MonoBehaviour ends up as missing too.
        if (const auto hud = Ui::ServiceRegistry::GetObject(Ui::UiService::Hud).As<OrvanEngine::MonoBehaviour>())
            check("the HUD", hud->get_gameObject());
        else
            report("the HUD is missing");
        for (const char* path : MenuCommands::kHudCellPrefabs)
        {
            // The prefab itself is examined, without making an instance; the cell count covers
            // only those that loaded.
            const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(path);
            if (!prefab)
            {
                report(std::string("the HUD's cell prefab ") + path + " is missing");
                continue;
            }
            ++cells;
            check(path, prefab);
        }
        Log("Menus: checked the HUD and " + std::to_string(cells) + " cell prefabs, " + std::to_string(found) + " problems, " + std::to_string(optional) +
            " optional parts left out");
    }

    using Handle = OrvanEngine::Ref<OrvanEngine::Coroutine>;
    std::vector<std::string> m_Words;
    int32_t m_Window = 0;
    int32_t m_Content = 0;
};
} // namespace

void MenuCheckProbe::OnEnable()
{
    // OnDisable builds the callback anew from the same object and method, so the two must stay
    // alike for the removal to find this one.
    OrvanEngine::Application::add_logMessageReceived(OrvanEngine::Application::LogCallback(OrvanEngine::RefTo(this), &MenuCheckProbe::HandleLog));
}

void MenuCheckProbe::OnDisable()
{
    OrvanEngine::Application::remove_logMessageReceived(OrvanEngine::Application::LogCallback(OrvanEngine::RefTo(this), &MenuCheckProbe::HandleLog));
}

void MenuCheckProbe::HandleLog(OrvanEngine::Ref<OrvanEngine::String> message, OrvanEngine::Ref<OrvanEngine::String>, OrvanEngine::LogType type)
{
    // Every type but the plain one counts, so exceptions and failed assertions are included with
    // warnings and errors.
    if (type == OrvanEngine::LogType::Log)
        return;
    // The test sees the count before it is raised, so only the first message is kept.
    if (Problems++ == 0)
        First = OrvanEngine::ToUTF8(message);
}

std::string MenuCommands::StateLine()
{
    MenuManager& manager = Manager();
    const OrvanEngine::Ref<CanvasMenuBase> top = manager.GetTopMenu();
    // Callers cut the first seven characters for the watch line, so the "Menus: " prefix must keep
    // its length. Without a front window the content is 0.
    return "Menus: top " + std::to_string(manager.GetTopMenuId()) + " content " + std::to_string(top ? top->ShownContentId() : 0) + " busy " +
           (manager.get_IsBusy() ? "true" : "false");
}

std::string MenuCommands::LoadedLine()
{
    // The space goes before each id but the first: 3 and 5 give "3 5", and an empty list gives
    // "none".
    auto list = [](const std::vector<int32_t>& ids) {
        std::string text;
        for (int32_t id : ids)
            text += (text.empty() ? "" : " ") + std::to_string(id);
        return text.empty() ? std::string("none") : text;
    };
    std::vector<int32_t> windows, contents;
    for (const OrvanEngine::Ref<CanvasMenuBase>& menu : Manager().get_Menus())
        windows.push_back(menu->MenuId());
    // Contents still waiting for their first use are not in this map, so they do not appear.
    // Without a directory the list is "none".
    if (const OrvanEngine::Ref<MenuDirectory>& directory = Ui::ServiceRegistry::get_MenuDirectory())
        for (const auto& entry : directory->get_Contents())
            contents.push_back(entry.first);
    return "Menus: loaded windows " + list(windows) + ", contents " + list(contents);
}

std::vector<std::string> MenuCommands::UnsetReferences(const OrvanEngine::Ref<OrvanEngine::GameObject>& root)
{
    std::vector<std::string> unset;
    if (!root)
        return unset;
    // The argument true takes in inactive children, which would otherwise go unchecked.
    for (const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& component : root->GetComponentsInChildren<OrvanEngine::MonoBehaviour>(true))
    {
        if (!component)
            continue;
        // Climbs from the object's actual class to its bases, so inherited fields are looked at
        // too. A class from another image is skipped, but the climb goes on past it.
        for (const OrvanEngine::ScriptClass* klass = component->GetScriptClass(); klass; klass = klass->parent)
        {
            // The game's own classes: the UI library's optional references are its own business.
            if (!klass->image || klass->image->name != kGameImage)
                continue;
            for (const OrvanEngine::ScriptField& field : klass->fields)
            {
                // The public flag is compared with its whole mask, so a field with only some of
                // its bits does not pass. Filtering by type must come before the read below, which
                // takes the slot for an object pointer.
                if ((field.flags & OrvanEngine::kScriptFieldStatic) || (field.flags & OrvanEngine::kScriptFieldPublic) != OrvanEngine::kScriptFieldPublic ||
                    !field.type || field.type->code != 18)
                    continue;
                // The offset counts bytes from the start of the component, hence the step through
                // a char pointer.
                OrvanEngine::ScriptObject* const* slot =
                    reinterpret_cast<OrvanEngine::ScriptObject* const*>(reinterpret_cast<const char*>(component.Get()) + field.offset);
                if (!*slot)
                    unset.push_back(klass->name + "." + field.name);
            }
        }
    }
    return unset;
}

void MenuCommands::RegisterAll()
{
    // Each command line makes a fresh operation, so no words or ids carry over from an earlier
    // one.
    ConsoleCommands::Register(ConsoleCommandAttribute(kWord), "MenuCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<MenuCommand>(words); });
}
} // namespace Game
