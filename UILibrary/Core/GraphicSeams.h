#pragma once
// What the controls and the event side ask of the drawing side of the UI library:
// graphics, images, texts and raw images, the per-frame canvas rebuild, the layout
// rebuilder and a way to add graphics to a new object. The controls hold their
// graphics as components and reach them only through these interfaces, so they build
// and run before, and without, any particular drawing code.
//
// The drawing side implements them: a drawn component derives from its interface as
// a second C++ base (class Image : public MaskableGraphic, public IImage, with
// Graphic : public UIBehaviour, public IGraphic), so AsGraphic(component) finds it by
// a dynamic cast; and it installs its registry, its rebuilder and its factory once at
// start (Install...). Until something is installed, the calls below do nothing and
// the factory adds nothing.
#include <cstdint>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/Font.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Sprite.h"
#include "ScriptApi/TextGenerator.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Vector2.h"

namespace OrvanEngine
{
class Camera;
}

namespace OrvanEngine::UI
{
// The nine text alignments, upper left 0 to lower right 8, row by row.
enum class TextAnchor : int32_t
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// The phases of one canvas update, in the order they run.
enum class CanvasUpdate : int32_t
{
    Prelayout = 0,
    Layout = 1,
    PostLayout = 2,
    PreRender = 3,
    LatePreRender = 4,
    MaxUpdateValue = 5,
};

// Everything the per-frame rebuild visits. An element is a script object (a
// component, or a pooled record of the layout rebuilder): ElementObject gives it, so
// a registry can hold it by a Ref while it is queued.
class ICanvasElementIdentity;
class ICanvasElement
{
public:
    virtual ~ICanvasElement() = default;
    virtual void Rebuild(CanvasUpdate executing) = 0;
    virtual Ref<Transform> get_transform() const = 0;
    virtual void LayoutComplete() = 0;
    virtual void GraphicUpdateComplete() = 0;
    virtual bool IsDestroyed() const = 0;
    virtual ScriptObject* ElementObject() = 0;
    // The element's own sameness in the rebuild queues, where it has one: asked on every
    // queueing, where a cross-cast compared type names.
    virtual const ICanvasElementIdentity* ElementIdentity() const { return nullptr; }
};

// The canvas update registry as the controls use it.
class ICanvasUpdateRegistry
{
public:
    virtual ~ICanvasUpdateRegistry() = default;
    virtual void RegisterCanvasElementForLayoutRebuild(ICanvasElement* element) = 0;
    virtual bool TryRegisterCanvasElementForLayoutRebuild(ICanvasElement* element) = 0;
    virtual void RegisterCanvasElementForGraphicRebuild(ICanvasElement* element) = 0;
    virtual bool TryRegisterCanvasElementForGraphicRebuild(ICanvasElement* element) = 0;
    virtual void UnRegisterCanvasElementForRebuild(ICanvasElement* element) = 0;
    virtual bool IsRebuildingLayout() const = 0;
    virtual bool IsRebuildingGraphics() const = 0;
};

// The layout rebuilder as the controls use it: the one way to ask for a new layout.
class ILayoutRebuilder
{
public:
    virtual ~ILayoutRebuilder() = default;
    virtual void MarkLayoutForRebuild(const Ref<RectTransform>& rect) = 0;
    virtual void ForceRebuildLayoutImmediate(const Ref<RectTransform>& layoutRoot) = 0;
};

// A drawn element.
class IGraphic
{
public:
    virtual ~IGraphic() = default;
    virtual Color get_color() const = 0;
    virtual void set_color(Color value) = 0;
    // Fades the canvas renderer's own colour (not the vertex colour) to the target.
    virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha) = 0;
    virtual void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) = 0;
    virtual bool get_raycastTarget() const = 0;
    virtual void set_raycastTarget(bool value) = 0;
    // The canvas renderer's drawing depth; -1 when not drawn.
    virtual int32_t get_depth() const = 0;
    virtual Ref<RectTransform> get_rectTransform() const = 0;
    virtual Ref<CanvasRenderer> get_canvasRenderer() const = 0;
    virtual Ref<Canvas> get_canvas() const = 0;
    // The raycast filters beside the element (its own and the canvas groups' answers).
    virtual bool Raycast(Vector2 screenPoint, const Ref<Camera>& eventCamera) = 0;
    virtual void SetAllDirty() = 0;
    virtual void SetNativeSize() = 0;
};

