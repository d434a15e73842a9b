#pragma once
// A set of graphics faded together in real time towards the locked grey or back
// to the colours stored for them, so a map's unlock or a greyed list keeps
// moving while the game's time scale is 0. The owner runs the routine on itself.
#include <vector>

#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/Coroutine.h"
#include "UILibrary/Graphics/Graphic.h"

namespace Game
{
class GraphicColourFader
{
public:
    // The graphic's colour now is the one it goes back to; added again, it keeps the first.
    void Add(const OrvanEngine::Ref<OrvanEngine::UI::Graphic>& graphic);
    void Add(const OrvanEngine::Ref<OrvanEngine::UI::Graphic>& graphic, const OrvanEngine::Color& stored);
    void Clear();
    size_t get_Count() const { return m_Graphics.size(); }
    // The locked grey, or the graphic's stored colour.
    OrvanEngine::Color TargetOf(size_t index, bool grey) const;
    // Every graphic on its target at once; a fade under way is left to its owner to stop.
    void SetAll(bool grey);
    // Each frame every graphic moves from where it is towards its target by the timer's share, the timer
    // then counts the unscaled frame time; once it has run out each graphic stands on its target exactly.
    // A duration of 0 or less (or not a number) lands at once, without waiting a frame.
    OrvanEngine::Enumerator FadeRoutine(float duration, bool grey);
    bool get_IsFading() const { return m_Fading; }
    // The share the last step moved the graphics by (1 once ended).
    float get_Share() const { return m_Share; }
    // For an owner that stopped the routine: not fading any more, the graphics where they were.
    void Cancel() { m_Fading = false; }

private:
    std::vector<OrvanEngine::Ref<OrvanEngine::UI::Graphic>> m_Graphics;
    std::vector<OrvanEngine::Color> m_Stored;
    CountdownTimer m_Timer;
    float m_Share = 1.0f;
    bool m_Fading = false;
};
} // namespace Game
