/*
 * Loads the introduction's localisation keys from a text asset and puts the texts they name into
 * the dialog whenever it is shown. Create chains the steps: Load reads and checks the data, Make
 * wraps it in a presenter, and Bind subscribes OnShown to the dialog's static event. From then on
 * the event drives everything, with OnShown calling Fill and hooking the buttons up to
 * OnCloseClicked. The bound and disposed flags keep the subscription single and end it in either
 * Dispose or the destructor.
 */
#include "Game/Hud/MainScreen/ModeIntroPresenter.h"

#include <algorithm>
#include <exception>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Windows/KeyedChoiceDialog.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
void ModeIntroLog(const std::string& text) { Log(std::string(ModeIntroPresenter::kLogPrefix) + text); }

// An absent field, a value of another kind and an empty string all end in the same argument error,
// so what comes back is a non-empty key.
std::string ModeIntroKey(const JsonIn& in, const char* field)
{
    JsonIn v(nullptr, false);
    if (!in.FindMember(field, v) || v.GetKind() != JsonIn::Kind::String || v.GetString().empty())
        ThrowArgument(std::string(ModeIntroData::kPath) + ": \"" + field + "\" must be a localisation key");
    return v.GetString();
}
} // namespace

ModeIntroData ModeIntroData::Read(const std::string& text)
{
    ModeIntroData data;
    json_detail::Parse(text, 0, false, [&](const JsonIn& in) {
        if (in.GetKind() != JsonIn::Kind::Object)
            ThrowArgument(std::string(kPath) + ": an object is expected");
        data.titleKey = ModeIntroKey(in, "titleKey");
        data.textKey = ModeIntroKey(in, "textKey");
        JsonIn entries(nullptr, false);
        if (!in.FindMember("entryKeys", entries) || entries.GetKind() != JsonIn::Kind::Array)
            ThrowArgument(std::string(kPath) + ": \"entryKeys\" must be a list of localisation keys");
        // More entries than the dialog has slots would be lost without a word.
        if (entries.Size() > ModeIntroPresenter::kEntrySlots)
            ThrowArgument(std::string(kPath) + ": \"entryKeys\" holds " + std::to_string(entries.Size()) + " keys, the dialog shows at most " +
                          std::to_string(ModeIntroPresenter::kEntrySlots));
        for (int32_t i = 0; i < entries.Size(); ++i)
        {
            const JsonIn entry = entries.Element(i);
            if (entry.GetKind() != JsonIn::Kind::String || entry.GetString().empty())
                ThrowArgument(std::string(kPath) + ": \"entryKeys\"[" + std::to_string(i) + "] must be a localisation key");
            data.entryKeys.push_back(entry.GetString());
        }
    });
    return data;
}

// Both failures, no asset and an error thrown by Read, end in a log line and default data. Create
// therefore still gets a presenter, whose empty key list makes Fill hide the entry slots.
ModeIntroData ModeIntroData::Load()
{
    const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = OrvanEngine::Resources::Load<OrvanEngine::TextAsset>(kPath);
    if (!asset)
    {
        LogError(std::string(ModeIntroPresenter::kLogPrefix) + "no introduction at " + kPath);
        return {};
    }
    try
    {
        return Read(asset->get_text()->ToUTF8());
    }
    catch (const std::exception& e)
    {
        LogError(std::string(ModeIntroPresenter::kLogPrefix) + ErrorMessage(e));
        return {};
    }
}

std::shared_ptr<IModeMenuPresenter> ModeIntroPresenter::Create()
{
    std::shared_ptr<ModeIntroPresenter> presenter = Make(ModeIntroData::Load());
    presenter->Bind();
    ModeIntroLog("made");
    return presenter;
}

// The presenter must be owned by a shared_ptr before it is bound, because OnShown calls
// weak_from_this. Make does not subscribe; that is left to Bind.
std::shared_ptr<ModeIntroPresenter> ModeIntroPresenter::Make(ModeIntroData data)
{
    // The count runs on across presenters, so the first mark ends in 1 and the next in 2. A dialog
    // marked by an earlier presenter is thus still wired by a later one.
    static int32_t made = 0;
    std::shared_ptr<ModeIntroPresenter> presenter(new ModeIntroPresenter(std::move(data)));
    presenter->m_WiredMark = "wired by introduction " + std::to_string(++made);
    return presenter;
}

