#pragma once
// How components take part in layout: elements report sizes, controllers set
// them, groups place their children, self controllers size their own rectangle,
// ignorers ask their group to leave them out.
#include <cstdint>

namespace OrvanEngine::UI
{
class ILayoutElement
{
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
    virtual float get_minWidth() const = 0;
    virtual float get_preferredWidth() const = 0;
    virtual float get_flexibleWidth() const = 0;
    virtual float get_minHeight() const = 0;
    virtual float get_preferredHeight() const = 0;
    virtual float get_flexibleHeight() const = 0;
    virtual int32_t get_layoutPriority() const = 0;
};

class ILayoutController
{
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

class ILayoutGroup : public virtual ILayoutController
{
};

class ILayoutSelfController : public virtual ILayoutController
{
};

class ILayoutIgnorer
{
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool get_ignoreLayout() const = 0;
};
} // namespace OrvanEngine::UI
