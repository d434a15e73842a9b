/*
 * Presents one item stack in a window of its own and animates the parts into view. RevealWhenFree
 * boxes the stack and hands it to the menu manager; OpenRoutine then has Show unpack the box and
 * fill the labels, icon and stars before PlayReveal starts the scale steps. The reveal and the
 * hiding both go through m_Parts, so the two work on the same set of parts. Show relies on the
 * star lists that OnAwake fills.
 */
#include "Game/Heroes/ItemRevealMenu.h"

#include <memory>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace item_reveal_detail
{
// An unassigned PartB or PartF becomes a null transform here instead of being dereferenced.
OrvanEngine::Ref<OrvanEngine::Transform> TransformOf(const OrvanEngine::Ref<OrvanEngine::GameObject>& go) { return go ? go->get_transform() : nullptr; }

void SetLabel(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}
} // namespace item_reveal_detail

void ItemRevealMenu::OnAwake()
{
    using namespace item_reveal_detail;
    // A part carrying a sequencer of its own already is left to it.
    if (m_Parts.empty())
        for (const OrvanEngine::Ref<OrvanEngine::Transform>& part : {PartA, TransformOf(PartB), PartC, PartD, PartE, TransformOf(PartF)})
            m_Parts.Add(part, false);
    m_Parts.ScaleAll(0.0f);
    // The stars ride on the badge they sit in (as parts of their own the reveal would
    // leave them at nothing: it pops none of them).
    if (m_Stars.empty() && Star1 && Star2 && Star3 && Star4 && Star5)
        for (const OrvanEngine::Ref<OrvanEngine::UI::Image>& star : {Star1, Star2, Star3, Star4, Star5})
        {
            // The two lists grow in step: anchor i is the resting place of star i. If one of the
            // five is unassigned, both stay empty.
            m_Stars.push_back(star);
            m_StarAnchors.push_back(star->get_transform()->get_localPosition());
        }
    if (!m_Bound && CloseControl)
    {
        // Keeps a repeated OnAwake from adding a second listener, which would make one click call
        // Close twice.
        m_Bound = true;
        CloseControl->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ItemRevealMenu::Close));
    }
}

void ItemRevealMenu::Show(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    using namespace item_reveal_detail;
    // Cleared first, so reopening without parameters cannot show the stack of the previous
    // opening.
    m_Stack = nullptr;
    if (parameters)
    {
        auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
        // Null parameters are accepted, but an object of another type is an error. The dereference
        // below counts on the throw leaving the method.
        if (!boxed)
            ThrowInvalidCast("Specified cast is not valid.");
        m_Stack = boxed->Stack;
    }
    // Opened without a stack (the menu check does): the placeholder.
    const Item* item = m_Stack ? m_Stack->get_Item().get() : nullptr;
    const std::string name = item ? TextUtils::ToUpper(LocalizedText::Get(item->Name)) : std::string(kPlaceholder);
    SetLabel(NameText, name);
    SetLabel(MarkerText, TextUtils::ToUpper(LocalizedText::Get(kMarkerKey)));
    if (Icon)
    {
        OrvanEngine::Ref<OrvanEngine::Sprite> sprite;
        if (item)
            if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
            {
                if (!cache->IsSheetLoaded(Item::kIconSheet))
                    cache->LoadSheet(Item::kIconSheet);
                sprite = cache->GetLoadedSprite(Item::kIconSheet, item->get_SpriteName());
            }
        Icon->set_sprite(sprite);
        // Without an item, a cache or a matching sprite the image is switched off, which also
        // hides an icon left from an earlier opening.
        Icon->set_enabled(static_cast<bool>(sprite));
    }
    // No stack: no stars (a count the row does not lay out).
    MenuHelper::LayoutIconRow(m_Stars, m_StarAnchors, item ? item->get_StarCount() : 0, false);
    // Zeroed on each showing, not just in OnAwake, because an earlier reveal may have left the
    // parts at full size.
    m_Parts.ScaleAll(0.0f);
    Log(std::string(kLogPrefix) + (item ? name : std::string("no stack")));
}

// The content must be in place before the reveal starts. Nothing is yielded, so this routine ends
// without waiting for the steps.
OrvanEngine::Enumerator ItemRevealMenu::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    Show(parameters);
    if (Backdrop)
        Backdrop->FadeTo(0, 0.0f, 0.0f);
    PlayReveal();
    co_return;
}

void ItemRevealMenu::PlayReveal()
{
    using namespace item_reveal_detail;
    using P = RevealParts;
    const OrvanEngine::Vector3 none(0.0f, 0.0f, 0.0f);
    // The order of this list is the order of the reveal, and it differs from the order in OnAwake.
    // The vector is the scale a part starts from: PartF shrinks from five times its size, while
    // those given none grow from zero.
    m_Parts.StartReveal(*this, Backdrop,
                        {{PartA, OrvanEngine::Vector3(0.0f, 0.5f, 1.0f), 0.345f, P::kBounceOut, 0.6f},
                         {PartE, none, 0.24f, P::kBackOut, 0.6f},
                         {TransformOf(PartF), OrvanEngine::Vector3(5.0f, 5.0f, 5.0f), 0.3f, P::kBounceOut, 0.0f},
                         {PartC, none, 0.525f, P::kBackOut, 0.0f},
                         {PartD, none, 0.525f, P::kBackOut, 0.3f},
                         {TransformOf(PartB), none, 0.3f, P::kBackOut, 0.0f}},
                        std::string(kLogPrefix) + "revealed");
}

OrvanEngine::Enumerator ItemRevealMenu::CloseRoutine(bool immediate)
{
    GAME_RUN_TO_END(m_Parts.Hide(*this, Backdrop, immediate));
}

void ItemRevealMenu::Close()
{
    if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
        manager->CloseMenu(true);
}

void ItemRevealMenu::RevealWhenFree(const ItemStackRef& stack)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // Without a manager or a stack the request is dropped silently.
    if (!manager || !stack)
        return;
    auto parameters = OrvanEngine::New<InputParameters>();
    parameters->Stack = stack;
    manager->OpenMenuWhenFree(kMenuId, 0, parameters);
}
} // namespace Game
