/*
 * Lays out immediate-mode GUI controls by running the same calls over several events. In a layout
 * event the calls append items to a tree kept per ID, and Layout then sizes that tree, widths
 * before heights, because wrapped text takes its height from the width it was given. In later
 * events the calls walk the tree with a cursor and get the stored rectangles back, so they must
 * repeat the order of the layout event. The selected cache, its open container and its container
 * stack are shared static state, set by Begin or BeginWindow before controls are placed.
 */
#include "ScriptApi/GUIAutoLayout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/GUIEvent.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Screen.h"

namespace OrvanEngine
{
namespace
{
using GUIOffsets = GUIStyle::Offsets;

// Halves to the even neighbour (the default rounding of a sum at 2^23, where floats are whole),
// without a library call per coordinate.
float GUILayoutRound(float v)
{
    // The comparison is negated so that NaN also returns unchanged, along with infinities and
    // magnitudes of 2^23 or more, which have no fraction left to round.
    if (!(std::fabs(v) < 8388608.0f))
        return v;
    // Taking the sign of v keeps the sum moving away from zero, so negative values round like
    // positive ones. 2.5 becomes 8388610.5, is stored as 8388610 and gives 2; 3.5 is stored as
    // 8388612 and gives 4. The compiler must not simplify the sum and difference away, as relaxed
    // float modes may.
    const float whole = std::copysign(8388608.0f, v);
    return (v + whole) - whole;
}

// The lower bound is tested first and crossed bounds are allowed, unlike std::clamp: 5 within 10
// and 0 gives 10. A NaN value passes through.
float GUILayoutClamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// With no current event the answer is Ignore, so callers then take the same path as for input and
// repaint events and read stored rectangles.
EventType GUILayoutEventType()
{
    const Ref<Event>& e = Event::Current();
    return e ? e->get_type() : EventType::Ignore;
}

// Used for the text of layout mismatch errors only; types not listed share the name "Other".
const char* GUILayoutEventName(EventType t)
{
    switch (t)
    {
    case EventType::MouseDown: return "MouseDown";
    case EventType::MouseUp: return "MouseUp";
    case EventType::MouseMove: return "MouseMove";
    case EventType::MouseDrag: return "MouseDrag";
    case EventType::KeyDown: return "KeyDown";
    case EventType::KeyUp: return "KeyUp";
    case EventType::ScrollWheel: return "ScrollWheel";
    case EventType::Repaint: return "Repaint";
    case EventType::Layout: return "Layout";
    case EventType::Used: return "Used";
    default: return "Other";
    }
}

// Allocated once and not deleted, so the trees stay usable while other statics are being destroyed
// at exit.
std::unordered_map<int32_t, GUILayoutCache>& GUIStoredLayouts()
{
    static auto* layouts = new std::unordered_map<int32_t, GUILayoutCache>();
    return *layouts;
}

// Kept apart from the other layouts, so a window ID and an instance ID with the same number don't
// share a tree.
std::unordered_map<int32_t, GUILayoutCache>& GUIStoredWindows()
{
    static auto* windows = new std::unordered_map<int32_t, GUILayoutCache>();
    return *windows;
}

// Points into one of the two maps, and stays null until SelectCache has run once.
GUILayoutCache*& GUICurrentCache()
{
    static GUILayoutCache* current = nullptr;
    return current;
}

// Stands in while no cache is selected. Its constructor already gives it a root and a stack, so
// Current().topLevel can be dereferenced even then.
GUILayoutCache& GUIFallbackCache()
{
    static auto* fallback = new GUILayoutCache();
    return *fallback;
}

// The rectangle most recently handed out, which GetLastRect returns. Layout events store the
// placeholder here; used events leave the value as it was.
Rect& GUILastRect()
{
    static Rect last{0, 0, 1, 1};
    return last;
}

// A missing style counts as the none style here, while the item constructors that take options
// raise on null.
bool GUILayoutIsNoneStyle(const Ref<GUIStyle>& s) { return !s || s.Get() == GUIStyle::NoneStyle().Get(); }

// Filled on first use and not replaced afterwards, so an item can tell that it is a space by
// comparing pointers.
Ref<GUIStyle>& GUILayoutSpaceSlot()
{
    static auto* space = new Ref<GUIStyle>();
    if (!*space)
        *space = New<GUIStyle>();
    return *space;
}

// The space style, made once; what an item compares its style with.
const GUIStyle* GUILayoutSpaceStylePtr() { return GUILayoutSpaceSlot().Get(); }

// A container made what a new one of its kind is, its children kept as spares for the refill.
template <class T>
void GUILayoutResetContainer(T& c)
{
    // A blank of the kind, made once: what a new container is before its style is set.
    static const T* const blank = new T();
    // Both vectors are moved out first, because the assignment below overwrites them. The old
    // children become the spares, and the old spare vector becomes the new, empty child list, so
    // the two buffers trade places from pass to pass.
    std::vector<std::shared_ptr<GUILayoutItem>> children = std::move(c.entries), leftovers = std::move(c.spare);
    // Copying a whole blank object resets the flags, sizes, hints and bar settings at once, so a
    // field added to the container later is reset too without a change here.
    c = *blank;
    c.spare = std::move(children);
    c.entries = std::move(leftovers);
    // Lets go of the spares the last pass did not use, but keeps the vector's capacity for the
    // coming children.
    c.entries.clear();
    c.spareCursor = 0;
}

// The cache's root, refilled in place when nothing else holds it.
template <class T>
void GUILayoutRefillRoot(std::shared_ptr<GUILayoutContainer>& root)
{
    // A sole owner means that nobody else can see the tree being rewritten. The type must match
    // exactly, since resetting a derived container as a T would leave its own fields untouched.
    if (root && root.use_count() == 1)
        if (GUILayoutContainer& kept = *root; typeid(kept) == typeid(T))
        {
            GUILayoutResetContainer(static_cast<T&>(kept));
            return;
        }
    // Whoever still holds the old root keeps it intact, and the cache moves on to a new one.
    root = std::make_shared<T>();
}

// A plain item appended to the container being filled, reusing the spare in its place.
void GUILayoutAddLeaf(GUILayoutContainer& parent, float minW, float maxW, float minH, float maxH, const Ref<GUIStyle>& style,
                      const GUIStyle::LayoutFacts& facts, const GUILayoutOptions& options)
{
    if (std::shared_ptr<GUILayoutItem> item = parent.TakeSpare<GUILayoutItem>())
    {
        // Sets the same state as the constructor in the other branch, so a reused item lays out
        // like a new one.
        item->Reset(minW, maxW, minH, maxH, style, facts, options);
        parent.Add(std::move(item));
    }
    else
        parent.Add(std::make_shared<GUILayoutItem>(minW, maxW, minH, maxH, style, facts, options));
}

// Lets a caller write the check and the member call in one expression, so that a null style raises
// a script exception before it is dereferenced.
const Ref<GUIStyle>& GUILayoutNeedStyle(const Ref<GUIStyle>& style)
{
    if (!style)
        RaiseNullException("The style is null.");
    return style;
}
} // namespace

// ---- items

GUILayoutItem::GUILayoutItem(float minW, float maxW, float minH, float maxH, const Ref<GUIStyle>& style)
    : minWidth(minW), maxWidth(maxW), minHeight(minH), maxHeight(maxH)
{
    // Here a null style falls back to the none style; the constructors below raise instead.
    set_style(style ? style : GUIStyle::NoneStyle());
}

GUILayoutItem::GUILayoutItem(float minW, float maxW, float minH, float maxH, const Ref<GUIStyle>& style, const GUILayoutOptions& options)
    : minWidth(minW), maxWidth(maxW), minHeight(minH), maxHeight(maxH)
{
    if (!style)
        RaiseNullException("The style is null.");
    // The style goes first because it sets the stretch flags and margin. An option such as a set
    // width must be able to switch the stretch off afterwards.
    set_style(style);
    ApplyOptions(options);
}

GUILayoutItem::GUILayoutItem(float minW, float maxW, float minH, float maxH, const Ref<GUIStyle>& style, const GUIStyle::LayoutFacts& facts,
                             const GUILayoutOptions& options)
{
    // Going through Reset gives new and reused items one setup path, which keeps them from
    // drifting apart.
    Reset(minW, maxW, minH, maxH, style, facts, options);
}

// Leaves the stored measurement alone. GetRectInsideGUI reads it before calling this and
// afterwards keeps, replaces or clears it.
void GUILayoutItem::Reset(float minW, float maxW, float minH, float maxH, const Ref<GUIStyle>& style, const GUIStyle::LayoutFacts& facts,
                          const GUILayoutOptions& options)
{
    if (!style)
        RaiseNullException("The style is null.");
    minWidth = minW;
    maxWidth = maxW;
    minHeight = minH;
    maxHeight = maxH;
    // A reused item still carries last pass's position, which must not leak into this one.
    rect = Rect(0, 0, 0, 0);
    TakeStyle(style, facts);
    ApplyOptions(options);
}

void GUILayoutItem::set_style(const Ref<GUIStyle>& style)
{
    const Ref<GUIStyle>& s = style ? style : GUIStyle::NoneStyle();
    // The facts are queried here for callers that only have a style. Callers that already hold
    // them use TakeStyle and save a second query.
    TakeStyle(s, s->GetLayoutFacts());
}

void GUILayoutItem::TakeStyle(const Ref<GUIStyle>& style, const GUIStyle::LayoutFacts& facts)
{
    // A reused item mostly gets the style it had, so the reference is rewritten only on a change.
    // The facts are taken in either case, because the same style object may have been edited
    // since.
    if (m_Style.Get() != style.Get())
        m_Style = style;
    m_Facts = facts;
    // Both kinds are worked out once here, so the sizing loops test a flag and don't compare
    // styles for each child.
    m_IsNone = style.Get() == GUIStyle::NoneStyle().Get();
    m_IsSpace = style.Get() == GUILayoutSpaceStylePtr();
    ApplyStyleSettings();
}


void GUILayoutItem::SetHorizontal(float x, float width)
{
    rect.x = x;
    rect.width = width;
}

void GUILayoutItem::SetVertical(float y, float height)
{
    rect.y = y;
    rect.height = height;
}

// Overwrites the stretch values and the margin, so it has to run before options and before a
// container publishes its children's margins. A style with fixedWidth 120 gets stretchWidth 0 even
// if it asks to stretch.
void GUILayoutItem::ApplyStyleSettings()
{
    stretchWidth = m_Facts.fixedWidth == 0.0f && m_Facts.stretchWidth ? 1 : 0;
    stretchHeight = m_Facts.fixedHeight == 0.0f && m_Facts.stretchHeight ? 1 : 0;
    ownMargin = m_Facts.margin;
}

// Options apply in order, and a later one wins where two conflict. Starting from 0, a type 2 of
// 100 and then a type 3 of 60 end as 60 to 60; the other way round they end as 100 to 100.
void GUILayoutItem::ApplyOptions(const GUILayoutOptions& options)
{
    for (const GUILayoutOption& o : options)
    {
        // A NaN or infinite size would poison every rectangle of the tree.
        if (!std::isfinite(o.value))
            continue;
        switch (o.type)
        {
        // A set size pins both bounds and takes the item out of the sharing of surplus space.
        case 0: minWidth = maxWidth = o.value; stretchWidth = 0; break;
        case 1: minHeight = maxHeight = o.value; stretchHeight = 0; break;
        case 2:
            minWidth = o.value;
            if (maxWidth < minWidth)
                maxWidth = minWidth;
            break;
        case 3:
            maxWidth = o.value;
            if (minWidth > maxWidth)
                minWidth = maxWidth;
            stretchWidth = 0;
            break;
        case 4:
            minHeight = o.value;
            if (maxHeight < minHeight)
                maxHeight = minHeight;
            break;
        case 5:
            maxHeight = o.value;
            if (minHeight > maxHeight)
                minHeight = maxHeight;
            stretchHeight = 0;
            break;
        // Stretch weights within what an integer holds.
        case 6: stretchWidth = static_cast<int32_t>(std::clamp(o.value, -1.0e9f, 1.0e9f)); break;
        case 7: stretchHeight = static_cast<int32_t>(std::clamp(o.value, -1.0e9f, 1.0e9f)); break;
        default: break;
        }
    }
    // A maximum of 0 stands for "not set", so it is left for CalcWidth and CalcHeight to fill in.
    // Raising it here would turn it into a real limit.
    if (maxWidth != 0 && maxWidth < minWidth)
        maxWidth = minWidth;
    if (maxHeight != 0 && maxHeight < minHeight)
        maxHeight = minHeight;
}

// ---- containers

GUILayoutContainer::GUILayoutContainer() : GUILayoutItem(0, 0, 0, 0, GUIStyle::NoneStyle()) {}

// The base class applies the sizes; this second walk records what only containers use. It skips
// non-finite values as well, so that an option ignored as a size does not count as a hint either.
void GUILayoutContainer::ApplyOptions(const GUILayoutOptions& options)
{
    GUILayoutItem::ApplyOptions(options);
    for (const GUILayoutOption& o : options)
    {
        if (!std::isfinite(o.value))
            continue;
        if (o.type == 0 || o.type == 2 || o.type == 3)
            widthHinted = true;
        else if (o.type == 1 || o.type == 4 || o.type == 5)
            heightHinted = true;
        else if (o.type == 13)
            spacing = o.value;
    }
}

// Hands out children in the order in which the layout event added them. With three children the
// fourth request raises, which happens when a script places more controls in this event than it
// did during layout. The reference points into the child list and is valid only while that list is
// unchanged.
const std::shared_ptr<GUILayoutItem>& GUILayoutContainer::GetNext()
{
    if (cursor < entries.size())
        return entries[cursor++];
    const Ref<Event>& e = Event::Current();
    RaiseArgumentException("Getting control %zu's position in a group with only %zu controls when doing %s", cursor, entries.size(),
                           GUILayoutEventName(e ? e->get_rawType() : EventType::Ignore));
}

// Works from the leaves up: children are measured first, then combined. A column is as wide as its
// widest child, while a row adds its children up. The results in childMinWidth, childMaxWidth and
// stretchableCountX are what SetHorizontal later divides the width by.
void GUILayoutContainer::CalcWidth()
{
    const GUIOffsets& pad = m_Facts.padding;
    // An empty container is just its padding wide. It returns before the requested and fixed
    // widths are looked at.
    if (entries.empty())
    {
        maxWidth = minWidth = static_cast<float>(pad.horizontal());
        return;
    }
    childMinWidth = childMaxWidth = 0;
    stretchableCountX = 0;
    int32_t leftMin = 0, rightMin = 0;
    for (const auto& child : entries)
    {
        child->CalcWidth();
        stretchableCountX += child->stretchWidth;
    }
    if (isVertical)
    {
        // The first real child seeds the minimums, because starting them from 0 would hide that
        // all children have larger margins. Spaces have no say in margins or in the width of a
        // column.
        bool first = true;
        for (const auto& child : entries)
        {
            if (child->IsSpace())
                continue;
            const GUIOffsets& m = child->margin();
            if (first)
            {
                leftMin = m.left;
                rightMin = m.right;
                first = false;
            }
            else
            {
                leftMin = std::min(leftMin, m.left);
                rightMin = std::min(rightMin, m.right);
            }
            childMinWidth = std::max(childMinWidth, child->minWidth + static_cast<float>(m.horizontal()));
            childMaxWidth = std::max(childMaxWidth, child->maxWidth + static_cast<float>(m.horizontal()));
        }
        // Takes the shared outer margins back out, leaving the width inside them. A child of 100
        // with margins 4 and 4 and one of 80 with margins 10 and 2 need 108 and 92; the smallest
        // margins are 4 and 2, so the result is 108 - 6 = 102.
        childMinWidth -= (static_cast<float>(leftMin) + static_cast<float>(rightMin));
        childMaxWidth -= (static_cast<float>(leftMin) + static_cast<float>(rightMin));
    }
    else
    {
        // Facing margins collapse: the gap between two neighbours is the larger one, not the sum.
        // Widths 50 and 70 with a right margin of 4 meeting a left margin of 6 need 50 + 6 + 70 =
        // 126 at zero spacing.
        bool firstNonSpace = true;
        int32_t previousRight = 0;
        for (const auto& child : entries)
        {
            if (child->IsSpace())
            {
                // A space adds its size only. It leaves previousRight alone, so the margin gap
                // between the controls on both sides of it is still counted.
                childMinWidth += child->minWidth;
                childMaxWidth += child->maxWidth;
                continue;
            }
            const GUIOffsets& m = child->margin();
            const float gap = firstNonSpace ? 0.0f : static_cast<float>(std::max(previousRight, m.left));
            childMinWidth += child->minWidth + spacing + gap;
            childMaxWidth += child->maxWidth + spacing + gap;
            previousRight = m.right;
            rightMin = m.right;
            firstNonSpace = false;
        }
        // The loop added spacing after each real child, and the last of them has no neighbour to
        // be kept away from.
        childMinWidth -= spacing;
        childMaxWidth -= spacing;
        leftMin = entries.front()->margin().left;
        if (firstNonSpace)
            rightMin = 0;
    }
    float left, right;
    if (!m_IsNone || heightHinted)
    {
        // With its own style the container keeps the children's outer margins inside, merged with
        // its padding: padding 5 and margin 8 give an inset of 8, not 13.
        left = static_cast<float>(std::max(pad.left, leftMin));
        right = static_cast<float>(std::max(pad.right, rightMin));
    }
    else
    {
        // Without a style the container has no edge of its own, so it passes the children's outer
        // margins on as its own margin. The parent then spaces it as if the children stood there
        // directly.
        ownMargin.left = leftMin;
        ownMargin.right = rightMin;
        left = right = 0;
    }
    // A requested minimum can only grow here, so a container is not made smaller than its children
    // need.
    minWidth = std::max(minWidth, childMinWidth + left + right);
    // No maximum was set, so the content decides it, and the children's stretch weights add to the
    // container's own. That is how a stretching control deep in the tree makes its parents
    // stretch. A second run would find a non-zero maximum and drop the weight, so this should run
    // once per layout pass.
    if (maxWidth == 0)
    {
        stretchWidth += stretchableCountX + (m_Facts.stretchWidth ? 1 : 0);
        maxWidth = childMaxWidth + left + right;
    }
    else
        stretchWidth = 0;
    maxWidth = std::max(maxWidth, minWidth);
    // The style's fixed width is applied last and overrides options, content and stretch.
    if (m_Facts.fixedWidth != 0.0f)
    {
        maxWidth = minWidth = m_Facts.fixedWidth;
        stretchWidth = 0;
    }
}

// The vertical twin of CalcWidth, with the roles of row and column swapped. SetHorizontal must
// have run on the tree before it, because wrapped text reads its final width to find its height.
void GUILayoutContainer::CalcHeight()
{
    const GUIOffsets& pad = m_Facts.padding;
    if (entries.empty())
    {
        maxHeight = minHeight = static_cast<float>(pad.vertical());
        return;
    }
    childMinHeight = childMaxHeight = 0;
    stretchableCountY = 0;
    int32_t topMin = 0, bottomMin = 0;
    for (const auto& child : entries)
    {
        child->CalcHeight();
        stretchableCountY += child->stretchHeight;
    }
    if (!isVertical)
    {
        bool first = true;
        for (const auto& child : entries)
        {
            if (child->IsSpace())
                continue;
            const GUIOffsets& m = child->margin();
            if (first)
            {
                topMin = m.top;
                bottomMin = m.bottom;
                first = false;
            }
            else
            {
                topMin = std::min(topMin, m.top);
                bottomMin = std::min(bottomMin, m.bottom);
            }
            // The height of a row is that of its tallest child without the child's margins, unlike
            // the width of a column, which counts them.
            childMinHeight = std::max(childMinHeight, child->minHeight);
            childMaxHeight = std::max(childMaxHeight, child->maxHeight);
        }
    }
    else
    {
        // Margins collapse down a column as they do along a row: heights 20 and 30 with margins of
        // 4 facing each other need 54 at zero spacing.
        bool firstNonSpace = true;
        int32_t previousBottom = 0;
        for (const auto& child : entries)
        {
            if (child->IsSpace())
            {
                childMinHeight += child->minHeight;
                childMaxHeight += child->maxHeight;
                continue;
            }
            const GUIOffsets& m = child->margin();
            const float gap = firstNonSpace ? 0.0f : static_cast<float>(std::max(previousBottom, m.top));
            childMinHeight += child->minHeight + spacing + gap;
            childMaxHeight += child->maxHeight + spacing + gap;
            previousBottom = m.bottom;
            bottomMin = m.bottom;
            firstNonSpace = false;
        }
        childMinHeight -= spacing;
        childMaxHeight -= spacing;
        topMin = entries.front()->margin().top;
        if (firstNonSpace)
            bottomMin = 0;
    }
    float top, bottom;
    // Same choice as for the width: keep the outer margins inside the edge, or hand them on to the
    // parent.
    if (!m_IsNone || widthHinted)
    {
        top = static_cast<float>(std::max(pad.top, topMin));
        bottom = static_cast<float>(std::max(pad.bottom, bottomMin));
    }
    else
    {
        ownMargin.top = topMin;
        ownMargin.bottom = bottomMin;
        top = bottom = 0;
    }
    minHeight = std::max(minHeight, childMinHeight + top + bottom);
    // As with the width, an unset maximum comes from the content, and the stretch weights of the
    // children are passed upward.
    if (maxHeight == 0)
    {
        stretchHeight += stretchableCountY + (m_Facts.stretchHeight ? 1 : 0);
        maxHeight = childMaxHeight + top + bottom;
    }
    else
        stretchHeight = 0;
    maxHeight = std::max(maxHeight, minHeight);
    if (m_Facts.fixedHeight != 0.0f)
    {
        maxHeight = minHeight = m_Facts.fixedHeight;
        stretchHeight = 0;
    }
}

// Works from the top down: the container is told its place and width and divides them among its
// children, which do the same in turn. It needs the totals that CalcWidth left behind.
void GUILayoutContainer::SetHorizontal(float x, float width)
{
    GUILayoutItem::SetHorizontal(x, width);
    // The container's own rectangle keeps its outer position, while its children count from 0.
    // Areas, scroll views and windows ask for this.
    if (resetCoords)
        x = 0;
    const GUIOffsets& pad = m_Facts.padding;
    if (isVertical)
    {
        if (m_IsNone)
        {
            // Undoes the margins that CalcWidth passed on to the parent, then applies each child's
            // own. With own margins 4 and 2, x 4 and width 102, the base is 0 and 108, so a child
            // with margins 10 and 2 starts at 10 and may fill 96.
            const float baseX = x - static_cast<float>(ownMargin.left);
            const float baseWidth = width + static_cast<float>(ownMargin.horizontal());
            for (const auto& child : entries)
            {
                const GUIOffsets& m = child->margin();
                float w = baseWidth - static_cast<float>(m.horizontal());
                // Only a stretching child may take the full width; others stay within their own
                // bounds.
                if (child->stretchWidth == 0)
                    w = GUILayoutClamp(w, child->minWidth, child->maxWidth);
                child->SetHorizontal(baseX + static_cast<float>(m.left), w);
            }
        }
        else
            for (const auto& child : entries)
            {
                const GUIOffsets& m = child->margin();
                // In a styled column the larger of margin and padding applies on each side:
                // padding 10 and margin 4 leave 10.
                const float left = static_cast<float>(std::max(m.left, pad.left));
                float w = width - static_cast<float>(std::max(m.right, pad.right)) - left;
                if (child->stretchWidth == 0)
                    w = GUILayoutClamp(w, child->minWidth, child->maxWidth);
                child->SetHorizontal(x + left, w);
            }
        return;
    }
    if (!m_IsNone)
    {
        // Only the outermost children touch the edges of a row. An empty row has no front or back
        // entry to ask, so its padding is used alone.
        const float left = entries.empty() ? static_cast<float>(pad.left) : static_cast<float>(std::max(pad.left, entries.front()->margin().left));
        const float right = entries.empty() ? static_cast<float>(pad.right) : static_cast<float>(std::max(pad.right, entries.back()->margin().right));
        x += left;
        width -= left + right;
    }
    // The size is unsigned, so subtracting 1 for an empty row would wrap to a huge number.
    if (!entries.empty())
        width -= spacing * static_cast<float>(entries.size() - 1);
    // Tells how far the children can grow from their minimum to their maximum. With totals of 100
    // and 300 and a width of 200 it is 0.5, so a child of 40 to 120 gets 80. Equal totals would
    // divide by zero and count as 0; a width that is too small also gives 0, and the children then
    // overflow at their minimum.
    const float scale = childMinWidth == childMaxWidth ? 0.0f : GUILayoutClamp((width - childMinWidth) / (childMaxWidth - childMinWidth), 0.0f, 1.0f);
    // Surplus beyond the total maximum is shared out by stretch weight: 500 available against 300
    // with weights adding up to 2 gives 100 per unit. With no stretching child it stays empty at
    // the end.
    const float extra = width > childMaxWidth && stretchableCountX >= 1 ? (width - childMaxWidth) / static_cast<float>(stretchableCountX) : 0.0f;
    int32_t previousRight = 0;
    bool firstNonSpace = true;
    for (const auto& child : entries)
    {
        float w = child->minWidth + (child->maxWidth - child->minWidth) * scale;
        if (!child->IsSpace())
        {
            const GUIOffsets& m = child->margin();
            x += static_cast<float>(std::max(previousRight, firstNonSpace ? 0 : m.left));
            previousRight = m.right;
            firstNonSpace = false;
        }
        w += extra * static_cast<float>(child->stretchWidth);
        // Only the values given to the child are rounded; x itself keeps its fraction, so errors
        // don't add up along the row. Three children of 33.3 start at 0, 33 and 67.
        child->SetHorizontal(GUILayoutRound(x), GUILayoutRound(w));
        x += w + spacing;
    }
}

// The vertical twin of SetHorizontal. It runs after CalcHeight, whose totals it divides.
void GUILayoutContainer::SetVertical(float y, float height)
{
    GUILayoutItem::SetVertical(y, height);
    // The rectangle is already stored, and leaving here guarantees a front and back entry for the
    // code below.
    if (entries.empty())
        return;
    if (resetCoords)
        y = 0;
    const GUIOffsets& pad = m_Facts.padding;
    if (!isVertical)
    {
        if (m_IsNone)
        {
            // Takes back the top and bottom margins published by CalcHeight, so the children's own
            // margins are not counted twice.
            const float baseY = y - static_cast<float>(ownMargin.top);
            const float baseHeight = height + static_cast<float>(ownMargin.vertical());
            for (const auto& child : entries)
            {
                const GUIOffsets& m = child->margin();
                float h = baseHeight - static_cast<float>(m.vertical());
                if (child->stretchHeight == 0)
                    h = GUILayoutClamp(h, child->minHeight, child->maxHeight);
                child->SetVertical(baseY + static_cast<float>(m.top), h);
            }
        }
        else
            for (const auto& child : entries)
            {
                const GUIOffsets& m = child->margin();
                const float top = static_cast<float>(std::max(m.top, pad.top));
                float h = height - static_cast<float>(std::max(m.bottom, pad.bottom)) - top;
                if (child->stretchHeight == 0)
                    h = GUILayoutClamp(h, child->minHeight, child->maxHeight);
                child->SetVertical(y + top, h);
            }
        return;
    }
    if (!m_IsNone)
    {
        const float top = static_cast<float>(std::max(pad.top, entries.front()->margin().top));
        const float bottom = static_cast<float>(std::max(pad.bottom, entries.back()->margin().bottom));
        y += top;
        height -= top + bottom;
    }
    height -= spacing * static_cast<float>(entries.size() - 1);
    // As for the width, 0 keeps the children at their minimum height and 1 gives them their
    // maximum.
    const float scale = childMinHeight == childMaxHeight ? 0.0f : GUILayoutClamp((height - childMinHeight) / (childMaxHeight - childMinHeight), 0.0f, 1.0f);
    const float extra = height > childMaxHeight && stretchableCountY >= 1 ? (height - childMaxHeight) / static_cast<float>(stretchableCountY) : 0.0f;
    int32_t previousBottom = 0;
    bool firstNonSpace = true;
    for (const auto& child : entries)
    {
        float h = child->minHeight + (child->maxHeight - child->minHeight) * scale;
        if (!child->IsSpace())
        {
            const GUIOffsets& m = child->margin();
            y += static_cast<float>(std::max(previousBottom, firstNonSpace ? 0 : m.top));
            previousBottom = m.bottom;
            firstNonSpace = false;
        }
        h += extra * static_cast<float>(child->stretchHeight);
        // Rounded for the child only, as in a row; y goes on with the exact value.
        child->SetVertical(GUILayoutRound(y), GUILayoutRound(h));
        y += h + spacing;
    }
}

// ---- scroll containers

void GUIScrollContainer::CalcWidth()
{
    // The widths asked for by options are put aside and cleared, so that the base class measures
    // the plain content. They come back below as the size of the visible view.
    const float keptMin = minWidth, keptMax = maxWidth;
    if (scrollsHorizontally)
        minWidth = maxWidth = 0;
    GUILayoutContainer::CalcWidth();
    // The content's full width, which SetHorizontal compares with the available width to decide on
    // a bar.
    contentMinWidth = minWidth;
    contentMaxWidth = maxWidth;
    if (scrollsHorizontally)
    {
        // The view may be narrower than its content. Without a requested minimum it can shrink to
        // 32 at most: content of 500 gives 32, content of 20 stays 20.
        if (keptMin != 0)
            minWidth = keptMin;
        else if (minWidth > 32)
            minWidth = 32;
        if (keptMax != 0)
        {
            maxWidth = keptMax;
            stretchWidth = 0;
        }
    }
}

void GUIScrollContainer::SetHorizontal(float x, float width)
{
    // Room for a vertical bar is taken off first. A width of 200 with a bar of 15 and a margin of
    // 1 leaves 184.
    float available = width;
    if (showVerticalBar && verticalBarStyle)
        available -= verticalBarStyle->get_fixedWidth() + static_cast<float>(verticalBarStyle->marginValues().left);
    if (scrollsHorizontally && available < contentMinWidth)
    {
        showHorizontalBar = true;
        minWidth = contentMinWidth;
        maxWidth = contentMaxWidth;
        // The content doesn't fit, so the children are laid out at the content's minimum width and
        // scrolled. The base class stores that width in the rectangle, which is why the outer
        // width is put back right after.
        GUILayoutContainer::SetHorizontal(x, contentMinWidth);
        rect.width = width;
        clientWidth = contentMinWidth;
    }
    else
    {
        // The flag set by BeginScrollView is replaced by what the width shows. This is settled
        // before CalcHeight, which adds the bar's height only when the flag is on.
        showHorizontalBar = false;
        if (scrollsHorizontally)
        {
            minWidth = contentMinWidth;
            maxWidth = contentMaxWidth;
        }
        GUILayoutContainer::SetHorizontal(x, available);
        rect.width = width;
        clientWidth = available;
    }
}

void GUIScrollContainer::CalcHeight()
{
    const float keptMin = minHeight, keptMax = maxHeight;
    if (scrollsVertically)
        minHeight = maxHeight = 0;
    GUILayoutContainer::CalcHeight();
    // Recorded before the bar is added, so it stays the height of the content alone.
    contentMinHeight = minHeight;
    contentMaxHeight = maxHeight;
    // The horizontal bar takes up height of its own, on top of the content. SetHorizontal has
    // decided by now whether it shows.
    if (showHorizontalBar && horizontalBarStyle)
    {
        const float bar = horizontalBarStyle->get_fixedHeight() + static_cast<float>(horizontalBarStyle->marginValues().top);
        minHeight += bar;
        maxHeight += bar;
    }
    if (scrollsVertically)
    {
        // Same rule as for the width: a requested height wins, otherwise the view can shrink to 32
        // but keeps a smaller content height.
        if (keptMin != 0)
            minHeight = keptMin;
        else if (minHeight > 32)
            minHeight = 32;
        if (keptMax != 0)
        {
            maxHeight = keptMax;
            stretchHeight = 0;
        }
    }
}

void GUIScrollContainer::SetVertical(float y, float height)
{
    float available = height;
    if (showHorizontalBar && horizontalBarStyle)
        available -= horizontalBarStyle->get_fixedHeight() + static_cast<float>(horizontalBarStyle->marginValues().top);
    if (scrollsVertically && available < contentMinHeight)
    {
        // The content overflows downward, so a vertical bar will appear and narrow the view. Text
        // may wrap into more lines at that width, so widths are handed out again and heights
        // measured again. Both steps are skipped when either bar was already flagged.
        if (!showHorizontalBar && !showVerticalBar && verticalBarStyle)
        {
            const float keptWidth = rect.width;
            // Not less than the content's minimum, so the nested SetHorizontal finds that the
            // content fits and does not turn on a horizontal bar. An outer width of 200 with a bar
            // of 15 and a margin of 1 gives 184, or 190 if the content needs that.
            clientWidth = std::max(rect.width - verticalBarStyle->get_fixedWidth() - static_cast<float>(verticalBarStyle->marginValues().left), contentMinWidth);
            SetHorizontal(rect.x, clientWidth);
            CalcHeight();
            // The nested call stored the narrowed width, but the view on screen still covers the
            // full one, bar included.
            rect.width = keptWidth;
        }
        const float keptMin = minHeight, keptMax = maxHeight;
        minHeight = contentMinHeight;
        maxHeight = contentMaxHeight;
        // Uses the content height from the second measurement if there was one. The children get
        // the full content height, while the rectangle is set back to the visible height below.
        GUILayoutContainer::SetVertical(y, contentMinHeight);
        minHeight = keptMin;
        maxHeight = keptMax;
        rect.height = height;
        clientHeight = contentMinHeight;
    }
    else
    {
        if (scrollsVertically)
        {
            minHeight = contentMinHeight;
            maxHeight = contentMaxHeight;
        }
        GUILayoutContainer::SetVertical(y, available);
        rect.height = height;
        clientHeight = available;
    }
}

// ---- wrapped text

GUIWrappedTextItem::GUIWrappedTextItem(const Ref<GUIStyle>& style, const Ref<GUIContent>& c, const GUILayoutOptions& options)
    : GUILayoutItem(0, 0, 0, 0, style, options), content(New<GUIContent>(*c))
{
    // The options have been applied by now, so a non-zero value is a height the script asked for.
    // It is kept apart because CalcHeight overwrites minHeight and maxHeight and can run twice for
    // text in a scroll view.
    fixedMinHeight = minHeight;
    fixedMaxHeight = maxHeight;
}

void GUIWrappedTextItem::CalcWidth()
{
    // With both bounds set there is nothing to measure. Otherwise only the bound that is still 0
    // is filled from the text.
    if (minWidth != 0 && maxWidth != 0)
        return;
    float mn = 0, mx = 0;
    m_Style->CalcMinMaxWidth(content, mn, mx);
    if (minWidth == 0)
        minWidth = mn;
    if (maxWidth == 0)
        maxWidth = mx;
}

// Measures the text at the width SetHorizontal gave it, so calling this earlier would wrap it at a
// stale or zero width.
void GUIWrappedTextItem::CalcHeight()
{
    if (fixedMinHeight != 0 && fixedMaxHeight != 0)
        return;
    const float h = m_Style->CalcHeight(content, rect.width);
    minHeight = fixedMinHeight != 0 ? fixedMinHeight : h;
    maxHeight = fixedMaxHeight != 0 ? fixedMaxHeight : h;
}

// ---- caches and the pass

GUILayoutCache::GUILayoutCache() : root(std::make_shared<GUILayoutContainer>()), topLevel(root.get()), windows(std::make_shared<GUILayoutContainer>())
{
    // The root sits at the bottom of the stack from the start, and EndContainer relies on finding
    // it there.
    containerStack.push_back(root);
}

GUILayoutCache& GUILayoutUtility::Current()
{
    GUILayoutCache* c = GUICurrentCache();
    return c ? *c : GUIFallbackCache();
}

// An unknown ID gets a new cache. The pointer kept here stays valid as the map grows, because
// unordered_map does not move its elements when it rehashes.
GUILayoutCache& GUILayoutUtility::SelectCache(int32_t id, bool window)
{
    auto& map = window ? GUIStoredWindows() : GUIStoredLayouts();
    GUILayoutCache& cache = map[id];
    GUICurrentCache() = &cache;
    return cache;
}

// Only a layout event rebuilds the tree. Other events just select the cache, so the rectangles of
// the last layout remain available.
void GUILayoutUtility::Begin(int32_t instanceID)
{
    GUILayoutCache& cache = SelectCache(instanceID, false);
    if (GUILayoutEventType() == EventType::Layout)
    {
        // The last pass's tree is refilled in place: its items are reused, not made again.
        cache.containerStack.clear();
        cache.topLevel = nullptr;
        // The stack had to be cleared first: its hold on the root would raise the use count and
        // force a new tree.
        GUILayoutRefillRoot<GUILayoutContainer>(cache.root);
        // The blank that the root was reset from holds facts taken when it was made; setting the
        // style again reads the current ones.
        cache.root->set_style(GUIStyle::NoneStyle());
        cache.topLevel = cache.root.get();
        cache.containerStack.push_back(cache.root);
        GUILayoutRefillRoot<GUILayoutContainer>(cache.windows);
        cache.windows->set_style(GUIStyle::NoneStyle());
    }
}

// Like Begin, but the root carries the window's style and ID. The ID makes Layout size the tree by
// the window's rectangle, not by the screen.
void GUILayoutUtility::BeginWindow(int32_t windowID, const Ref<GUIStyle>& style, bool forceRect, float width, float height)
{
    GUILayoutCache& cache = SelectCache(windowID, true);
    if (GUILayoutEventType() == EventType::Layout)
    {
        cache.containerStack.clear();
        cache.topLevel = nullptr;
        GUILayoutRefillRoot<GUILayoutContainer>(cache.root);
        cache.topLevel = cache.root.get();
        cache.topLevel->set_style(style);
        cache.topLevel->windowID = windowID;
        // The forced size goes in as ordinary options, which pin both bounds and turn the stretch
        // off.
        if (forceRect)
            cache.topLevel->ApplyOptions({GUIAutoLayout::Width(width), GUIAutoLayout::Height(height)});
        cache.containerStack.push_back(cache.root);
        GUILayoutRefillRoot<GUILayoutContainer>(cache.windows);
    }
}

// The order is fixed: measure widths, assign widths, measure heights, assign heights. Each step
// reads what the one before it left in the tree.
void GUILayoutUtility::Layout()
{
    GUILayoutCache& cache = Current();
    GUILayoutContainer& top = *cache.topLevel;
    // An ID of -1 marks a root that is not a window, and such a root is sized against the screen.
    if (top.windowID == -1)
    {
        // The screen size is in pixels and the layout in points: 1920 pixels at 2 per point are
        // 960. The lower limit prevents a division by zero. The root takes no more than its
        // content's maximum, even on a larger screen.
        const float ppp = std::max(GUIUtility::get_pixelsPerPoint(), 0.0001f);
        top.CalcWidth();
        top.SetHorizontal(0, std::min(static_cast<float>(Screen::get_width()) / ppp, top.maxWidth));
        top.CalcHeight();
        top.SetVertical(0, std::min(static_cast<float>(Screen::get_height()) / ppp, top.maxHeight));
    }
    else
        LayoutContainer(top);
    LayoutFreeContainers();
}

// Areas lie outside the main tree and are laid out one by one, without influence on each other or
// on the root.
void GUILayoutUtility::LayoutFreeContainers()
{
    GUILayoutContainer& free = *Current().windows;
    for (const auto& child : free.entries)
    {
        auto* c = dynamic_cast<GUILayoutContainer*>(child.get());
        if (!c)
            RaiseInvalidCastException("A free layout entry is not a container.");
        LayoutContainer(*c);
    }
    // The events after layout fetch the areas again with GetNext, starting from the first.
    free.ResetCursor();
}

void GUILayoutUtility::LayoutContainer(GUILayoutContainer& c)
{
    if (!c.isWindow)
    {
        // The bounds are read before CalcWidth widens them to fit the content. An area of 300 with
        // content of 500 therefore stays 300: the measured maximum of 500 is clamped back to the
        // original bounds.
        float lo = c.minWidth, hi = c.maxWidth;
        c.CalcWidth();
        c.SetHorizontal(c.rect.x, GUILayoutClamp(c.maxWidth, lo, hi));
        lo = c.minHeight;
        hi = c.maxHeight;
        c.CalcHeight();
        c.SetVertical(c.rect.y, GUILayoutClamp(c.maxHeight, lo, hi));
        return;
    }
    c.CalcWidth();
    // The engine holds the window's current rectangle, so the position comes from there. The size
    // is fitted to the content, a width of 200 with a minimum of 250 becoming 250, and the result
    // is sent back.
    const Rect w = GetWindowRect(c.windowID);
    c.SetHorizontal(w.x, GUILayoutClamp(w.width, c.minWidth, c.maxWidth));
    c.CalcHeight();
    c.SetVertical(w.y, GUILayoutClamp(w.height, c.minHeight, c.maxHeight));
    MoveWindow(c.windowID, c.rect);
}

// Switches the style's width stretch off on each call, so a space gets its horizontal stretch
// weight from its options alone.
const Ref<GUIStyle>& GUILayoutUtility::SpaceStyle()
{
    Ref<GUIStyle>& space = GUILayoutSpaceSlot();
    space->set_stretchWidth(false);
    return space;
}

Rect GUILayoutUtility::GetLastRect() { return GUILastRect(); }

Rect GUILayoutUtility::GetRect(const Ref<GUIContent>& content, const Ref<GUIStyle>& style, const GUILayoutOptions& options)
{
    GUIUtility::CheckInsideGUI();
    return GetRectInsideGUI(content, style, options);
}

// Three ways through: a layout event adds an item and returns a placeholder, a used event returns
// the placeholder without moving the cursor, and other events return the rectangle of the next
// item. Callers must have checked already that they run inside OnGUI.
Rect GUILayoutUtility::GetRectInsideGUI(const Ref<GUIContent>& content, const Ref<GUIStyle>& style, const GUILayoutOptions& options)
{
    const EventType t = GUILayoutEventType();
    if (t == EventType::Layout)
    {
        const GUIStyle::LayoutFacts facts = GUILayoutNeedStyle(style)->GetLayoutFacts();
        GUILayoutContainer& parent = *Current().topLevel;
        // The height can't be known before the width is assigned, so such content gets an item
        // that measures itself during Layout.
        if (facts.isHeightDependantOnWidth())
        {
            if (std::shared_ptr<GUIWrappedTextItem> item = parent.TakeSpare<GUIWrappedTextItem>())
            {
                *item = GUIWrappedTextItem(style, content, options);
                parent.Add(std::move(item));
            }
            else
                parent.Add(std::make_shared<GUIWrappedTextItem>(style, content, options));
        }
        else
        {
            // Gathers the maximum sizes so the text is measured within them. A side without such
            // an option stays 0, and the last of several wins.
            Vector2 constraints(0, 0);
            for (const GUILayoutOption& o : options)
                if (std::isfinite(o.value))
                {
                    if (o.type == 3)
                        constraints.x = o.value;
                    else if (o.type == 5)
                        constraints.y = o.value;
                }
            std::shared_ptr<GUILayoutItem> item = parent.TakeSpare<GUILayoutItem>();
            const GUIContent* c = content.Get();
            // A measurement can be reused only for plain text without an image, and only when the
            // style's facts carry a non-zero stamp.
            const bool keep = c && !c->m_Image && c->m_Text && facts.stamp != 0;
            const GUILayoutItem::Measured* m = item ? &item->measured : nullptr;
            // The key covers the style stamp, font, pixel density, text and constraints. The text
            // is compared by object, not by characters, so an equal string in another object is
            // measured again.
            const bool same = keep && m && m->stamp == facts.stamp && m->fontID == facts.fontID && m->pixelsPerPoint == facts.pixelsPerPoint &&
                              m->text.Get() == c->m_Text.Get() && m->constraints.x == constraints.x && m->constraints.y == constraints.y;
            const Vector2 size = same ? m->size : style->CalcSizeWithConstraints(content, constraints);
            if (item)
                item->Reset(size.x, size.x, size.y, size.y, style, facts, options);
            else
                item = std::make_shared<GUILayoutItem>(size.x, size.x, size.y, size.y, style, facts, options);
            // A hit is left as it is and a miss is stored for the next pass. Content that can't be
            // reused clears the entry, so it no longer describes what the item held before.
            if (keep && !same)
                item->measured = GUILayoutItem::Measured{facts.stamp, facts.fontID, facts.pixelsPerPoint, c->m_Text, constraints, size};
            else if (!keep)
                item->measured = GUILayoutItem::Measured{};
            parent.Add(std::move(item));
        }
        return GUILastRect() = kPlaceholder;
    }
    if (t == EventType::Used)
        return kPlaceholder;
    return GUILastRect() = Current().topLevel->GetNext()->rect;
}

// Equal minimum and maximum make a rigid item, which grows only if its style or an option gives it
// a stretch weight.
Rect GUILayoutUtility::GetRect(float width, float height, const Ref<GUIStyle>& style, const GUILayoutOptions& options)
{
    return DoGetRect(width, width, height, height, style, options);
}

// Adds or fetches an item of known size, with nothing to measure. It does not check for OnGUI
// itself, so Space and FlexibleSpace do that first.
Rect GUILayoutUtility::DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, const Ref<GUIStyle>& style, const GUILayoutOptions& options)
{
    const EventType t = GUILayoutEventType();
    if (t == EventType::Layout)
    {
        GUILayoutAddLeaf(*Current().topLevel, minWidth, maxWidth, minHeight, maxHeight, style, GUILayoutNeedStyle(style)->GetLayoutFacts(), options);
        return GUILastRect() = kPlaceholder;
    }
    if (t == EventType::Used)
        return kPlaceholder;
    return GUILastRect() = Current().topLevel->GetNext()->rect;
}

