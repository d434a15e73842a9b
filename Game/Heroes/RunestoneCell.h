#pragma once
// The pooled cell of one runestone, or of an ability's basic runestone, in the
// skill list's detail panel: icon, title, a marker for the one in use, a second
// marker for a runestone the hero's card grants, a new badge, a dimmed or full
// look and a tap callback. The owner fills a record and hands it over.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Game/Config/SpriteRef.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
struct RunestoneCellData
{
    // A runestone's key, or for a basic runestone none and the ability's id.
    std::string RunestoneKey;
    int32_t AbilityId = 0;
    std::string Title;
    OptionalSprite Icon;
    bool Interactable = true;
    bool ActiveMarker = false;
    bool Highlight = false;
    bool DisabledLook = false;
    bool NewMarker = false;
    int32_t SocketKind = 0;
    bool IsBasic() const { return RunestoneKey.empty(); }
};

class RunestoneCell : public OrvanEngine::MonoBehaviour
{
public:
    using Callback = std::function<void(RunestoneCell&)>;
    static constexpr const char* kPrefabPath = "Menus/Heroes/RunestoneCell";
    static constexpr float kHighlightAlpha = 1.0f, kPlainAlpha = 0.5f, kLockedAlpha = 0.3f;

    OrvanEngine::Ref<OrvanEngine::CanvasGroup> Group;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Frame;
    OrvanEngine::Ref<OrvanEngine::UI::Button> Button;
    OrvanEngine::Ref<OrvanEngine::GameObject> ActiveMarker;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Title;
    OrvanEngine::Ref<OrvanEngine::GameObject> NewBadge;
    OrvanEngine::Ref<OrvanEngine::GameObject> CardMarker;

    void Awake();
    void Setup(const RunestoneCellData& data, Callback callback);
    void Show(bool active, bool highlight, bool interactable, bool disabled, bool isNew, const std::string& title, int32_t socketKind);
    void OnTapped();
    // Drops the owner's callback before the cell goes back to its pool.
    void Clear() { m_Callback = nullptr; }
    // A set-up, active cell under parent from the runestone cell pool; the prefab serves when there is no pool
    // or the pool's object is no runestone cell (that one goes back).
    static OrvanEngine::Ref<RunestoneCell> Take(const OrvanEngine::Ref<OrvanEngine::Transform>& parent, const RunestoneCellData& data,
                                                Callback callback);
    // Every cell cleared, parked inactive under holder and given back to the pool (destroyed without one).
    static void GiveBack(std::vector<OrvanEngine::Ref<RunestoneCell>>& cells, const OrvanEngine::Ref<OrvanEngine::Transform>& holder);

    const RunestoneCellData& get_Data() const { return m_Data; }
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_RectTransform() const { return m_Rect; }
    // The look's opacity for the flags.
    static float AlphaFor(bool highlight, bool interactable) { return highlight ? kHighlightAlpha : interactable ? kPlainAlpha : kLockedAlpha; }

private:
    RunestoneCellData m_Data;
    Callback m_Callback;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Rect;
    bool m_Listening = false;
};
} // namespace Game
