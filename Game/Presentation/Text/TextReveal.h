#pragma once
// A text revealed character by character: `LimitVisibleCharacters` keeps the
// first n character quads of its graphic's mesh (the text-effect kit's limit;
// a new count rebuilds the text's vertices, the same count does nothing), and
// `LoopingTextReveal` sets that count from its own clock at ten characters a
// second, shows the whole text for a tenth of a second and starts over.
#include <cstdint>

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/TextEffects.h"
#include "UILibrary/Graphics/MeshEffects.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class LimitVisibleCharacters : public OrvanEngine::UI::BaseMeshEffect
{
public:
    int32_t get_visibleCharacterCount() const { return m_Limit.VisibleCount(); }
    void set_visibleCharacterCount(int32_t count);
    void ModifyMesh(OrvanEngine::UI::VertexHelper& vh) override;
    using OrvanEngine::UI::BaseMeshEffect::ModifyMesh;

private:
    OrvanEngine::VisibleCharacterLimit m_Limit;
};

class LoopingTextReveal : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kCharactersPerSecond = 10.0f;
    float elapsed = 0.0f;
    void Awake();
    void Update();
    // One frame of `frameTime` scaled seconds.
    void Advance(float frameTime);

private:
    // Found in Awake; a part the object did not have yet is looked for again until it is there.
    OrvanEngine::Ref<OrvanEngine::UI::Text> m_Text;
    OrvanEngine::Ref<LimitVisibleCharacters> m_Limit;
};
} // namespace Game
