#pragma once
// Forwards a tap to chosen screen elements directly, even while the menu
// side's input controller is switched off: the owner calls Process once a
// frame and then reads the targets' done flags. Only the first live target is
// served. The pointer, the input controller and the elements come through
// small interfaces (the menu side's, or a test's).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ScriptApi/Vector3.h"

namespace Game
{
enum class TapEvent : int32_t
{
    Enter,
    Down,
    Up,
    Submit,
};

// A screen element: whether it still exists, whether a screen point lies in
// its rectangle (seen by the menu camera), and the pointer events sent up its
// parent chain.
class ITapElement
{
public:
    virtual ~ITapElement() = default;
    virtual bool IsAlive() const = 0;
    virtual bool Contains(OrvanEngine::Vector2 screenPoint) const = 0;
    virtual void Send(TapEvent event) = 0;
};

// The raw pointer and the menu side's input controller.
class ITapInput
{
public:
    virtual ~ITapInput() = default;
    virtual bool MouseButtonDown() = 0;
    virtual bool MouseButtonUp() = 0;
    virtual int32_t TouchCount() = 0;
    // Touch 0's phase: 0 began, 3 ended, 4 cancelled.
    virtual int32_t TouchPhase() = 0;
    virtual OrvanEngine::Vector2 PointerPosition() = 0;
    virtual bool get_InputEnabled() = 0;
    virtual void set_InputEnabled(bool on) = 0;
};

struct TapTarget
{
    bool Done = false;
    std::shared_ptr<ITapElement> Rect;
};

class TapRelay
{
public:
    TapRelay(std::vector<std::shared_ptr<TapTarget>> targets, std::shared_ptr<ITapInput> input) : Targets(std::move(targets)), m_Input(std::move(input)) {}

    const std::vector<std::shared_ptr<TapTarget>> Targets;

    void Process();
    void FindLiveTargets(std::shared_ptr<TapTarget>& first, int32_t& count) const;
    static bool IsPressStarted(ITapInput& input);
    static bool IsReleased(ITapInput& input);

private:
    void Press(TapTarget& target);
    void Release(TapTarget& target);
    std::shared_ptr<ITapInput> m_Input;
};
} // namespace Game
