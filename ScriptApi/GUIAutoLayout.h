#pragma once
// Automatic layout of immediate-mode controls. In the layout event each call
// records an item (its style's size and the options) inside nested rows and
// columns and gets a placeholder rectangle; when the pass ends the tree is
// measured and placed; every later event of the frame walks the same tree in
// the same order and each call gets its computed rectangle.
//
//   void OnGUI()
//   {
//       GUIAutoLayout::BeginHorizontal();
//       GUIAutoLayout::Label("Volume");
//       volume = GUIAutoLayout::HorizontalSlider(volume, 0, 1, {GUIAutoLayout::Width(120)});
//       GUIAutoLayout::EndHorizontal();
//       if (GUIAutoLayout::Button("Done"))
//           Close();
//   }
//
// A call made in a later event that the layout event did not record raises
// the argument error, which ends that component's pass only.
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <string>
#include <string_view>
#include <vector>

#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector2.h"

namespace OrvanEngine
{
// One sizing option: 0 fixed width, 1 fixed height, 2 minimum width, 3 maximum
// width, 4 minimum height, 5 maximum height, 6 horizontal stretch, 7 vertical
// stretch, 13 spacing. A value that is not finite is ignored.
struct GUILayoutOption
{
    int32_t type = 0;
    float value = 0.0f;
};
using GUILayoutOptions = std::vector<GUILayoutOption>;

// An item reads its style's sizes once, when it is recorded (or given a style).
class GUILayoutItem
{
public:
    GUILayoutItem() = default;
    GUILayoutItem(float minW, float maxW, float minH, float maxH, const Ref<GUIStyle>& style);
    GUILayoutItem(float minW, float maxW, float minH, float maxH, const Ref<GUIStyle>& style, const GUILayoutOptions& options);
    GUILayoutItem(float minW, float maxW, float minH, float maxH, const Ref<GUIStyle>& style, const GUIStyle::LayoutFacts& facts,
                  const GUILayoutOptions& options);
    GUILayoutItem(const GUILayoutItem&) = default;
    GUILayoutItem& operator=(const GUILayoutItem&) = default;
    virtual ~GUILayoutItem() = default;

    // Makes this item what the constructor with the same arguments makes, in place.
    void Reset(float minW, float maxW, float minH, float maxH, const Ref<GUIStyle>& style, const GUIStyle::LayoutFacts& facts,
               const GUILayoutOptions& options);

    float minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
    Rect rect{0, 0, 0, 0};
    int32_t stretchWidth = 0, stretchHeight = 0;

    const Ref<GUIStyle>& style() const { return m_Style; }
    void set_style(const Ref<GUIStyle>& style);
    bool IsSpace() const { return m_IsSpace; }
    // The style's margin; a container without a style of its own takes its children's outer ones.
    const GUIStyle::Offsets& margin() const { return ownMargin; }
    GUIStyle::Offsets ownMargin;
    virtual void CalcWidth() {}
    virtual void CalcHeight() {}
    virtual void SetHorizontal(float x, float width);
    virtual void SetVertical(float y, float height);
    virtual void ApplyStyleSettings();
    virtual void ApplyOptions(const GUILayoutOptions& options);
    virtual bool IsContainer() const { return false; }

    // The size last measured for this place, kept while nothing it depends on changed: the
    // style's stamp, its font and the pixel density, the text (the same string object,
    // held here), the constraints; content with an image is measured every time.
    struct Measured
    {
        uint64_t stamp = 0;
        int32_t fontID = 0;
        float pixelsPerPoint = 0;
        Ref<String> text;
        Vector2 constraints{0, 0};
        Vector2 size{0, 0};
    };
    Measured measured;

protected:
    void TakeStyle(const Ref<GUIStyle>& style, const GUIStyle::LayoutFacts& facts);
    Ref<GUIStyle> m_Style;
    GUIStyle::LayoutFacts m_Facts;
    bool m_IsNone = true, m_IsSpace = false;
};

class GUILayoutContainer : public GUILayoutItem
{
public:
    GUILayoutContainer();
    std::vector<std::shared_ptr<GUILayoutItem>> entries;
    // The children of the last layout event, reused in order by the next one's items of the same kind.
    std::vector<std::shared_ptr<GUILayoutItem>> spare;
    size_t spareCursor = 0;
    bool isVertical = true;
    bool resetCoords = false;
    float spacing = 0;
    bool isWindow = false;
    int32_t windowID = -1;
    size_t cursor = 0;
    int32_t stretchableCountX = 0, stretchableCountY = 0;
    bool heightHinted = false, widthHinted = false;
    float childMinWidth = 0, childMaxWidth = 0, childMinHeight = 0, childMaxHeight = 0;

