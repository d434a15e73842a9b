/*
 * Fills small list rows, cells and buttons from values passed in by their callers. Texts and
 * sprites go through two shared helpers that tolerate an unset widget, a missing cache and an
 * empty sprite name, so a partly wired widget still binds. Where a sprite is not found, the icon's
 * object is switched off rather than left showing the previous picture. Some widgets keep state
 * between calls, so order matters: a button needs Setup before its label or look can change, a
 * ranking row needs Bind before its score or online mark is refreshed, and the claim block
 * compares each request with what it last drew.
 */
#include "Game/Shop/ShopPanelWidgets.h"

#include <climits>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/BossHunt/BossHuntRules.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Rewards/CardOffers.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
// Lives at namespace scope because get_CurrentButton returns a reference, which must stay valid
// when no row is current.
const OrvanEngine::Ref<OrvanEngine::UI::Button> kNoActionButton;

// Loads the sheet on first use, then looks the sprite up in it. Null means no cache, an empty name
// or no such sprite, and callers treat all three alike.
OrvanEngine::Ref<OrvanEngine::Sprite> RankingRowSprite(const char* sheet, const std::string& name)
{
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    if (!cache || name.empty())
        return nullptr;
    if (!cache->IsSheetLoaded(sheet))
        cache->LoadSheet(sheet);
    return cache->GetLoadedSprite(sheet, name);
}

void RankingRowText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, const std::string& value)
{
    if (text)
        text->set_text(OrvanEngine::String::New(value));
}
} // namespace

void AugmentCell::CacheIconPositions()
{
    // Only the first pass may read the transforms: Bind lays the stars out afterwards, so a later
    // read could take moved places for the authored ones.
    if (!m_IconPositions.empty())
        return;
    m_IconRow.clear();
    // An unset star is skipped in both lists, which keeps them parallel: with Star3 unset, index 2
    // is Star4 in each.
    for (const OrvanEngine::Ref<OrvanEngine::UI::Image>& star : {Star1, Star2, Star3, Star4, Star5})
        if (star)
        {
            m_IconRow.push_back(star);
            m_IconPositions.push_back(star->get_transform()->get_localPosition());
        }
}

bool AugmentCell::Bind(const Item& item)
{
    CacheIconPositions();
    RankingRowText(NameText, LocalizedText::Get(item.Name));
    // The first effect the item gives; an item without one has nothing to describe.
    m_Description = item.Modifiers.Entries.empty() ? std::string() : MenuHelper::FormatEffectDescription(item.Modifiers.Entries.front(), false);
    RankingRowText(DescriptionText, m_Description);
    const OrvanEngine::Ref<OrvanEngine::Sprite> icon = RankingRowSprite(Item::kIconSheet, item.get_SpriteName());
    if (Icon)
    {
        Icon->get_gameObject()->SetActive(icon != nullptr);
        if (icon)
            Icon->set_sprite(icon);
    }
    MenuHelper::LayoutIconRow(m_IconRow, m_IconPositions, item.get_StarCount(), false);
    return icon != nullptr;
}

bool NamedIconCell::Bind(const NamedIconDefinition& definition)
{
    RankingRowText(Label, LocalizedText::Get(definition.nameKey));
    const OrvanEngine::Ref<OrvanEngine::Sprite> icon = RankingRowSprite(kSheet, definition.sprite);
    if (Icon)
    {
        Icon->get_gameObject()->SetActive(icon != nullptr);
        if (icon)
            Icon->set_sprite(icon);
    }
    // A definition with an empty sprite name still succeeds, although its icon is hidden; only a
    // named sprite that was not found gives false.
    return icon || definition.sprite.empty();
}

const OrvanEngine::Color RankingRow::kNormalColour(34.0f / 255.0f, 36.0f / 255.0f, 64.0f / 255.0f, 0.2f);
const OrvanEngine::Color RankingRow::kHighlightColour(90.0f / 255.0f, 96.0f / 255.0f, 150.0f / 255.0f, 0.2f);

