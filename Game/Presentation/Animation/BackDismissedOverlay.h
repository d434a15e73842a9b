#pragma once
// An animated overlay closed by the back action in two steps: the first back
// sends its animator to the exit state, a back while it is there closes it.
// Its label reads the upper-cased localised hint.
#include <cstdint>

#include "ScriptApi/Animator.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/System.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class BackDismissedOverlay : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kLabelKey = "overlay.back_hint";
    OrvanEngine::Ref<OrvanEngine::Animator> animator;
    int32_t exitHash = 0;
    OrvanEngine::Ref<OrvanEngine::String> exitStateName;
    OrvanEngine::Ref<OrvanEngine::UI::Text> label;

    void Start();
    void OnBack();

private:
    bool m_Pushed = false;
};
} // namespace Game
