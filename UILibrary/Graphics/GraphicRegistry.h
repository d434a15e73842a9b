#pragma once
// The enabled graphics of every canvas, which the graphic raycaster walks.
#include <cstddef>
#include <functional>
#include <unordered_map>

#include "ScriptApi/Canvas.h"
#include "UILibrary/Graphics/IndexedSet.h"

namespace OrvanEngine::UI
{
class Graphic;

struct GraphicRefHash
{
    size_t operator()(const Ref<Graphic>& g) const noexcept { return std::hash<const void*>()(g.Get()); }
};
struct GraphicRefEqual
{
    bool operator()(const Ref<Graphic>& a, const Ref<Graphic>& b) const noexcept { return a.Get() == b.Get(); }
};
using GraphicSet = IndexedSet<Ref<Graphic>, GraphicRefHash, GraphicRefEqual>;

class GraphicRegistry
{
public:
    static GraphicRegistry& instance();
    // Ignored for a null canvas.
    static void RegisterGraphicForCanvas(const Ref<Canvas>& c, const Ref<Graphic>& graphic);
    static void UnregisterGraphicForCanvas(const Ref<Canvas>& c, const Ref<Graphic>& graphic);
    // The shared empty set for a canvas without an entry.
    static const GraphicSet& GetGraphicsForCanvas(const Ref<Canvas>& canvas);

private:
    // By instance ID: one entry per native canvas, whichever wrapper asks.
    std::unordered_map<int32_t, GraphicSet> m_Graphics;
};
} // namespace OrvanEngine::UI