// Opens a container and makes it the one that later controls go into, until EndContainer. In
// layout and used events it is made or taken from the spares; in other events it is found by
// position. Areas hang under the separate windows container, so they take no room in the group
// around them.
template <class T>
T& GUILayoutUtility::BeginContainer(const Ref<GUIStyle>& style, const GUILayoutOptions& options, bool area)
{
    GUILayoutCache& cache = Current();
    GUILayoutContainer& parent = area ? *cache.windows : *cache.topLevel;
    const EventType t = GUILayoutEventType();
    if (t != EventType::Layout && t != EventType::Used)
    {
        // Found again in the tree the layout event made; the stack shares the tree's hold on it.
        const std::shared_ptr<GUILayoutItem>& next = parent.GetNext();
        GUILayoutItem* item = next.get();
        // The exact type is tested first as the cheap and usual case; the cast also accepts
        // derived containers. A plain control found in this place gives null and raises, since the
        // calls no longer match the layout event.
        T* found = item && typeid(*item) == typeid(T) ? static_cast<T*>(item) : dynamic_cast<T*>(item);
        if (!found)
            RaiseArgumentException("GUILayout: Mismatched LayoutGroup.%s", GUILayoutEventName(t));
        // The children are fetched from the first one again in each event.
        found->ResetCursor();
        // The pointer on the stack shares ownership with the tree's own, so no second owner of the
        // container arises.
        cache.containerStack.push_back(std::shared_ptr<GUILayoutContainer>(next, found));
        cache.topLevel = found;
        return *found;
    }
    // Only a layout event refills the tree; a used one's containers are extra.
    std::shared_ptr<T> c;
    if (t == EventType::Layout)
        c = parent.TakeSpare<T>();
    if (c)
        GUILayoutResetContainer(*c);
    else
        c = std::make_shared<T>();
    // Comes before the options, because setting a style resets the stretch values that options may
    // change.
    c->set_style(style);
    if (!options.empty())
        c->ApplyOptions(options);
    parent.Add(c);
    T& container = *c;
    cache.topLevel = &container;
    cache.containerStack.push_back(std::move(c));
    return container;
}

