#pragma once
// Turns "this rectangle's layout is stale" into one recomputation of the layout
// tree it belongs to, in the layout phase of the canvas update: sizes bottom-up,
// then placements top-down, every horizontal pass before any vertical one.
#include <cstdint>

#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/CanvasUpdateRegistry.h"

namespace OrvanEngine::UI
{
class LayoutRebuilder final : public ScriptObject, public ICanvasElement, public ICanvasElementIdentity
{
public:
    static void MarkLayoutForRebuild(const Ref<RectTransform>& rect);
    static void ForceRebuildLayoutImmediate(const Ref<RectTransform>& layoutRoot);
    static void ReapplyDrivenProperties(Ref<RectTransform> driven) { MarkLayoutForRebuild(driven); }

    void Initialize(const Ref<RectTransform>& controller);
    void Clear();

    // ICanvasElement
    void Rebuild(CanvasUpdate executing) override;
    Ref<Transform> get_transform() const override { return m_ToRebuild; }
    void LayoutComplete() override;
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return !m_ToRebuild; }
    ScriptObject* ElementObject() override { return this; }
    // Rebuilders of one root are one element.
    const ICanvasElementIdentity* ElementIdentity() const override { return this; }
    size_t ElementHash() const override { return static_cast<size_t>(static_cast<uint32_t>(m_CachedHashCode)); }
    bool ElementEquals(const ICanvasElement& other) const override;

    int32_t GetHashCode() const { return m_CachedHashCode; }
    std::string ToString() const;

    // The rebuilder behind the controls' seam; installed by InstallUIGraphics.
    static ILayoutRebuilder& Seam();
    // Subscribes to the rect transforms' re-apply notice once.
    static void EnsureSubscribed();

private:
    static void MarkLayoutRootForRebuild(const Ref<RectTransform>& controller);
    static void PerformLayoutCalculation(const Ref<RectTransform>& rect, bool horizontal);
    static void PerformLayoutControl(const Ref<RectTransform>& rect, bool horizontal);

    Ref<RectTransform> m_ToRebuild;
    int32_t m_CachedHashCode = 0;
};
} // namespace OrvanEngine::UI