    void CalcWidth() override;
    void CalcHeight() override;
    void SetHorizontal(float x, float width) override;
    void SetVertical(float y, float height) override;
    void ApplyOptions(const GUILayoutOptions& options) override;
    bool IsContainer() const override { return true; }

    void Add(std::shared_ptr<GUILayoutItem> item) { entries.push_back(std::move(item)); }
    // The next child; past the last one the argument error.
    const std::shared_ptr<GUILayoutItem>& GetNext();
    void ResetCursor() { cursor = 0; }
    // The spare in the next child's place when it is of kind T and held by nothing else; else null.
    // Either way the place is passed.
    template <class T>
    std::shared_ptr<T> TakeSpare();
};

class GUIScrollContainer : public GUILayoutContainer
{
public:
    float contentMinWidth = 0, contentMaxWidth = 0, contentMinHeight = 0, contentMaxHeight = 0;
    float clientWidth = 0, clientHeight = 0;
    bool scrollsHorizontally = true, scrollsVertically = true;
    bool showHorizontalBar = false, showVerticalBar = false;
    Ref<GUIStyle> horizontalBarStyle, verticalBarStyle;

    void CalcWidth() override;
    void CalcHeight() override;
    void SetHorizontal(float x, float width) override;
    void SetVertical(float y, float height) override;
};

class GUIWrappedTextItem : public GUILayoutItem
{
public:
    GUIWrappedTextItem(const Ref<GUIStyle>& style, const Ref<GUIContent>& content, const GUILayoutOptions& options);
    Ref<GUIContent> content;
    float fixedMinHeight = 0, fixedMaxHeight = 0;
    void CalcWidth() override;
    void CalcHeight() override;
};

struct GUILayoutCache
{
    GUILayoutCache();
    // The tree's root; topLevel is the container being filled (the stack's last, which holds it).
    std::shared_ptr<GUILayoutContainer> root;
    GUILayoutContainer* topLevel = nullptr;
    std::vector<std::shared_ptr<GUILayoutContainer>> containerStack;
    std::shared_ptr<GUILayoutContainer> windows;
};

class GUILayoutUtility final : public ScriptObject
{
public:
    // The layout cache of a component (or of a window) becomes current.
    static GUILayoutCache& SelectCache(int32_t id, bool window);
    static void Begin(int32_t instanceID);
    static void BeginWindow(int32_t windowID, const Ref<GUIStyle>& style, bool forceRect, float width, float height);
    static void Layout();
    static void LayoutContainer(GUILayoutContainer& container);
    static void LayoutFreeContainers();

    static Rect GetRect(const Ref<GUIContent>& content, const Ref<GUIStyle>& style, const GUILayoutOptions& options = {});
    static Rect GetRect(float width, float height, const Ref<GUIStyle>& style, const GUILayoutOptions& options = {});
    static Rect DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, const Ref<GUIStyle>& style, const GUILayoutOptions& options);
    template <class T>
    static T& BeginContainer(const Ref<GUIStyle>& style, const GUILayoutOptions& options, bool area = false);
    static void EndContainer();
    static GUILayoutCache& Current();
    // The rectangle of the item last handed out (the layout event: the placeholder).
    static Rect GetLastRect();

    static Rect GetWindowRect(int32_t windowID);
    static void MoveWindow(int32_t windowID, Rect rect);
    static const Ref<GUIStyle>& SpaceStyle();
    static constexpr Rect kPlaceholder{0, 0, 1, 1};

private:
    // GetRect once the caller has checked that it runs inside OnGUI.
    friend class GUIAutoLayout;
    static Rect GetRectInsideGUI(const Ref<GUIContent>& content, const Ref<GUIStyle>& style, const GUILayoutOptions& options);
};