// The template's body is visible only in this file, so other code can link against just these two
// kinds.
template GUILayoutContainer& GUILayoutUtility::BeginContainer<GUILayoutContainer>(const Ref<GUIStyle>&, const GUILayoutOptions&, bool);
template GUIScrollContainer& GUILayoutUtility::BeginContainer<GUIScrollContainer>(const Ref<GUIStyle>&, const GUILayoutOptions&, bool);

// The root is not popped, so a surplus End call leaves it open and the stack does not run empty.
void GUILayoutUtility::EndContainer()
{
    GUILayoutCache& cache = Current();
    if (cache.containerStack.size() > 1)
        cache.containerStack.pop_back();
    cache.topLevel = cache.containerStack.back().get();
}

Rect GUILayoutUtility::GetWindowRect(int32_t windowID)
{
    static InternalCall<void(int32_t, Rect*)> ic{"OrvanEngine.GUILayoutUtility::INTERNAL_CALL_Internal_GetWindowRect(System.Int32,OrvanEngine.Rect&)"};
    Rect r(0, 0, 0, 0);
    // The engine writes into r through the pointer; the zero rectangle is what comes back if it
    // writes nothing.
    ic(windowID, &r);
    return r;
}

void GUILayoutUtility::MoveWindow(int32_t windowID, Rect rect)
{
    static InternalCall<void(int32_t, const Rect*)> ic{"OrvanEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(System.Int32,OrvanEngine.Rect&)"};
    ic(windowID, &rect);
}

