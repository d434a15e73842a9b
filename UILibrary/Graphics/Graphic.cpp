/*
 * Turns a component's rectangle, colour, material and texture into a mesh and settings on its
 * CanvasRenderer. Setters and lifecycle hooks only mark what is out of date and queue the graphic
 * with CanvasUpdateRegistry, which later calls Rebuild to remake the marked parts; layout requests
 * go to LayoutRebuilder instead. The cached canvas is also the key under which the graphic is
 * listed in GraphicRegistry, so the hooks unregister with the old canvas before they look up a new
 * one. The worker mesh and vertex helper are shared by all graphics, so each build has to clear
 * and refill them.
 */
#include "UILibrary/Graphics/Graphic.h"

#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypeOf.h"
#include "UILibrary/Graphics/CanvasUpdateRegistry.h"
#include "UILibrary/Graphics/GraphicInterfaces.h"
#include "UILibrary/Graphics/GraphicRegistry.h"
#include "UILibrary/Graphics/ObjectPool.h"
#include "UILibrary/Layout/LayoutComponentCache.h"
#include "UILibrary/Graphics/SetPropertyUtility.h"
#include "UILibrary/Layout/LayoutRebuilder.h"

namespace OrvanEngine::UI
{
namespace
{
// Class-wide engine references, kept for the run (never released at exit, when
// the engine is already gone).
template <class T>
Ref<T>& RunLong()
{
    // One holder exists per type T, not per caller: two functions asking for the same type would
    // share, and overwrite, one reference.
    static Ref<T>* const holder = new Ref<T>();
    return *holder;
}
} // namespace

Graphic::Graphic() = default;

Ref<Material> Graphic::defaultGraphicMaterial()
{
    Ref<Material>& m = RunLong<Material>();
    if (!m)
        m = Canvas::GetDefaultCanvasMaterial();
    return m;
}

Ref<Texture2D> Graphic::whiteTexture()
{
    Ref<Texture2D>& t = RunLong<Texture2D>();
    if (!t)
        t = Texture2D::get_whiteTexture();
    return t;
}

Ref<Mesh> Graphic::workerMesh()
{
    Ref<Mesh>& m = RunLong<Mesh>();
    // Built on first use and again whenever the reference tests false.
    if (!m)
    {
        m = New<Mesh>();
        m->set_name("Shared UI Mesh");
        m->set_hideFlags(HideFlags::HideAndDontSave);
    }
    return m;
}

VertexHelper& Graphic::sharedVertexHelper()
{
    static VertexHelper* const s_VertexHelper = new VertexHelper();
    return *s_VertexHelper;
}

void Graphic::set_color(Color value)
{
    // The colour is baked into the vertices by OnPopulateMesh, so a change asks for new geometry
    // and leaves the material alone.
    if (SetPropertyUtility::SetColor(m_Color, value))
        SetVerticesDirty();
}

int32_t Graphic::get_depth() const
{
    const Ref<CanvasRenderer> r = get_canvasRenderer();
    // -1 stands for a graphic without a renderer.
    return r ? r->get_absoluteDepth() : -1;
}

Ref<RectTransform> Graphic::get_rectTransform() const
{
    // Kept once found, even after its object is gone: only a null reference looks again.
    if (m_RectTransform.IsNullReference())
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

Ref<CanvasRenderer> Graphic::get_canvasRenderer() const
{
    if (!m_CanvasRenderer)
        m_CanvasRenderer = GetComponent<CanvasRenderer>();
    return m_CanvasRenderer;
}

Ref<Canvas> Graphic::get_canvas() const
{
    // When the search finds no canvas the field stays null, so the next call searches again.
    if (!m_Canvas)
        CacheCanvas();
    return m_Canvas;
}

void Graphic::CacheCanvas() const
{
    PooledList<Ref<Canvas>> list;
    GetComponentsInParent<Canvas>(false, list.get());
    if (list->Count() == 0)
    {
        m_Canvas = nullptr;
        return;
    }
    // Takes the first enabled canvas in the list. When canvases exist but none is enabled the
    // field is left as it was, which is why the hooks that expect a change clear it beforehand.
    for (const Ref<Canvas>& c : *list)
        if (c->get_isActiveAndEnabled())
        {
            m_Canvas = c;
            return;
        }
}

Ref<Material> Graphic::get_material() const { return m_Material ? m_Material : get_defaultMaterial(); }

void Graphic::set_material(const Ref<Material>& value)
{
    // Compares with the stored field, not with get_material: assigning the default material to a
    // graphic that has none stored still counts as a change.
    if (m_Material == value)
        return;
    m_Material = value;
    SetMaterialDirty();
}

Ref<Material> Graphic::get_materialForRendering() const
{
    PooledList<Ref<MonoBehaviour>> components;
    GetComponents<MonoBehaviour>(components.get());
    Ref<Material> current = get_material();
    // The modifiers form a chain in component order, each given the previous one's result: with A
    // before B the outcome is B(A(material)). The stored material is not replaced.
    for (const Ref<MonoBehaviour>& c : *components)
        if (auto* modifier = dynamic_cast<IMaterialModifier*>(c.Get()))
            current = modifier->GetModifiedMaterial(current);
    return current;
}

Ref<Texture> Graphic::get_mainTexture() const { return whiteTexture(); }

void Graphic::SetAllDirty()
{
    // Each call tests IsActive for itself. The last two both register this graphic, but the queue
    // keeps a single entry.
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetLayoutDirty()
{
    // Nothing is recorded while inactive; OnEnable marks everything dirty, so changes made in the
    // meantime are picked up then.
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    if (!m_OnDirtyLayoutCallback.IsEmpty())
        m_OnDirtyLayoutCallback();
}

void Graphic::SetVerticesDirty()
{
    if (!IsActive())
        return;
    // The flag says what to rebuild and the registration makes Rebuild run; neither is enough
    // alone.
    m_VertsDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
    if (!m_OnDirtyVertsCallback.IsEmpty())
        m_OnDirtyVertsCallback();
}

void Graphic::SetMaterialDirty()
{
    if (!IsActive())
        return;
    m_MaterialDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
    if (!m_OnDirtyMaterialCallback.IsEmpty())
        m_OnDirtyMaterialCallback();
}

void Graphic::Rebuild(CanvasUpdate update)
{
    const Ref<CanvasRenderer> renderer = get_canvasRenderer();
    // A culled graphic keeps its flags for the next time it is rebuilt uncovered.
    if (!renderer || renderer->get_cull())
        return;
    // The registry also calls this for the graphic phases after PreRender, which have nothing to
    // do here.
    if (update != CanvasUpdate::PreRender)
        return;
    if (m_VertsDirty)
    {
        UpdateGeometry();
        // Cleared only after the work, so if UpdateGeometry throws, the graphic stays marked and a
        // later registration rebuilds it.
        m_VertsDirty = false;
    }
    if (m_MaterialDirty)
    {
        UpdateMaterial();
        m_MaterialDirty = false;
    }
}

void Graphic::UpdateMaterial()
{
    // Asked again because the graphic may have become inactive between being queued and being
    // rebuilt.
    if (!IsActive())
        return;
    const Ref<CanvasRenderer> renderer = get_canvasRenderer();
    if (!renderer)
        return;
    // One material slot is used, so the count is set to 1 before index 0 is filled.
    renderer->set_materialCount(1);
    renderer->SetMaterial(get_materialForRendering(), 0);
    renderer->SetTexture(get_mainTexture());
}

void Graphic::UpdateGeometry()
{
    if (useLegacyMeshGeneration)
        DoLegacyMeshGeneration();
    else
        DoMeshGeneration();
}

void Graphic::DoMeshGeneration()
{
    VertexHelper& vh = sharedVertexHelper();
    const Ref<RectTransform> rt = get_rectTransform();
    const Rect r = rt ? rt->get_rect() : Rect();
    // A negative width or height yields no geometry, while a size of zero still goes through
    // OnPopulateMesh. The else branch must clear the helper, which may hold another graphic's
    // vertices.
    if (rt && r.width >= 0.0f && r.height >= 0.0f)
        OnPopulateMesh(vh);
    else
        vh.Clear();
    // The object's component list is listed again only when it has changed.
    const LayoutComponents held = LayoutComponentCache::Of(rt ? Ref<Component>(rt) : Ref<Component>(RefTo(this)));
    // Modifiers run in list order on the same helper, each seeing the changes of those before it,
    // and also when the helper was just cleared.
    for (const LayoutComponent& c : *held)
        if (c.meshModifier && c.component)
            c.meshModifier->ModifyMesh(vh);
    // The renderer is passed along with the mesh, so this path has no SetMesh call of its own as
    // the legacy one does.
    vh.FillMesh(workerMesh(), get_canvasRenderer());
}

void Graphic::DoLegacyMeshGeneration()
{
    const Ref<Mesh> mesh = workerMesh();
    const Ref<RectTransform> rt = get_rectTransform();
    // The same size rule as in DoMeshGeneration, applied to the mesh itself, since the modifiers
    // below take a Mesh and not a VertexHelper.
    if (rt && rt->get_rect().width >= 0.0f && rt->get_rect().height >= 0.0f)
        OnPopulateMesh(mesh);
    else
        mesh->Clear();
    {
        PooledList<Ref<MonoBehaviour>> components;
        GetComponents<MonoBehaviour>(components.get());
        for (const Ref<MonoBehaviour>& c : *components)
            if (auto* modifier = dynamic_cast<IMeshModifier*>(c.Get()))
                modifier->ModifyMesh(mesh);
    }
    // Not tested for null: Rebuild has already returned if there is no renderer.
    get_canvasRenderer()->SetMesh(mesh);
}

void Graphic::OnPopulateMesh(const Ref<Mesh>& m)
{
    VertexHelper& vh = sharedVertexHelper();
    // Goes through the vertex helper overload, so both generation paths share one description of
    // the shape.
    OnPopulateMesh(vh);
    vh.FillMesh(m);
}

void Graphic::OnPopulateMesh(VertexHelper& vh)
{
    const Rect r = GetPixelAdjustedRect();
    // A rect at (-50, -25) sized 100 by 50 gives x0 = -50, x1 = 50, y0 = -25 and y1 = 25.
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    const Color32 c = Color32::FromColor(get_color());
    vh.Clear();
    // One quad: the four corners with the helper's default normal and tangent, triangles 0 1 2 and 2 3 0.
    auto corner = [&](float x, float y, float u, float v) {
        return UIVertex{Vector3(x, y, 0.0f), VertexHelper::s_DefaultNormal, c, Vector2(u, v), Vector2(0.0f, 0.0f), VertexHelper::s_DefaultTangent};
    };
    // The order runs around the edge: bottom left, top left, top right, bottom right. The two
    // triangles rely on it, and the texture coordinates go from (0, 0) to (1, 1) along the same
    // corners.
    const UIVertex quad[4] = {corner(x0, y0, 0.0f, 0.0f), corner(x0, y1, 0.0f, 1.0f), corner(x1, y1, 1.0f, 1.0f), corner(x1, y0, 1.0f, 0.0f)};
    vh.AddUIVertexQuad(quad, 4);
}

Vector2 Graphic::PixelAdjustPoint(Vector2 point) const
{
    const Ref<Canvas> c = get_canvas();
    // Without a canvas, or with pixel snapping off, the point comes back unchanged.
    if (!c || !c->get_pixelPerfect())
        return point;
    return RectTransformUtility::PixelAdjustPoint(point, Component::get_transform(), c);
}

Rect Graphic::GetPixelAdjustedRect() const
{
    const Ref<Canvas> c = get_canvas();
    if (!c || !c->get_pixelPerfect())
        return get_rectTransform()->get_rect();
    return RectTransformUtility::PixelAdjustRect(get_rectTransform(), c);
}

void Graphic::OnEnable()
{
    // The canvas comes first because the registration on the next line is filed under it.
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), RefTo(this));
    // The result is dropped; the call is made to fill the shared holder.
    whiteTexture();
    SetAllDirty();
}

void Graphic::OnDisable()
{
    // Uses the cached canvas, the one the graphic was registered with.
    GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), RefTo(this));
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    if (const Ref<CanvasRenderer> r = get_canvasRenderer())
        r->Clear();
    // Called directly because SetLayoutDirty does nothing for an inactive graphic, yet the layout
    // around it must close the gap.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void Graphic::OnRectTransformDimensionsChange()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    // A size set by the layout phases asks for no further layout.
    SetVerticesDirty();
    if (!CanvasUpdateRegistry::IsRebuildingLayout())
        SetLayoutDirty();
}

