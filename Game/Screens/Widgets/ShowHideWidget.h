#pragma once
// The base of widgets a screen shows and hides as a whole: its object's own active flag.
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class ShowHideWidget : public OrvanEngine::MonoBehaviour
{
public:
    void SetVisible(bool visible) { get_gameObject()->SetActive(visible); }
    bool IsVisible() const { return get_gameObject()->get_activeSelf(); }
};
} // namespace Game
