/*
 * Decides what a shop tile shows and writes it to its widgets. Bind takes the record and the click
 * listener, draws the icon, progress, badge and caption, and hands the price line to SetPrice,
 * which can also be called alone to refresh a price. Both go through ShopCellLook::Decide, which
 * turns a record into show and hide choices without touching a widget. Bind must come first, since
 * SetPrice writes the new price into the bound record. Remembered label texts and the currency
 * sprite keep repeated refreshes from rewriting what is already shown.
 */
#include "Game/Shop/ShopCell.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/UiServiceRegistry.h"

namespace Game
{
namespace
{
OrvanEngine::Ref<OrvanEngine::Sprite> ShopCellSprite(const SpriteRef& ref)
{
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    return cache ? cache->GetLoadedSprite(ref.Sheet(), ref.Sprite()) : nullptr;
}

void ShopCellActive(const OrvanEngine::Ref<OrvanEngine::GameObject>& go, bool on)
{
    if (go)
        go->SetActive(on);
}

void ShopCellText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, const std::string& value)
{
    if (text)
        text->set_text(OrvanEngine::String::New(value));
}

// The price line is set again at every refresh of its screen, mostly to what it shows already:
// a label is written (a new engine string) only when its text changes.
void ShopCellTextOnce(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, const std::string& value, std::optional<std::string>& shown)
{
    // The check trusts shown to match the label, so text written to it some other way would go
    // unnoticed until Bind clears the memory.
    if (!text || (shown && *shown == value))
        return;
    text->set_text(OrvanEngine::String::New(value));
    shown = value;
}

void ShopCellShade(const OrvanEngine::Ref<OrvanEngine::UI::Image>& image, bool greyed)
{
    if (image)
        image->set_material(greyed ? Ui::ServiceRegistry::get_DisabledMaterial() : nullptr);
}
} // namespace

ShopCellLook ShopCellLook::Decide(const ShopCellData& data, int32_t defaultFontSize)
{
    ShopCellLook look;
    look.EmptySlot = !data.Icon.has_value();
    // An empty slot keeps progress, badge and caption off even when the record has text for them;
    // the price line below is decided either way.
    if (!look.EmptySlot)
    {
        look.ProgressShown = data.Progress >= 0.0f;
        look.ProgressFull = look.ProgressShown && data.Progress >= 1.0f;
        look.ProgressLabel = look.ProgressShown && !data.ProgressText.empty();
        look.Badge = !data.BadgeText.empty();
        look.CaptionShown = !data.Caption.empty();
        look.SubcaptionShown = !data.Subcaption.empty();
    }
    look.PriceLabel = !data.PriceText.empty();
    // A price text hides the row (-1). Otherwise counts 0 to 5 pass through and anything else
    // gives 0: a count of 3 lights three icons, while 7 or the default -1 leaves the row active
    // with none lit.
    look.RowIcons = look.PriceLabel ? -1 : data.IconCount >= 0 && data.IconCount <= static_cast<int32_t>(ShopCell::kRowIcons) ? data.IconCount : 0;
    look.FontSize = data.FontSize >= 0 ? data.FontSize : defaultFontSize;
    look.AmountWithIcon = !data.AmountText.empty() && data.CurrencyIcon.has_value();
    look.PlainAmount = !data.AmountText.empty() && !data.CurrencyIcon.has_value();
    look.Interactable = data.Interactable;
    look.Greyed = data.Greyed;
    return look;
}

void ShopCell::Awake()
{
    // Bind calls this too, so the guard keeps the click handler from being added twice, which
    // would run the listener twice for one click. It also keeps the default font size from being
    // read back after SetPrice has changed it.
    if (m_Awake)
        return;
    m_Awake = true;
    if (PriceLabel)
        m_DefaultFontSize = PriceLabel->get_fontSize();
    if (Button)
        Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ShopCell::OnClick));
}

