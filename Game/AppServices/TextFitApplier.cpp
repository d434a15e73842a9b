/*
 * Keeps right-to-left wrappers on the texts under one named root while menus come and go. StartFor
 * creates and registers the component, then Initialize builds the shared processor list, gathers
 * the windows, wraps their texts and subscribes to the menu events. After that a changing menu
 * gathers the windows again, a changed menu reuses that gathering, and a shown menu is served by
 * itself. All three paths end in Apply, which adds a wrapper where a text has none.
 */
#include "Game/AppServices/TextFitApplier.h"

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/RichTextGuard.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Events/UiEvents.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Online/LineOrderFilter.h"
#include "UILibrary/Graphics/Text.h"

namespace Game::App
{
namespace
{
// A text whose lines carry the right-to-left mark is already in line order: it is kept as it is.
class LineOrderStep final : public IRtlTextProcessor
{
public:
    bool PreProcess(std::string& text) override { return m_Filter.Apply(text); }
    bool PostProcess(std::string& text) override { return m_Filter.Restore(text); }

private:
    Online::LineOrderFilter m_Filter;
};

// Markup spans are wrapped as their inner text and put back after.
class RichTextStep final : public IRtlTextProcessor
{
public:
    bool PreProcess(std::string& text) override { return m_Guard.Protect(text); }
    bool PostProcess(std::string& text) override { return m_Guard.Restore(text); }

private:
    RichTextGuard m_Guard;
};
} // namespace

void TextFitApplier::Initialize(const std::string& rootName)
{
    Log("Right-to-left texts: the text fitter starts on " + rootName);
    Texts.clear();
    // The list is filled first and then kept as a pointer to const, so wrappers share a list that
    // is not altered through it. A repeated Initialize builds a new list instead of changing the
    // one in use.
    auto processors = std::make_shared<RtlTextProcessors>();
    processors->push_back(std::make_shared<LineOrderStep>());
    processors->push_back(std::make_shared<RichTextStep>());
    Processors = std::move(processors);
    m_Root = OrvanEngine::GameObject::Find(rootName);
    m_RootName = rootName;
    if (!m_Root)
        return;
    // Starting from an empty list makes GatherRoots log any count above zero, even one equal to
    // the last run's. A count of zero is no change to it, so that case is logged here.
    Roots.clear();
    GatherRoots();
    if (Roots.empty())
        Log("Right-to-left texts: 0 windows under " + rootName + " are served");
    ApplyAll(Roots, false);
    IUiEvents* events = Ui::ServiceRegistry::get_Events();
    if (!events)
        return;
    // Dropping the old handlers first keeps a repeated Initialize from being called twice per
    // event.
    Unsubscribe();
    const OrvanEngine::Ref<TextFitApplier> self = OrvanEngine::RefTo(this);
    events->add_MenuChanging(MenuChangedHandler::Bind<&TextFitApplier::OnMenuChanging>(self));
    events->add_MenuChanged(UiEventHandler::Bind<&TextFitApplier::OnMenuChanged>(self));
    events->add_MenuShown(UiEvent002Handler::Bind<&TextFitApplier::OnMenuShown>(self));
    m_Subscribed = true;
}

void TextFitApplier::Unsubscribe()
{
    // Both Initialize and OnDestroy come here, so the flag turns a call without a subscription
    // into a no-op.
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    Log("Right-to-left texts: the text fitter stops listening to the menus");
    if (IUiEvents* events = Ui::ServiceRegistry::get_Events())
    {
        const OrvanEngine::Ref<TextFitApplier> self = OrvanEngine::RefTo(this);
        events->remove_MenuChanging(MenuChangedHandler::Bind<&TextFitApplier::OnMenuChanging>(self));
        events->remove_MenuChanged(UiEventHandler::Bind<&TextFitApplier::OnMenuChanged>(self));
        events->remove_MenuShown(UiEvent002Handler::Bind<&TextFitApplier::OnMenuShown>(self));
    }
}

void TextFitApplier::GatherRoots()
{
    // A restart's set-up makes a new root of the same name.
    if (!m_Root && !m_RootName.empty())
        m_Root = OrvanEngine::GameObject::Find(m_RootName);
    // Without a root the windows gathered earlier stay in Roots.
    if (!m_Root)
        return;
    const size_t before = Roots.size();
    Roots.clear();
    for (const OrvanEngine::Ref<CanvasMenuBase>& menu : m_Root->GetComponentsInChildren<CanvasMenuBase>(true))
        Roots.push_back(menu->get_gameObject());
    if (Roots.size() != before)
        Log("Right-to-left texts: " + std::to_string(Roots.size()) + " windows under " + m_RootName + " are served");
}

// The window being opened was looked up (and so loaded) before this event.
void TextFitApplier::OnMenuChanging(MenuId, MenuId)
{
    GatherRoots();
    ApplyAll(Roots, false);
}
// No gathering here: the windows are those found at the last OnMenuChanging or Initialize.
void TextFitApplier::OnMenuChanged(OrvanEngine::ScriptObject*, OrvanEngine::ScriptObject*) { ApplyAll(Roots, false); }
void TextFitApplier::OnMenuShown(OrvanEngine::GameObject* menu)
{
    if (menu)
        Apply(OrvanEngine::RefTo(menu), true);
}

// The force flag ends up as the argument of the component search in Apply, where true takes in
// inactive texts. It does not make existing wrappers be set up again.
void TextFitApplier::ApplyAll(const std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>>& objects, bool force)
{
    for (const OrvanEngine::Ref<OrvanEngine::GameObject>& object : objects)
        Apply(object, force);
}

void TextFitApplier::Apply(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, bool force)
{
    Texts.clear();
    if (!object)
        return;
    for (const OrvanEngine::Ref<OrvanEngine::UI::Text>& text : object->GetComponentsInChildren<OrvanEngine::UI::Text>(force))
        Texts.push_back(text);
    for (const OrvanEngine::Ref<OrvanEngine::UI::Text>& text : Texts)
    {
        if (!text)
            continue;
        const OrvanEngine::Ref<OrvanEngine::GameObject> holder = text->get_gameObject();
        OrvanEngine::Ref<RtlTextWrapper> wrapper = holder->GetComponent<RtlTextWrapper>();
        // A wrapper already on the object is not set up again, so the Processors of a later
        // Initialize go only to wrappers added after it.
        if (!wrapper)
        {
            wrapper = holder->AddComponent<RtlTextWrapper>();
            wrapper->Setup(text, Processors);
        }
        // Called for new and existing wrappers alike, so serving a window again also reaches texts
        // wrapped before.
        wrapper->OnVerticesDirty();
    }
}

void TextFitApplier::StartFor(const std::string& rootName)
{
    // With one registered, a further call does nothing, even for another root name. The root
    // should therefore exist at the first call, since Initialize subscribes to nothing without it.
    if (Registry::TextFitApplier())
        return;
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = Registry::Coroutines();
    const OrvanEngine::Ref<TextFitApplier> applier = host ? GameObjectUtil::CreatePersistentChild<TextFitApplier>(host->get_transform())
                                                          : GameObjectUtil::CreatePersistentObject<TextFitApplier>();
    Registry::TextFitApplier() = applier;
    applier->Initialize(rootName);
}
} // namespace Game::App
