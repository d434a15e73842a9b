#pragma once
// The scroll view that tells how far its content moved: every frame in which the
// normalized position changed, its listeners get the vertical change in the view's
// own units. It starts at the horizontal middle and the vertical bottom.
#include "Game/Base/Delegate.h"
#include "ScriptApi/Vector2.h"
#include "UILibrary/Controls/ScrollRect.h"

namespace Game
{
class TrackedScrollRect : public OrvanEngine::UI::ScrollRect
{
public:
    using ScrollDistanceHandler = Delegate<void(float)>;

    void add_Scrolled(const ScrollDistanceHandler& h) { m_Scrolled += h; }
    void remove_Scrolled(const ScrollDistanceHandler& h) { m_Scrolled -= h; }

    void Awake() override;
    void Start() override;
    // Engine message: the check of the position against the last one seen.
    void Update();

    OrvanEngine::Vector2 get_LastPosition() const { return m_LastPosition; }

private:
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_ViewRectOwn;
    OrvanEngine::Vector2 m_LastPosition{0.0f, 0.0f};
    MulticastDelegate<void(float)> m_Scrolled;
};

void RegisterTrackedScrollRectClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