void RankingRow::Awake()
{
    // Bind calls this too, so a row bound before the engine wakes it has its status sprites; the
    // flag keeps the lookup to one run.
    if (m_Made)
        return;
    m_Made = true;
    m_OnlineIcon = RankingRowSprite(kIconSheet, kOnlineSprite);
    m_OfflineIcon = RankingRowSprite(kIconSheet, kOfflineSprite);
}

void RankingRow::Bind(const RankingRowEntry& entry, bool highlighted)
{
    const std::shared_ptr<IAppServices>& clock = GameplaySeams::AppServices();
    Bind(entry, highlighted, clock ? clock->GetUnixTime() : 0);
}

void RankingRow::Bind(const RankingRowEntry& entry, bool highlighted, int64_t now)
{
    Awake();
    if (Background)
        Background->set_color(highlighted ? kHighlightColour : kNormalColour);
    // Stored before the updates below, which read the score and last-seen time from the member and
    // not from the parameter.
    m_Entry = entry;
    RankingRowText(NameText, entry.name);
    UpdateOnlineIcon(now);
    const OrvanEngine::Ref<OrvanEngine::Sprite> avatar = RankingRowSprite(kAvatarSheet, entry.avatar);
    if (AvatarImage)
    {
        AvatarImage->get_gameObject()->SetActive(avatar != nullptr);
        if (avatar)
            AvatarImage->set_sprite(avatar);
    }
    UpdateScore(now);
}

void RankingRow::UpdateScore(int64_t now)
{
    RankingRowText(ScoreText, std::to_string(m_Entry.score));
    UpdateOnlineIcon(now);
}

void RankingRow::UpdateOnlineIcon(int64_t now)
{
    // A last-seen time in the future counts as now; one too far back to subtract as never.
    int64_t ago = 0;
    // With now at 1000, a last-seen time of 900 is 100 seconds ago and online, while 880 is
    // exactly 120 and offline. The flag is set before the image check, so get_ShowsOnline is right
    // even without an image.
    m_Online = !__builtin_sub_overflow(now, m_Entry.lastSeen, &ago) && ago < kOnlineSeconds;
    if (!OnlineImage)
        return;
    // Switched on again because HideRankingParts may have hidden it on an earlier use of the row.
    OnlineImage->get_gameObject()->SetActive(true);
    OnlineImage->set_sprite(m_Online ? m_OnlineIcon : m_OfflineIcon);
}

void RankingRow::HideRankingParts()
{
    if (OnlineImage)
        OnlineImage->get_gameObject()->SetActive(false);
    if (AvatarImage)
        AvatarImage->get_gameObject()->SetActive(false);
}

void MenuActionButton::Hide()
{
    if (FirstRow)
        FirstRow->SetActive(false);
    if (SecondRow)
        SecondRow->SetActive(false);
}

void MenuActionButton::Setup(const std::string& label, const OrvanEngine::ScriptAction<>& onClick)
{
    if (FirstRow)
        FirstRow->SetActive(true);
    // Must precede SetLabel, which ignores the text while the current row is -1.
    m_Current = 0;
    SetLabel(label);
    if (FirstButton)
        FirstButton->get_onClick()->AddListener(onClick);
}

const OrvanEngine::Ref<OrvanEngine::UI::Button>& MenuActionButton::get_CurrentButton() const
{
    return m_Current == 0 ? FirstButton : m_Current == 1 ? SecondButton : kNoActionButton;
}

void MenuActionButton::SetInteractable(bool interactable, const OrvanEngine::Ref<OrvanEngine::Material>& material)
{
    if (const auto& button = get_CurrentButton())
        button->set_interactable(interactable);
    // The empty fallback makes this expression a temporary copy, which the const reference keeps
    // alive to the end of the function.
    const auto& image = m_Current == 0 ? FirstImage : m_Current == 1 ? SecondImage : OrvanEngine::Ref<OrvanEngine::UI::Image>();
    if (image)
        image->set_material(material);
}

