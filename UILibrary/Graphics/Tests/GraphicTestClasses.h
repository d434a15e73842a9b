#pragma once
// Test components of the graphics tests: a raycast filter that logs and answers as
// told, and an image whose drawing depth the test sets (the engine assigns depths
// only when it batches canvases, which a headless test never does).
#include <functional>
#include <string>
#include <vector>

#include "UILibrary/Graphics/GraphicInterfaces.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Layout/LayoutInterfaces.h"
#include "UILibrary/Layout/LayoutUtility.h"

namespace OrvanEngine::UI::test
{
std::vector<std::string>& FilterLog();

class FilterProbe : public MonoBehaviour, public ICanvasRaycastFilter
{
public:
    bool answer = true;
    // Disabled when the filter is asked (graphics leave the canvas's set when disabled).
    Ref<Behaviour> disableWhenAsked;
    bool IsRaycastLocationValid(Vector2, const Ref<Camera>&) override
    {
        FilterLog().push_back(get_gameObject()->get_name()->ToUTF8() + (answer ? " yes" : " no"));
        if (disableWhenAsked)
            disableWhenAsked->set_enabled(false);
        return answer;
    }
};

class DepthImage : public Image
{
public:
    int32_t fixedDepth = 0;
    int32_t get_depth() const override { return fixedDepth; }
};
// A layout element that logs "<object> layout" to FilterLog when asked for its horizontal input.
class LayoutProbe : public MonoBehaviour, public ILayoutElement
{
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() const override { return -1; }
    float get_preferredWidth() const override { return -1; }
    float get_flexibleWidth() const override { return -1; }
    float get_minHeight() const override { return -1; }
    float get_preferredHeight() const override { return -1; }
    float get_flexibleHeight() const override { return -1; }
    int32_t get_layoutPriority() const override { return 1; }
};

// A layout element that, asked for its horizontal input, destroys its later siblings.
class SiblingBreaker : public MonoBehaviour, public ILayoutElement
{
public:
    int32_t calculations = 0;
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() const override { return 10; }
    float get_preferredWidth() const override { return 10; }
    float get_flexibleWidth() const override { return -1; }
    float get_minHeight() const override { return 10; }
    float get_preferredHeight() const override { return 10; }
    float get_flexibleHeight() const override { return -1; }
    int32_t get_layoutPriority() const override { return 1; }
};

// A layout element that, asked for its horizontal input, switches off what it is given:
// a behaviour, and an object.
class SiblingSwitch : public MonoBehaviour, public ILayoutElement
{
public:
    Ref<Behaviour> disable;
    Ref<GameObject> deactivate;
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() const override { return 10; }
    float get_preferredWidth() const override { return 10; }
    float get_flexibleWidth() const override { return -1; }
    float get_minHeight() const override { return 10; }
    float get_preferredHeight() const override { return 10; }
    float get_flexibleHeight() const override { return -1; }
    int32_t get_layoutPriority() const override { return 1; }
};

// Takes part in both passes without sizes of its own, and runs `meddle` when told to place
// horizontally: between the input pass of the groups below it and their placements.
class LayoutMeddler : public MonoBehaviour, public ILayoutElement, public ILayoutController
{
public:
    std::function<void()> meddle;
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() const override { return -1; }
    float get_preferredWidth() const override { return -1; }
    float get_flexibleWidth() const override { return -1; }
    float get_minHeight() const override { return -1; }
    float get_preferredHeight() const override { return -1; }
    float get_flexibleHeight() const override { return -1; }
    int32_t get_layoutPriority() const override { return 1; }
    void SetLayoutHorizontal() override
    {
        if (meddle)
            meddle();
    }
    void SetLayoutVertical() override {}
};

// A layout element whose preferred width is its own, whatever its field says.
class WideLayoutElement : public LayoutElement
{
public:
    float get_preferredWidth() const override { return 77; }
};
} // namespace OrvanEngine::UI::test
