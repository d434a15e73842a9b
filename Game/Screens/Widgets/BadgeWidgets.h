#pragma once
// Small behaviours screens put on their widgets: a lockable button with a count
// badge, a clamp that keeps a layout's spacing at least one unit, two markers and
// a rect cache; a button that opens the overlay window with its kept parameters.
#include <cstdint>
#include <string>

#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Controls/ScrollRect.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Selectable.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class BadgeButton : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Selectable> Button;
    OrvanEngine::Ref<OrvanEngine::GameObject> Badge;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CountLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> LockOverlay;

    void Awake();
    // The lock overlay and a badge for a count above 0; the label shows the count only when asked to.
    void SetState(bool locked, bool showCount, int32_t count);
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_Rect() const { return m_Rect; }
    void set_Rect(const OrvanEngine::Ref<OrvanEngine::RectTransform>& rect) { m_Rect = rect; }

private:
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Rect;
};

// Layout groups of its object keep a spacing of at least 1 in each direction.
class LayoutSpacingClamp : public OrvanEngine::MonoBehaviour
{
public:
    void Awake();
};

class MarkerComponentA : public OrvanEngine::MonoBehaviour
{
};
class MarkerComponentB : public OrvanEngine::MonoBehaviour
{
};

// Opens window 20 on content 9 with the kept parameters over the current window;
// without parameters it cannot be pressed.
class OverlayMenuButton : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kWindowId = 20;
    static constexpr int32_t kContentId = 9;
    OrvanEngine::Ref<OrvanEngine::UI::Selectable> Button;

    void Awake();
    void OnDestroy();
    void SetParameters(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters);
    const OrvanEngine::Ref<OrvanEngine::ScriptObject>& get_Parameters() const { return m_Parameters; }
    void OnClick();

private:
    OrvanEngine::Ref<OrvanEngine::ScriptObject> m_Parameters;
};

// Hands its overlay button a named record (the name given in the data) anchored at
// the button; an empty name leaves the button without parameters.
class NamedOverlaySource : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OverlayMenuButton> Button;
    OrvanEngine::Ref<OrvanEngine::String> DisplayName;

    void Start();
};

class RectCache : public OrvanEngine::MonoBehaviour
{
public:
    void Awake() { m_Rect = GetComponent<OrvanEngine::RectTransform>(); }
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_Rect() const { return m_Rect; }
    void set_Rect(const OrvanEngine::Ref<OrvanEngine::RectTransform>& rect) { m_Rect = rect; }

private:
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Rect;
};

// Scrolls its list towards a target row of its content, a share of the way each frame,
// until the row is inside the view; a target elsewhere, or a content no taller than
// the view, leaves the scroll position alone.
class ScrollTargetFollower : public OrvanEngine::MonoBehaviour
{
public:
    float Speed = 10.0f;
    OrvanEngine::Ref<OrvanEngine::Transform> Target;

    void Awake();
    void Update();
    const OrvanEngine::Ref<OrvanEngine::Transform>& get_Target() const { return Target; }
    void set_Target(OrvanEngine::Ref<OrvanEngine::Transform> target) { Target = std::move(target); }

private:
    OrvanEngine::Ref<OrvanEngine::UI::ScrollRect> m_Scroll;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Rect;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Content;
};
} // namespace Game