class GUIAutoLayout final : public ScriptObject
{
public:
    static void Label(std::string_view text, const GUILayoutOptions& options = {});
    static void Label(std::string_view text, const Ref<GUIStyle>& style, const GUILayoutOptions& options = {});
    static void Label(const Ref<GUIContent>& content, const Ref<GUIStyle>& style, const GUILayoutOptions& options = {});
    static void Box(std::string_view text, const Ref<GUIStyle>& style, const GUILayoutOptions& options = {});
    static bool Button(std::string_view text, const GUILayoutOptions& options = {});
    static bool Button(std::string_view text, const Ref<GUIStyle>& style, const GUILayoutOptions& options = {});
    static bool Toggle(bool value, std::string_view text, const GUILayoutOptions& options = {});
    static Ref<String> TextField(const Ref<String>& text, const GUILayoutOptions& options = {});
    static Ref<String> TextField(const Ref<String>& text, int32_t maxLength, const Ref<GUIStyle>& style, const GUILayoutOptions& options = {});
    static Ref<String> TextArea(const Ref<String>& text, const GUILayoutOptions& options = {});
    static Ref<String> DoTextField(const Ref<String>& text, int32_t maxLength, bool multiline, const Ref<GUIStyle>& style, const GUILayoutOptions& options);
    static int32_t Toolbar(int32_t selected, const std::vector<std::string>& texts, const GUILayoutOptions& options = {});
    static float HorizontalSlider(float value, float leftValue, float rightValue, const GUILayoutOptions& options = {});
    static void Space(float pixels);
    static void FlexibleSpace();
    static void BeginHorizontal(const GUILayoutOptions& options = {});
    static void BeginHorizontal(const Ref<GUIContent>& content, const Ref<GUIStyle>& style, const GUILayoutOptions& options = {});
    static void EndHorizontal();
    static void BeginVertical(const GUILayoutOptions& options = {});
    static void BeginVertical(const Ref<GUIContent>& content, const Ref<GUIStyle>& style, const GUILayoutOptions& options = {});
    static void EndVertical();
    static void BeginArea(Rect screenRect);
    static void BeginArea(Rect screenRect, const Ref<GUIContent>& content, const Ref<GUIStyle>& style);
    static void EndArea();
    static Vector2 BeginScrollView(Vector2 scrollPosition, const GUILayoutOptions& options = {});
    static Vector2 BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical, const Ref<GUIStyle>& horizontalScrollbar,
                                   const Ref<GUIStyle>& verticalScrollbar, const Ref<GUIStyle>& background, const GUILayoutOptions& options = {});
    static void EndScrollView(bool handleScrollWheel = true);
    static Rect Window(int32_t id, Rect screenRect, const GUI::WindowFunction& func, std::string_view text, const GUILayoutOptions& options = {});

    static GUILayoutOption Width(float width) { return {0, width}; }
    static GUILayoutOption Height(float height) { return {1, height}; }
    static GUILayoutOption MinWidth(float width) { return {2, width}; }
    static GUILayoutOption MaxWidth(float width) { return {3, width}; }
    static GUILayoutOption MinHeight(float height) { return {4, height}; }
    static GUILayoutOption MaxHeight(float height) { return {5, height}; }
    static GUILayoutOption ExpandWidth(bool expand) { return {6, expand ? 1.0f : 0.0f}; }
    static GUILayoutOption ExpandHeight(bool expand) { return {7, expand ? 1.0f : 0.0f}; }
};

template <class T>
std::shared_ptr<T> GUILayoutContainer::TakeSpare()
{
    if (spareCursor >= spare.size())
        return nullptr;
    std::shared_ptr<GUILayoutItem>& s = spare[spareCursor++];
    if (!s || s.use_count() != 1)
        return nullptr;
    const GUILayoutItem& item = *s;
    if (typeid(item) != typeid(T))
        return nullptr;
    return std::static_pointer_cast<T>(std::move(s));
}
} // namespace OrvanEngine