// ---- the front end

// The front end checks once per control that it runs inside OnGUI (every check is a call into the engine).
void GUIAutoLayout::Label(std::string_view text, const GUILayoutOptions& options)
{
    GUIUtility::CheckInsideGUI();
    const Ref<GUIContent>& content = GUI::TempContent(text);
    const Ref<GUIStyle>& style = GUI::SkinInsideGUI()->get_label();
    // The item is placed and drawn with the same content and style, so the rectangle fits what is
    // shown. In a layout event the rectangle is only the placeholder.
    GUI::LabelInsideGUI(GUILayoutUtility::GetRectInsideGUI(content, style, options), content, style);
}

void GUIAutoLayout::Label(std::string_view text, const Ref<GUIStyle>& style, const GUILayoutOptions& options) { Label(GUI::TempContent(text), style, options); }

void GUIAutoLayout::Label(const Ref<GUIContent>& content, const Ref<GUIStyle>& style, const GUILayoutOptions& options)
{
    GUIUtility::CheckInsideGUI();
    GUI::LabelInsideGUI(GUILayoutUtility::GetRectInsideGUI(content, style, options), content, style);
}

void GUIAutoLayout::Box(std::string_view text, const Ref<GUIStyle>& style, const GUILayoutOptions& options)
{
    const Ref<GUIContent> content = GUI::TempContent(text);
    GUI::Box(GUILayoutUtility::GetRect(content, style, options), content, style);
}

