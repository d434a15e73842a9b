/*
 * Builds one list cell per bonus kind on the first pass, then refills those same cells from the
 * current player's totals on opening and on every augment-added event in between. CollectLines
 * drops the kinds with nothing to show, and Rebuild matches the remaining lines back to the cells.
 * That matching works because cells and lines both follow the order of m_Kinds, so neither may be
 * sorted separately. BuildCells must have run before Rebuild can show a row, and the subscription
 * lasts from OnOpened to OnClosed or OnDestroy.
 */
#include "Game/Shop/ProductBonusMenu.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Windows/WindowFrame.h"
#include "Game/Shop/ShopOffer.h"
#include "Game/Shop/ShopRules.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Object.h"

namespace Game
{
namespace
{
void BonusSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, const std::string& value)
{
    if (text)
        text->set_text(OrvanEngine::String::New(value));
}

// Gives a row its share of the parent's height through anchors alone, counted from the top. With 8
// rows h is 0.125, so index 0 spans 0.875 to 1 and index 7 spans 0 to 0.125. The zero size delta
// and position make the row fill that band exactly. The row count must not be 0, which BuildCells
// ensures through kMinRows.
void PlaceRow(const OrvanEngine::Ref<OrvanEngine::Transform>& transform, int32_t index, int32_t rows)
{
    auto rect = SoftCast<OrvanEngine::RectTransform>(transform);
    if (!rect)
        return;
    const float h = 1.0f / static_cast<float>(rows);
    rect->set_anchorMin(OrvanEngine::Vector2(0, 1.0f - static_cast<float>(index + 1) * h));
    rect->set_anchorMax(OrvanEngine::Vector2(1, 1.0f - static_cast<float>(index) * h));
    rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
    rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
}
} // namespace

std::vector<ProductBonusMenu::Line> ProductBonusMenu::CollectLines(const std::vector<int32_t>& kinds,
                                                                   const OrderedDict<int32_t, BonusAggregate::KindTotal>& totals)
{
    std::vector<Line> lines;
    for (const int32_t kind : kinds)
    {
        const BonusAggregate::KindTotal* total = totals.TryGet(kind);
        // Contributions that cancel out hide the line like none at all; a negative sum is shown.
        if (!total || total->sum == 0.0f)
            continue;
        lines.push_back({kind, ShopRules::EffectValueText(kind, total->sum), total->count});
    }
    return lines;
}

std::string ProductBonusMenu::GetTitle() { return TextUtils::ToUpper(LocalizedText::Get(kTitleKey)); }

void ProductBonusMenu::OnAwake() { BuildCells(); }

// The texts are written on every call, the cells only while none exist. With no product registry
// m_Kinds stays empty and no cell is made, so a later call tries again.
void ProductBonusMenu::BuildCells()
{
    BonusSetText(Description, LocalizedText::Get(kDescriptionKey));
    BonusSetText(SecondLabel, TextUtils::ToUpper(LocalizedText::Get(kLabelKey)));
    if (EmptyMarker)
        BonusSetText(EmptyMarker->GetComponentInChildren<OrvanEngine::UI::Text>(true), LocalizedText::Get(kEmptyKey));
    if (!m_Cells.empty() || !Template)
        return;
    const Products* products = Products::Current();
    m_Kinds = products ? products->get_BonusKinds() : std::vector<int32_t>();
    // 5 kinds still divide the list by 8 and leave the bottom three bands empty; 12 kinds divide
    // it by 12, giving thinner rows.
    const int32_t rows = std::max(static_cast<int32_t>(m_Kinds.size()), kMinRows);
    const OrvanEngine::Ref<OrvanEngine::GameObject> source = Template->get_gameObject();
    const std::string name = source->get_name()->ToUTF8();
    m_Cells.reserve(m_Kinds.size());
    for (size_t i = 0; i < m_Kinds.size(); ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> copy = OrvanEngine::Object::Instantiate(source).As<OrvanEngine::GameObject>();
        const OrvanEngine::Ref<ProductBonusCell> cell = copy ? copy->GetComponent<ProductBonusCell>() : nullptr;
        if (!cell)
            ThrowNullReference("The bonus list's line template lacks its cell");
        copy->set_name(OrvanEngine::String::New(name + "_" + std::to_string(i)));
        if (ListParent)
            copy->get_transform()->SetParent(OrvanEngine::Ref<OrvanEngine::Transform>(ListParent.Get()), false);
        // Placed after parenting, since the anchors are fractions of the parent's height.
        PlaceRow(copy->get_transform(), static_cast<int32_t>(i), rows);
        m_Cells.push_back(cell);
        copy->SetActive(false);
    }
    source->SetActive(false);
}

void ProductBonusMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    Subscribe(true);
    Rebuild();
}

void ProductBonusMenu::OnClosed() { Subscribe(false); }

void ProductBonusMenu::OnDestroy()
{
    Subscribe(false);
    MenuBase::OnDestroy();
}

// Needs a current player. The description is chosen again here because it depends on whether a run
// is active, which can differ from one opening to the next.
void ProductBonusMenu::Rebuild()
{
    const Player& player = Deref(ShopOffer::CurrentPlayer());
    BonusSetText(Description, LocalizedText::Get(player.modeState.get_IsRunActive() ? kRunDescriptionKey : kDescriptionKey));
    const std::vector<Line> lines = CollectLines(m_Kinds, player.purchases.get_KindTotals());
    Ui::ISpriteCache* sprites = Ui::ServiceRegistry::get_SpriteCache();
    // Cells stay in registry order: each kind keeps its own cell, shown or hidden.
    size_t next = 0;
    OrvanEngine::Ref<ProductBonusCell> last;
    std::string log = "Bonuses:";
    for (size_t i = 0; i < m_Cells.size() && i < m_Kinds.size(); ++i)
    {
        const ProductBonusCell& cell = Deref(m_Cells[i].Get());
        const bool shown = next < lines.size() && lines[next].Kind == m_Kinds[i];
        cell.get_gameObject()->SetActive(shown);
        if (!shown)
            continue;
        const Line& line = lines[next++];
        const std::string name = TextUtils::ToUpper(LocalizedText::Get(BonusDisplays::Get(line.Kind).nameKey));
        BonusSetText(cell.NameText, name);
        BonusSetText(cell.ValueText, line.Value);
        BonusSetText(cell.CountText, kCountPrefix + std::to_string(line.Count));
        if (cell.Icon && sprites)
            cell.Icon->set_sprite(sprites->GetLoadedSprite(ShopOffer::kSheet, "effect_" + std::to_string(line.Kind)));
        // Switched on again for each shown row, because an earlier rebuild may have hidden it when
        // this row was the last one.
        if (cell.Separator)
            cell.Separator->SetActive(true);
        last = m_Cells[i];
        log += " " + name + " " + line.Value + " " + kCountPrefix + std::to_string(line.Count) + ";";
    }
    // Which row comes last is known only after the loop, so its separator is removed here.
    if (last && last->Separator)
        last->Separator->SetActive(false);
    if (EmptyMarker)
        EmptyMarker->SetActive(next == 0);
    Log(next == 0 ? log + " none" : log);
    OnRefresh();
}

void ProductBonusMenu::OnRefresh()
{
    // An opener that is absent or not a WindowFrame makes the cast null, and the title is then
    // left alone.
    if (auto* host = dynamic_cast<WindowFrame*>(Opener.Get()))
        host->SetTitle(GetTitle(), std::string(), std::string());
}

// Repeated calls with the same value do nothing, so OnDestroy can follow OnClosed without removing
// twice. Removal passes a newly bound handler, so it relies on two bindings of the same object and
// method comparing equal.
void ProductBonusMenu::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || on == m_Subscribed)
        return;
    const auto added = GameEvent095Handler::Bind<&ProductBonusMenu::OnAugmentAdded>(OrvanEngine::RefTo(this));
    if (on)
        events->add_AugmentAdded(added);
    else
        events->remove_AugmentAdded(added);
    m_Subscribed = on;
}

void ProductBonusMenu::OnAugmentAdded(Player*, const std::string&) { Rebuild(); }
} // namespace Game
