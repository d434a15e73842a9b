#pragma once
// Switches a legacy Animation between an on look (its first state) and an off
// look (its second), each played from the start at full weight.
#include <optional>
#include <string>
#include <vector>

#include "ScriptApi/Animation.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class AnimationToggle : public OrvanEngine::MonoBehaviour
{
public:
    void Awake();
    // The same state again does nothing; with one state only, off leaves every state off.
    void SetState(bool on);
    const std::vector<std::string>& get_ClipNames() const { return m_ClipNames; }
    std::optional<bool> get_LastState() const { return m_LastState; }

private:
    OrvanEngine::Ref<OrvanEngine::Animation> m_Animation;
    std::vector<std::string> m_ClipNames;
    std::optional<bool> m_LastState;
};
} // namespace Game