void Graphic::OnBeforeTransformParentChanged()
{
    // Has to happen before the move, while the cached canvas and the parent chain are still the
    // old ones; the layout mark likewise reaches the old parent.
    GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), RefTo(this));
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void Graphic::OnTransformParentChanged()
{
    m_Canvas = nullptr;
    if (!IsActive())
        return;
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), RefTo(this));
    SetAllDirty();
}

void Graphic::OnCanvasHierarchyChanged()
{
    // Kept aside because the field is about to be overwritten, and unregistering needs the old
    // canvas as its key. If the search returns the same canvas, registration and mesh are left
    // alone.
    const Ref<Canvas> previous = m_Canvas;
    m_Canvas = nullptr;
    if (!IsActive())
        return;
    CacheCanvas();
    if (previous != m_Canvas)
    {
        GraphicRegistry::UnregisterGraphicForCanvas(previous, RefTo(this));
        GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), RefTo(this));
        // The mesh was made for the old canvas's scale (a text's glyph size, pixel snapping):
        // a graphic built while its canvas was switched off is built again for the one it has now.
        SetAllDirty();
    }
}

bool Graphic::Raycast(Vector2 sp, const Ref<Camera>& eventCamera)
{
    // Walks from this object towards the root, asking every canvas group and raycast filter on the
    // way; one refusal ends the walk with false.
    if (!get_isActiveAndEnabled())
        return false;
    PooledList<Ref<Component>> components;
    Ref<Transform> t = Component::get_transform();
    bool ignoreParentGroups = false;
    bool continueTraversal = true;
    while (t)
    {
        t->GetComponents<Component>(components.get());
        for (const Ref<Component>& c : *components)
        {
            // Stops the climb, not the current level: the remaining components of this object are
            // still asked.
            if (const Ref<Canvas> canvas = c.As<Canvas>(); canvas && canvas->get_overrideSorting())
                continueTraversal = false;
            if (const Ref<CanvasGroup> group = c.As<CanvasGroup>())
            {
                if (ignoreParentGroups)
                    continue;
                const bool valid = group->AcceptsRaycastAt(sp, eventCamera);
                // Set after the group itself was asked, so its own answer counts and only later
                // groups are passed over. If a child's group accepts and ignores its parents, a
                // blocking group above it no longer matters; other filters above still do.
                if (group->get_ignoreParentGroups())
                    ignoreParentGroups = true;
                if (!valid)
                    return false;
                continue;
            }
            auto* filter = dynamic_cast<ICanvasRaycastFilter*>(c.Get());
            if (!filter)
                continue;
            if (!filter->IsRaycastLocationValid(sp, eventCamera))
                return false;
        }
        t = continueTraversal ? t->get_parent() : nullptr;
    }
    return true;
}

