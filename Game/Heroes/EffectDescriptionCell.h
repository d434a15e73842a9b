#pragma once
// The pooled row of one perk slot: the slot's number, the perk's icon and its
// description with the numbers filled in, on the odd or even row colour. An empty
// slot shows a placeholder; a slot that does not count now is dimmed.
#include <cstdint>
#include <optional>
#include <string>

#include "Game/Events/CharacterPerks.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class EffectDescriptionCell : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Menus/Heroes/PerkRow";
    static constexpr const char* kIndexFormat = "$index$.";
    static constexpr const char* kEmptyKey = "item.perk.empty";
    static constexpr float kActiveAlpha = 1.0f, kInactiveAlpha = 0.5f;
    // A perk slot: the perk in it, or none.
    using Slot = std::optional<IdValuePair>;

    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> DescriptionText;
    OrvanEngine::Ref<OrvanEngine::CanvasGroup> ContentGroup;
    OrvanEngine::Ref<OrvanEngine::UI::Text> IndexText;

    void Awake();
    void Set(const Slot& slot, int32_t index, bool isOddRow, bool isActive);

    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_RectTransform() const { return m_Rect; }
    void set_RectTransform(OrvanEngine::Ref<OrvanEngine::RectTransform> rect) { m_Rect = std::move(rect); }
    const Slot& get_Slot() const { return m_Slot; }
    void set_Slot(const Slot& slot) { m_Slot = slot; }

private:
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Rect;
    Slot m_Slot;
};
} // namespace Game