bool GUIAutoLayout::Button(std::string_view text, const GUILayoutOptions& options)
{
    GUIUtility::CheckInsideGUI();
    const Ref<GUIContent>& content = GUI::TempContent(text);
    const Ref<GUIStyle>& style = GUI::SkinInsideGUI()->get_button();
    return GUI::ButtonInsideGUI(GUILayoutUtility::GetRectInsideGUI(content, style, options), content, style);
}

bool GUIAutoLayout::Button(std::string_view text, const Ref<GUIStyle>& style, const GUILayoutOptions& options)
{
    GUIUtility::CheckInsideGUI();
    const Ref<GUIContent>& content = GUI::TempContent(text);
    return GUI::ButtonInsideGUI(GUILayoutUtility::GetRectInsideGUI(content, style, options), content, style);
}

bool GUIAutoLayout::Toggle(bool value, std::string_view text, const GUILayoutOptions& options)
{
    GUIUtility::CheckInsideGUI();
    const Ref<GUIStyle>& style = GUI::SkinInsideGUI()->get_toggle();
    const Ref<GUIContent>& content = GUI::TempContent(text);
    return GUI::ToggleInsideGUI(GUILayoutUtility::GetRectInsideGUI(content, style, options), value, content, style);
}

Ref<String> GUIAutoLayout::TextField(const Ref<String>& text, const GUILayoutOptions& options)
{
    return DoTextField(text, -1, false, GUI::get_skin()->get_textField(), options);
}