void MenuActionButton::SetLabel(const std::string& text)
{
    // Before any set-up this picks SecondLabel, and the check for a row of at least 0 keeps it
    // from being written.
    const auto& label = m_Current == 0 ? FirstLabel : SecondLabel;
    if (m_Current >= 0 && label)
        label->set_text(OrvanEngine::String::New(text));
}

// The name returned is a text key still to be localised. An augment of kind 7 gives the sprite
// "effect_7".
std::optional<RunRewardLook> RunRewardLook::Find(const std::string& key)
{
    // The run's augments are found in the balance first, then among the cards.
    if (const AugmentDefinition* augment = Core::ServiceRegistry::get_Balance().FindAugment(key))
        return RunRewardLook{BonusDisplays::Get(augment->ModifierKind).nameKey, "Shop", "effect_" + std::to_string(augment->ModifierKind)};
    if (const CardDefinition* card = CardTable::Current().Find(key))
        return RunRewardLook{card->name, "Rewards", card->icon};
    return std::nullopt;
}

bool RunRewardRow::Bind(const RunAugmentSet& rewards, const std::string& key)
{
    const std::optional<RunRewardLook> look = RunRewardLook::Find(key);
    // An unknown key is shown as it stands, neither localised nor lower-cased.
    m_Name = look ? TextUtils::ToLower(LocalizedText::Get(look->nameKey)) : key;
    m_Percent = MenuHelper::FormatPercent(true, rewards.GetFirstKindValue(key) + rewards.GetSecondKindValue(key));
    RankingRowText(NameText, m_Name);
    RankingRowText(PercentText, m_Percent);
    RankingRowText(FirstCountText, kCountPrefix + std::to_string(rewards.GetFirstKindCount(key)));
    RankingRowText(SecondCountText, kCountPrefix + std::to_string(rewards.GetSecondKindCount(key)));
    const OrvanEngine::Ref<OrvanEngine::Sprite> icon = look ? RankingRowSprite(look->sheet.c_str(), look->sprite) : nullptr;
    if (Icon)
    {
        Icon->get_gameObject()->SetActive(icon != nullptr);
        if (icon)
            Icon->set_sprite(icon);
    }
    if (Marker)
        Marker->SetActive(rewards.IsNew(key));
    return icon != nullptr;
}
bool ExchangeClaimBlock::Show(double gems, int32_t left, double value)
{
    const Look look{gems, left, value};
    // An empty m_Shown equals no look, so the first call draws, as does the first after Hide. A
    // drop in left from 2 to 1 also redraws, though both labels come out the same.
    if (m_Shown == look)
        return false;
    m_Shown = look;
    ++m_Redraws;
    if (Gems)
        Gems->SetActive(true);
    RankingRowText(GemsLabel, MenuHelper::FormatNumber(gems));
    // At zero or fewer claims left only the button is hidden; the gems stay visible.
    if (left >= 1)
    {
        RankingRowText(ClaimLabel, TextUtils::ToUpper(LocalizedText::Get("shop.event.claim", TextContext().Set("amount", MenuHelper::FormatNumber(value)))));
        if (Claim)
        {
            Claim->set_interactable(true);
            // The cast gives null for a missing graphic or one that is not an image, and the
            // material is then left alone.
            if (auto* image = dynamic_cast<OrvanEngine::UI::Image*>(Claim->get_targetGraphic().Get()))
                image->set_material(nullptr);
            Claim->get_gameObject()->SetActive(true);
        }
    }
    else if (Claim)
        Claim->get_gameObject()->SetActive(false);
    return true;
}

void ExchangeClaimBlock::Hide()
{
    if (Gems)
        Gems->SetActive(false);
    if (Claim)
        Claim->get_gameObject()->SetActive(false);
    // Without this, a Show with unchanged values would return early and leave the block hidden.
    m_Shown.reset();
}
} // namespace Game