void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
{
    CrossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha, true);
}

void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
{
    const Ref<CanvasRenderer> renderer = get_canvasRenderer();
    if (!renderer || (!useRGB && !useAlpha))
        return;
    // The runner is tied to this component at the first fade, so a graphic that never fades skips
    // the setup.
    if (!m_TweenRunnerBound)
    {
        m_ColorTweenRunner.Init(RefTo<MonoBehaviour>(this));
        m_TweenRunnerBound = true;
    }
    // The fade starts from the renderer's colour, not m_Color: it tints the finished mesh and
    // needs no rebuild.
    const Color current = renderer->GetColor();
    if (current.r == targetColor.r && current.g == targetColor.g && current.b == targetColor.b && current.a == targetColor.a)
    {
        // Already at the target, but an earlier fade may still be moving the colour away from it.
        m_ColorTweenRunner.StopTween();
        return;
    }
    ColorTween tween;
    tween.m_Duration = duration;
    tween.m_StartColor = current;
    tween.m_TargetColor = targetColor;
    tween.AddOnChangedCallback(ScriptAction<Color>(renderer, &CanvasRenderer::SetColor));
    tween.m_IgnoreTimeScale = ignoreTimeScale;
    // Both flags false was ruled out above, so the last case means alpha alone; useRGB true with
    // useAlpha false gives RGB.
    tween.m_TweenMode = useRGB && useAlpha ? ColorTween::ColorTweenMode::All
                        : useRGB           ? ColorTween::ColorTweenMode::RGB
                                           : ColorTween::ColorTweenMode::Alpha;
    m_ColorTweenRunner.StartTween(tween);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    // The zeros only fill the colour argument: with useRGB false the tween is put in Alpha mode.
    CrossFadeColor(Color(0.0f, 0.0f, 0.0f, alpha), duration, ignoreTimeScale, true, false);
}
} // namespace OrvanEngine::UI