Ref<String> GUIAutoLayout::TextField(const Ref<String>& text, int32_t maxLength, const Ref<GUIStyle>& style, const GUILayoutOptions& options)
{
    return DoTextField(text, maxLength, false, style, options);
}

Ref<String> GUIAutoLayout::TextArea(const Ref<String>& text, const GUILayoutOptions& options)
{
    return DoTextField(text, -1, true, GUI::get_skin()->get_textArea(), options);
}

Ref<String> GUIAutoLayout::DoTextField(const Ref<String>& text, int32_t maxLength, bool multiline, const Ref<GUIStyle>& style, const GUILayoutOptions& options)
{
    // The ID is requested on every event, before any branch, so the controls after this one keep
    // their numbers. A null text is edited as an empty one.
    const int32_t id = GUIUtility::GetControlID(0, 1);
    const Ref<String> plain = text ? text : String::New("");
    Ref<GUIContent> measured = New<GUIContent>(plain);
    // While the field has the keyboard, text still being composed in an input method is added for
    // measuring only. The field makes room for it, but it does not enter the returned value.
    if (GUIUtility::get_keyboardControl() == id)
        if (const Ref<String> comp = Input::get_compositionString(); comp && comp->Length() > 0)
            measured = New<GUIContent>(String::NewUTF16(plain->Units() + comp->Units()));
    const Rect r = GUILayoutUtility::GetRect(measured, style, options);
    // A second content object with the plain text is passed to the editing code, which may change
    // it; the result is read back from it.
    Ref<GUIContent> content = New<GUIContent>(plain);
    GUI::DoTextField(r, id, content, multiline, maxLength, style);
    return content->get_text();
}

