#pragma once
// A floor's own art on the floor map, made from its prefab (the floor table
// names it) under the floor's cell: a backdrop and the art below its tinted
// root, greyed to the locked tint while the floor is not open, and a path whose
// steps (the path root's children) stand at their rest places while it is
// locked and slide off the piece's nearer side, fading, when it unlocks.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Menus/MenuDirectory.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "Game/Screens/Widgets/ColourFade.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/Image.h"

namespace Game
{
class DungeonLevelMapPiece : public OrvanEngine::MonoBehaviour
{
public:
    // Where the pieces' prefabs are, by the name the floor table gives.
    static constexpr const char* kPrefabFolder = "MapPieces/";
    static constexpr const char* kSideAnchorName = "PathSide";
    // A step waits up to this long before it slides (seconds).
    static constexpr float kMaxStepDelay = 0.3f;
    // Quadratic out, for the slide and the fade alike.
    static constexpr int32_t kStepEase = 3;

    OrvanEngine::Ref<OrvanEngine::UI::Image> Backdrop;
    OrvanEngine::Ref<OrvanEngine::RectTransform> TintedRoot;
    OrvanEngine::Ref<OrvanEngine::RectTransform> PathRoot;
    // Where an open floor's marker goes.
    OrvanEngine::Ref<OrvanEngine::RectTransform> MarkerAnchor;

    // Reads the steps (their rest places, a sequencer and a fader each, added when missing) and the tinted
    // graphics with their own colours; once only, so a pooled piece keeps what its prefab held.
    void Awake();
    // Every step back at its rest place and shown.
    void ResetElements();
    // The graphics to the locked tint (or back to their own colours) at once, or over real seconds.
    void SetLockedTint(bool locked, float duration);
    // Each step slides to the side it stands on and fades, after its own short wait.
    void AnimateElementsOut(float duration);
    bool IsAnimating();
    // A name the map may load: letters, digits and '_' only (a table's text never steers the path elsewhere).
    static bool IsPieceName(const std::string& name);
    // Where a step ends its slide, in the path root's space: just past the piece's edge on the step's side.
    static OrvanEngine::Vector2 SlideEnd(float stepX, float stepY, float pieceWidth, float stepWidth);

    size_t get_ElementCount() const { return m_Elements.size(); }
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_Element(size_t i) const { return m_Elements.at(i).rect; }
    const OrvanEngine::Vector2& get_RestPosition(size_t i) const { return m_Elements.at(i).rest; }
    size_t get_TintedCount() const { return m_Tint.get_Count(); }

private:
    struct Element
    {
        OrvanEngine::Ref<OrvanEngine::RectTransform> rect;
        OrvanEngine::Ref<TweenSequencer> sequencer;
        OrvanEngine::Ref<MenuImageFader> fader;
        OrvanEngine::Vector2 rest{};
    };
    OrvanEngine::Enumerator TintRoutine(float duration, bool locked);

    bool m_Awake = false;
    std::vector<Element> m_Elements;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_SideAnchor;
    GraphicColourFader m_Tint;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_TintRoutine;
};
} // namespace Game
