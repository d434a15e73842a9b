/*
 * Lends runestone cells out and takes them back. Take finds or loads a cell, fills it through
 * Setup and only then activates it; Setup stores the record and callback and leaves the drawing to
 * Show. A tap goes from the button through OnTapped to the owner's callback, until GiveBack clears
 * that callback and returns the cell to the pool.
 */
#include "Game/Heroes/RunestoneCell.h"

#include <string>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/System.h"

namespace Game
{
void RunestoneCell::Awake()
{
    m_Rect = SoftCast<OrvanEngine::RectTransform>(get_transform());
    // The flag keeps a second Awake from adding the listener again, which would report each tap
    // twice.
    if (Button && !m_Listening)
    {
        Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &RunestoneCell::OnTapped));
        m_Listening = true;
    }
}

OrvanEngine::Ref<RunestoneCell> RunestoneCell::Take(const OrvanEngine::Ref<OrvanEngine::Transform>& parent, const RunestoneCellData& data,
                                                    Callback callback)
{
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::RunestoneCellPool);
    OrvanEngine::Ref<OrvanEngine::GameObject> go = pool ? pool->Get() : nullptr;
    if (go && !go->GetComponent<RunestoneCell>())
    {
        pool->Release(go);
        go = nullptr;
    }
    if (!go)
        go = ResourceUtil::LoadCopy<OrvanEngine::GameObject>(kPrefabPath);
    const OrvanEngine::Ref<RunestoneCell> cell = go ? go->GetComponent<RunestoneCell>() : nullptr;
    if (!cell)
        ThrowNullReference("The runestone cell prefab " + std::string(kPrefabPath) + " is missing");
    go->get_transform()->SetParent(parent, false);
    go->get_transform()->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    // Filled while not yet activated here, so a reused cell does not come up with its last owner's
    // content.
    cell->Setup(data, std::move(callback));
    go->SetActive(true);
    return cell;
}

void RunestoneCell::GiveBack(std::vector<OrvanEngine::Ref<RunestoneCell>>& cells, const OrvanEngine::Ref<OrvanEngine::Transform>& holder)
{
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::RunestoneCellPool);
    // Takes cells from the back until the owner's vector is empty; null entries are dropped on the
    // way.
    while (!cells.empty())
    {
        const OrvanEngine::Ref<RunestoneCell> cell = cells.back();
        cells.pop_back();
        if (!cell)
            continue;
        cell->Clear();
        cell->get_transform()->SetParent(holder, false);
        cell->get_gameObject()->SetActive(false);
        if (pool)
            pool->Release(cell->get_gameObject());
        else
            OrvanEngine::Object::Destroy(cell->get_gameObject());
    }
}

void RunestoneCell::Setup(const RunestoneCellData& data, Callback callback)
{
    m_Data = data;
    m_Callback = std::move(callback);
    if (Icon)
    {
        Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
        // A record without an icon, or no sprite cache, sets a null sprite, so the picture of an
        // earlier use does not stay.
        Icon->set_sprite(cache && data.Icon ? cache->GetLoadedSprite(data.Icon->Sheet(), data.Icon->Sprite()) : nullptr);
    }
    Show(data.ActiveMarker, data.Highlight, data.Interactable, data.DisabledLook, data.NewMarker, data.Title, data.SocketKind);
}

void RunestoneCell::Show(bool active, bool highlight, bool interactable, bool disabled, bool isNew, const std::string& title, int32_t socketKind)
{
    // The flags are written back so that get_Data matches what is drawn. Key, ability id and icon
    // are left as Setup stored them, which lets an owner change the look alone.
    m_Data.ActiveMarker = active;
    m_Data.Highlight = highlight;
    m_Data.Interactable = interactable;
    m_Data.DisabledLook = disabled;
    m_Data.NewMarker = isNew;
    m_Data.Title = title;
    m_Data.SocketKind = socketKind;
    if (Title)
        Title->set_text(OrvanEngine::String::New(title));
    if (ActiveMarker)
        ActiveMarker->SetActive(active);
    if (Button)
        Button->set_interactable(interactable);
    // A null material takes the disabled look off again when a cell is reused or enabled.
    const OrvanEngine::Ref<OrvanEngine::Material> material = disabled ? Ui::ServiceRegistry::get_DisabledMaterial() : nullptr;
    if (Icon)
        Icon->set_material(material);
    if (Frame)
        Frame->set_material(material);
    if (NewBadge)
        NewBadge->SetActive(isNew);
    // Highlight wins over the lock: a highlighted cell that cannot be tapped still gets 1.0, a
    // plain tappable one 0.5, a plain locked one 0.3.
    if (Group)
        Group->set_alpha(AlphaFor(highlight, interactable));
    if (CardMarker)
        CardMarker->SetActive(socketKind == 2);
}

void RunestoneCell::OnTapped()
{
    if (m_Callback)
    {
        // The callback may rebuild the cells, this one included: it runs on a copy.
        const Callback callback = m_Callback;
        callback(*this);
    }
}
} // namespace Game