// Reserves one rectangle for the whole bar, with all buttons counted as wide as the widest and as
// high as the highest.
int32_t GUIAutoLayout::Toolbar(int32_t selected, const std::vector<std::string>& texts, const GUILayoutOptions& options)
{
    const Ref<GUIStyle> style = GUI::get_skin()->get_button();
    float widest = 0, highest = 0;
    for (const std::string& t : texts)
    {
        const Vector2 size = style->CalcSize(New<GUIContent>(t));
        widest = std::max(widest, size.x);
        highest = std::max(highest, size.y);
    }
    const GUIOffsets m = style->marginValues();
    // The outer margins count once, and the larger margin counts between neighbours. Three buttons
    // of at most 50 with margins of 4 need 4 + 4 * 2 + 4 = 16, and 166 in total. An empty list has
    // no gaps, and its unsigned size must not be reduced by 1.
    const float gaps = static_cast<float>(m.left) + static_cast<float>(std::max(m.right, m.left)) * static_cast<float>(texts.empty() ? 0 : texts.size() - 1) +
                       static_cast<float>(m.right);
    const Rect r = GUILayoutUtility::GetRect(gaps + widest * static_cast<float>(texts.size()), highest, style, options);
    return GUI::Toolbar(r, selected, texts);
}

float GUIAutoLayout::HorizontalSlider(float value, float leftValue, float rightValue, const GUILayoutOptions& options)
{
    const Ref<GUIStyle> slider = GUI::get_skin()->get_horizontalSlider();
    // A slider shows no text, so a short sample string stands in to give it a size from the style.
    const Rect r = GUILayoutUtility::GetRect(GUI::TempContent("mmmm"), slider, options);
    return GUI::HorizontalSlider(r, value, leftValue, rightValue, slider, GUI::get_skin()->get_horizontalSliderThumb());
}