// The subscription holds a raw pointer to this object, so it has to be gone before the object is.
// After Dispose m_Bound is false and nothing is left to remove.
ModeIntroPresenter::~ModeIntroPresenter()
{
    if (m_Bound)
        KeyedChoiceDialog::Shown() -= Delegate<void(KeyedChoiceDialog*)>::BindRaw<&ModeIntroPresenter::OnShown>(this);
}

// A second call changes nothing, which keeps OnShown from running twice per showing, and a
// disposed presenter cannot be bound again.
void ModeIntroPresenter::Bind()
{
    if (m_Bound || m_Disposed)
        return;
    m_Bound = true;
    KeyedChoiceDialog::Shown() += Delegate<void(KeyedChoiceDialog*)>::BindRaw<&ModeIntroPresenter::OnShown>(this);
}

void ModeIntroPresenter::OnShown(KeyedChoiceDialog* view)
{
    if (!view)
        return;
    // Filling comes before the mark check, so a dialog shown again gets its texts anew while its
    // buttons keep the listeners they have.
    Fill(*view);
    // A dialog is wired once by each presenter; it marks itself with the presenter's own key.
    if (view->IsMarked(m_WiredMark))
        return;
    // Without the mark, a second showing would add a second pair of listeners and one press would
    // then run OnCloseClicked twice.
    view->MarkKey(m_WiredMark);
    // The dialog may outlive the presenter: its buttons hold only a weak reference.
    const std::weak_ptr<ModeIntroPresenter> self = weak_from_this();
    const auto close = [self] {
        // The lock fails once the presenter is destroyed, and the flag covers one that is disposed
        // but still held elsewhere. The presenter serves just as this test, since OnCloseClicked
        // is static.
        if (const std::shared_ptr<ModeIntroPresenter> presenter = self.lock(); presenter && !presenter->m_Disposed)
            OnCloseClicked();
    };
    for (const OrvanEngine::Ref<OrvanEngine::UI::Button>* button : {&view->FirstButton, &view->SecondButton})
        if (*button)
            (*button)->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(close));
}

void ModeIntroPresenter::Fill(KeyedChoiceDialog& view) const
{
    const std::string title = ToUpperInvariant(LocalizedText::Get(m_Data.titleKey));
    view.SetTitle(title);
    // Make accepts data that did not go through Read, so the limit is applied here too: six keys
    // would give a count of four.
    const int32_t count = std::min(static_cast<int32_t>(m_Data.entryKeys.size()), kEntrySlots);
    // The loop covers the slots, not the keys, so slots left visible by an earlier fill are hidden
    // again. With two keys, Entry0 and Entry1 are shown and labelled, while Entry2 and Entry3 are
    // hidden.
    for (int32_t i = 0; i < kEntrySlots; ++i)
    {
        const std::string element = kEntryElement + std::to_string(i);
        view.SetElementVisible(element, i < count);
        if (i < count)
            view.SetLabel(element, LocalizedText::Get(m_Data.entryKeys[static_cast<size_t>(i)]));
    }
    view.SetLabel(kTextElement, ToUpperInvariant(LocalizedText::Get(m_Data.textKey)));
    view.SetLabel(kFirstLabelElement, ToUpperInvariant(LocalizedText::Get(kFirstLabelKey)));
    view.SetLabel(kSecondLabelElement, ToUpperInvariant(LocalizedText::Get(kSecondLabelKey)));
    ModeIntroLog("the introduction shows \"" + title + "\" with " + std::to_string(count) + " entries");
}

void ModeIntroPresenter::OnCloseClicked()
{
    // A press that comes while the manager is busy is dropped, not kept for later.
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && !manager->get_IsBusy())
        manager->CloseMenu(true);
}

void ModeIntroPresenter::Dispose()
{
    if (m_Disposed)
        return;
    // Set even if Bind was never called: it makes later Bind calls return at once and turns the
    // listeners left on dialog buttons into no-ops.
    m_Disposed = true;
    if (m_Bound)
        KeyedChoiceDialog::Shown() -= Delegate<void(KeyedChoiceDialog*)>::BindRaw<&ModeIntroPresenter::OnShown>(this);
    m_Bound = false;
    ModeIntroLog("disposed");
}
} // namespace Game