enum class ImageType : int32_t
{
    Simple = 0,
    Sliced = 1,
    Tiled = 2,
    Filled = 3,
};

enum class ImageFillMethod : int32_t
{
    Horizontal = 0,
    Vertical = 1,
    Radial90 = 2,
    Radial180 = 3,
    Radial360 = 4,
};

class IImage
{
public:
    virtual ~IImage() = default;
    virtual Ref<Sprite> get_sprite() const = 0;
    virtual void set_sprite(const Ref<Sprite>& value) = 0;
    // Shown in place of the sprite while set (the sprite swap of the controls).
    virtual Ref<Sprite> get_overrideSprite() const = 0;
    virtual void set_overrideSprite(const Ref<Sprite>& value) = 0;
    virtual ImageType get_type() const = 0;
    virtual void set_type(ImageType value) = 0;
    virtual ImageFillMethod get_fillMethod() const = 0;
    virtual void set_fillMethod(ImageFillMethod value) = 0;
    virtual int32_t get_fillOrigin() const = 0;
    virtual void set_fillOrigin(int32_t value) = 0;
    virtual float get_fillAmount() const = 0;
    virtual void set_fillAmount(float value) = 0;
};

enum class FontStyle : int32_t
{
    Normal = 0,
    Bold = 1,
    Italic = 2,
    BoldAndItalic = 3,
};

class IText
{
public:
    virtual ~IText() = default;
    virtual Ref<String> get_text() const = 0;
    virtual void set_text(const Ref<String>& value) = 0;
    virtual Ref<Font> get_font() const = 0;
    virtual void set_font(const Ref<Font>& value) = 0;
    virtual int32_t get_fontSize() const = 0;
    virtual void set_fontSize(int32_t value) = 0;
    virtual TextAnchor get_alignment() const = 0;
    virtual void set_alignment(TextAnchor value) = 0;
    virtual bool get_supportRichText() const = 0;
    virtual void set_supportRichText(bool value) = 0;
    // The built-in default font.
    virtual void AssignDefaultFont() = 0;
    virtual FontStyle get_fontStyle() const { return FontStyle::Normal; }
    virtual void set_fontStyle(FontStyle) {}
    // The layout of the shown string (characters and lines in generated units), null
    // when nothing lays it out; the settings it is made with for a rectangle of the
    // given size; generated units per local unit.
    virtual Ref<TextGenerator> cachedTextGenerator() { return nullptr; }
    virtual TextGenerationSettings GetGenerationSettings(Vector2 extents) const
    {
        (void)extents;
        return {};
    }
    virtual float pixelsPerUnit() const { return 1.0f; }
};

class IRawImage
{
public:
    virtual ~IRawImage() = default;
    virtual Ref<Texture> get_texture() const = 0;
    virtual void set_texture(const Ref<Texture>& value) = 0;
    virtual Rect get_uvRect() const = 0;
    virtual void set_uvRect(Rect value) = 0;
};

// Adds the drawing side's components to an object; each returns the new component
// (which implements the matching interface), null when nothing could be added.
class IGraphicFactory
{
public:
    virtual ~IGraphicFactory() = default;
    virtual Ref<Component> AddImage(const Ref<GameObject>& go) = 0;
    virtual Ref<Component> AddText(const Ref<GameObject>& go) = 0;
    virtual Ref<Component> AddRawImage(const Ref<GameObject>& go) = 0;
    // A stencil mask over the object's graphic.
    virtual Ref<Component> AddMask(const Ref<GameObject>& go, bool showMaskGraphic) = 0;
};

// The component as each interface; null for null, a destroyed component, or another class.
IGraphic* AsGraphic(const Ref<Component>& component);
IImage* AsImage(const Ref<Component>& component);
IText* AsText(const Ref<Component>& component);
IRawImage* AsRawImage(const Ref<Component>& component);

// The installed implementations (the drawing side installs them once at start; tests
// install recording ones and put back what was there). Null uninstalls.
void InstallCanvasUpdateRegistry(ICanvasUpdateRegistry* registry);
void InstallLayoutRebuilder(ILayoutRebuilder* rebuilder);
void InstallGraphicFactory(IGraphicFactory* factory);
// Never null: without an installation, a registry and a rebuilder that do nothing and
// a factory that adds nothing.
ICanvasUpdateRegistry& CanvasUpdates();
ILayoutRebuilder& LayoutRebuilds();
IGraphicFactory& GraphicFactory();
} // namespace OrvanEngine::UI