void GUIAutoLayout::Space(float pixels)
{
    GUIUtility::CheckInsideGUI();
    // ApplyOptions ignores a non-finite value, but the size is also passed directly as the item's
    // bounds, where it would get into the tree.
    if (!std::isfinite(pixels))
        pixels = 0;
    // The space runs along the direction of the open group and is 0 across it, so it does not
    // widen a column or heighten a row.
    if (GUILayoutUtility::Current().topLevel->isVertical)
        GUILayoutUtility::DoGetRect(0, 0, pixels, pixels, GUILayoutUtility::SpaceStyle(), {Height(pixels)});
    else
        GUILayoutUtility::DoGetRect(pixels, pixels, 0, 0, GUILayoutUtility::SpaceStyle(), {Width(pixels)});
}

// A weight of 10000 takes nearly all the surplus: beside a control of weight 1, of 200 points left
// over it gets about 199.98. Two flexible spaces share evenly, which centres what lies between
// them.
void GUIAutoLayout::FlexibleSpace()
{
    GUIUtility::CheckInsideGUI();
    const bool vertical = GUILayoutUtility::Current().topLevel->isVertical;
    GUILayoutUtility::DoGetRect(0, 0, 0, 0, GUILayoutUtility::SpaceStyle(), {GUILayoutOption{vertical ? 7 : 6, 10000.0f}});
}

namespace
{
void GUILayoutBeginGroup(bool vertical, const Ref<GUIContent>& content, const Ref<GUIStyle>& style, const GUILayoutOptions& options)
{
    GUILayoutContainer& c = GUILayoutUtility::BeginContainer<GUILayoutContainer>(style, options);
    // Set in every event, right after opening, because Space and FlexibleSpace ask the open group
    // for its direction.
    c.isVertical = vertical;
    // A group without style and content draws nothing and exists only for layout.
    if (!GUILayoutIsNoneStyle(style) || content != GUIContent::none())
        GUI::Box(c.rect, content, style);
}
} // namespace

void GUIAutoLayout::BeginHorizontal(const GUILayoutOptions& options) { GUILayoutBeginGroup(false, GUIContent::none(), GUIStyle::NoneStyle(), options); }
void GUIAutoLayout::BeginHorizontal(const Ref<GUIContent>& content, const Ref<GUIStyle>& style, const GUILayoutOptions& options)
{
    GUILayoutBeginGroup(false, content, style, options);
}
// Closes whichever group is innermost, with no check that it was opened as a row; EndVertical does
// the same.
void GUIAutoLayout::EndHorizontal() { GUILayoutUtility::EndContainer(); }
void GUIAutoLayout::BeginVertical(const GUILayoutOptions& options) { GUILayoutBeginGroup(true, GUIContent::none(), GUIStyle::NoneStyle(), options); }
void GUIAutoLayout::BeginVertical(const Ref<GUIContent>& content, const Ref<GUIStyle>& style, const GUILayoutOptions& options)
{
    GUILayoutBeginGroup(true, content, style, options);
}
void GUIAutoLayout::EndVertical() { GUILayoutUtility::EndContainer(); }

void GUIAutoLayout::BeginArea(Rect screenRect) { BeginArea(screenRect, GUIContent::none(), GUIStyle::NoneStyle()); }

void GUIAutoLayout::BeginArea(Rect screenRect, const Ref<GUIContent>& content, const Ref<GUIStyle>& style)
{
    GUIUtility::CheckInsideGUI();
    GUILayoutContainer& c = GUILayoutUtility::BeginContainer<GUILayoutContainer>(style, {}, true);
    if (GUILayoutEventType() == EventType::Layout)
    {
        c.resetCoords = true;
        // Equal bounds pin the area: LayoutContainer takes them as its limits before it measures
        // the content.
        c.minWidth = c.maxWidth = screenRect.width;
        c.minHeight = c.maxHeight = screenRect.height;
        // Only the position matters here; the layout pass overwrites width and height with the
        // clamped size.
        c.rect = Rect::MinMaxRect(screenRect.x, screenRect.y, c.rect.x + c.rect.width, c.rect.y + c.rect.height);
    }
    GUI::BeginGroup(c.rect, content, style);
}

void GUIAutoLayout::EndArea()
{
    GUIUtility::CheckInsideGUI();
    if (GUILayoutEventType() == EventType::Used)
        return;
    GUILayoutUtility::EndContainer();
    GUI::EndGroup();
}

Vector2 GUIAutoLayout::BeginScrollView(Vector2 scrollPosition, const GUILayoutOptions& options)
{
    const Ref<GUISkin> skin = GUI::get_skin();
    return BeginScrollView(scrollPosition, false, false, skin->get_horizontalScrollbar(), skin->get_verticalScrollbar(), skin->get_scrollView(), options);
}

Vector2 GUIAutoLayout::BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical, const Ref<GUIStyle>& horizontalScrollbar,
                                       const Ref<GUIStyle>& verticalScrollbar, const Ref<GUIStyle>& background, const GUILayoutOptions& options)
{
    GUIUtility::CheckInsideGUI();
    // Options are held back until the default stretch is set below, so that a requested size can
    // still switch it off.
    GUIScrollContainer& c = GUILayoutUtility::BeginContainer<GUIScrollContainer>(background, {});
    if (GUILayoutEventType() == EventType::Layout)
    {
        c.resetCoords = true;
        c.isVertical = true;
        c.stretchWidth = c.stretchHeight = 1;
        c.horizontalBarStyle = horizontalScrollbar;
        c.verticalBarStyle = verticalScrollbar;
        c.showHorizontalBar = alwaysShowHorizontal;
        c.showVerticalBar = alwaysShowVertical;
        c.ApplyOptions(options);
    }
    // The first rectangle is the visible view and the second the content behind it. Both come from
    // the last layout pass, so scrolling is possible where the content is larger.
    return GUI::BeginScrollView(c.rect, scrollPosition, Rect(0, 0, c.clientWidth, c.clientHeight), alwaysShowHorizontal, alwaysShowVertical,
                                horizontalScrollbar, verticalScrollbar, background);
}

void GUIAutoLayout::EndScrollView(bool handleScrollWheel)
{
    GUILayoutUtility::EndContainer();
    GUI::EndScrollView(handleScrollWheel);
}

Rect GUIAutoLayout::Window(int32_t id, Rect screenRect, const GUI::WindowFunction& func, std::string_view text, const GUILayoutOptions& options)
{
    GUIUtility::CheckInsideGUI();
    // Checked at the call, so the error is raised here and not later, when the window is drawn.
    if (!func)
        RaiseNullException("The window function is null.");
    const Ref<GUIStyle> style = GUI::get_skin()->get_window();
    // Captures by copy, so it does not depend on the caller's variables when it runs. It expects
    // the window's cache to be selected, with the window's root as the open container.
    GUI::WindowFunction laidOut = [func, screenRect, options, style](int32_t windowID) {
        GUILayoutContainer& top = *GUILayoutUtility::Current().topLevel;
        if (GUILayoutEventType() == EventType::Layout)
        {
            top.resetCoords = true;
            top.rect = screenRect;
            if (!options.empty())
                top.ApplyOptions(options);
            // Makes LayoutContainer take the rectangle from the engine and report the fitted one
            // back.
            top.isWindow = true;
            top.windowID = windowID;
            // Takes the stretch values and margin from the style again, after the options; the
            // bounds set by options remain.
            top.set_style(style);
        }
        else
            top.ResetCursor();
        func(windowID);
    };
    return GUI::Window(id, screenRect, laidOut, GUI::TempContent(text), style);
}
} // namespace OrvanEngine