void ShopCell::Bind(const OrvanEngine::Ref<ShopCellData>& data, Listener listener)
{
    Awake();
    if (!data)
        ThrowNullReference("A shop cell was bound to no record");
    m_Data = data;
    m_Listener = std::move(listener);
    // Forgetting what was shown makes SetPrice write afresh for the new record instead of relying
    // on the last one's texts.
    m_OnPriceLabel.reset();
    m_OnAmountLabel.reset();
    m_OnPlainAmountLabel.reset();
    m_OnCurrencyImage.reset();
    const ShopCellLook look = ShopCellLook::Decide(*data, m_DefaultFontSize);
    ShopCellActive(EmptySlot, look.EmptySlot);
    if (Icon)
    {
        Icon->set_enabled(!look.EmptySlot);
        if (data->Icon)
            Icon->set_sprite(ShopCellSprite(*data->Icon));
    }
    ShopCellActive(ProgressBar, look.ProgressShown);
    if (look.ProgressShown)
    {
        if (ProgressLabel)
        {
            ProgressLabel->set_enabled(look.ProgressLabel);
            ShopCellText(ProgressLabel, data->ProgressText);
        }
        if (ProgressFill)
        {
            ProgressFill->set_sprite(ShopCellSprite(SpriteRef{kFillSheet, look.ProgressFull ? kFullFill : kPartFill}));
            // Progress of 1.5 fills the bar to 1.0; the record keeps its own value.
            ProgressFill->set_fillAmount(data->Progress > 1.0f ? 1.0f : data->Progress);
        }
    }
    ShopCellActive(NoBadge, !look.Badge);
    ShopCellActive(Badge, look.Badge);
    if (look.Badge)
        ShopCellText(BadgeLabel, data->BadgeText);
    ShopCellActive(CaptionRoot, look.CaptionShown);
    if (look.CaptionShown)
        ShopCellText(Caption, data->Caption);
    SetPrice(data->PriceText, data->AmountText, data->CurrencyIcon, data->Interactable, data->Greyed);
}

void ShopCell::SetPrice(const std::string& priceText, const std::string& amountText, const std::optional<SpriteRef>& currencyIcon, bool interactable, bool greyed)
{
    if (!m_Data)
        ThrowNullReference("A shop cell's price was set before it was bound");
    // The bound record is updated first because Decide reads it; whoever shares that record sees
    // the new price too.
    m_Data->PriceText = priceText;
    m_Data->AmountText = amountText;
    m_Data->CurrencyIcon = currencyIcon;
    m_Data->Interactable = interactable;
    m_Data->Greyed = greyed;
    const ShopCellLook look = ShopCellLook::Decide(*m_Data, m_DefaultFontSize);
    if (PriceLabel)
    {
        PriceLabel->set_enabled(look.PriceLabel);
        if (look.PriceLabel)
        {
            PriceLabel->set_fontSize(look.FontSize);
            ShopCellTextOnce(PriceLabel, priceText, m_OnPriceLabel);
        }
    }
    ShopCellActive(IconRow, look.RowIcons >= 0);
    const auto row = RowIcons();
    for (size_t j = 0; j < row.size(); ++j)
        if (row[j])
        {
            // With RowIcons at 3, icons 0 to 2 are enabled; -1 and 0 disable them all.
            row[j]->set_enabled(static_cast<int32_t>(j) < look.RowIcons);
            ShopCellShade(row[j], greyed);
        }
    if (Button)
        Button->set_interactable(interactable);
    ShopCellShade(Icon, greyed);
    if (CurrencyIconImage)
    {
        CurrencyIconImage->set_enabled(look.AmountWithIcon);
        if (currencyIcon && (!m_OnCurrencyImage || *m_OnCurrencyImage != *currencyIcon))
        {
            CurrencyIconImage->set_sprite(ShopCellSprite(*currencyIcon));
            m_OnCurrencyImage = currencyIcon;
        }
        ShopCellShade(CurrencyIconImage, greyed);
    }
    if (AmountLabel)
    {
        AmountLabel->set_enabled(look.AmountWithIcon);
        ShopCellTextOnce(AmountLabel, amountText, m_OnAmountLabel);
    }
    if (PlainAmountLabel)
    {
        PlainAmountLabel->get_gameObject()->SetActive(look.PlainAmount);
        ShopCellTextOnce(PlainAmountLabel, amountText, m_OnPlainAmountLabel);
    }
}

void ShopCell::OnClick()
{
    if (m_Listener)
    {
        // The listener may bind this cell again and replace m_Listener; the copy keeps the running
        // function alive until it returns.
        const Listener listener = m_Listener;
        listener(this);
    }
}
} // namespace Game
