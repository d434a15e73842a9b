/*
 * Declares a stateless factory: static builders that share one bundle of sprites, helpers that
 * create and parent the objects, and the default sizes and colours. No instance is needed, and
 * each builder hands its result back as a Ref.
 */
#pragma once
// Builds each standard control as a small tree of objects with rectangles, graphics
// and components wired together; the root is returned unattached. Graphics are
// added through the installed graphic factory.
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Sprite.h"
#include "UILibrary/Controls/Selectable.h"

namespace OrvanEngine::UI
{
class DefaultControls
{
public:
    // Each builder takes this same bundle by const reference, so one filled instance can serve a
    // whole series of controls.
    struct Resources
    {
        Ref<Sprite> standard;
        Ref<Sprite> background;
        Ref<Sprite> inputField;
        Ref<Sprite> knob;
        Ref<Sprite> checkmark;
        Ref<Sprite> dropdown;
        Ref<Sprite> mask;
    };

    static Ref<GameObject> CreatePanel(const Resources& resources);
    static Ref<GameObject> CreateButton(const Resources& resources);
    static Ref<GameObject> CreateText(const Resources& resources);
    static Ref<GameObject> CreateImage(const Resources& resources);
    static Ref<GameObject> CreateRawImage(const Resources& resources);
    static Ref<GameObject> CreateSlider(const Resources& resources);
    static Ref<GameObject> CreateScrollbar(const Resources& resources);
    static Ref<GameObject> CreateToggle(const Resources& resources);
    static Ref<GameObject> CreateInputField(const Resources& resources);
    static Ref<GameObject> CreateDropdown(const Resources& resources);
    static Ref<GameObject> CreateScrollView(const Resources& resources);

    static Ref<GameObject> CreateUIElementRoot(const char* name, Vector2 size);
    static Ref<GameObject> CreateUIObject(const char* name, const Ref<GameObject>& parent);
    static void SetParentAndAlign(const Ref<GameObject>& child, const Ref<GameObject>& parent);
    static void SetLayerRecursively(const Ref<GameObject>& go, int32_t layer);
    // The text is passed as a plain Component, so this signature ties callers to no concrete text
    // class.
    static void SetDefaultTextValues(const Ref<Component>& text);
    static void SetDefaultColorTransitionValues(const Ref<Selectable>& selectable);

    static constexpr Vector2 kThickElementSize{160.0f, 30.0f};
    static constexpr Vector2 kThinElementSize{160.0f, 20.0f};
    static constexpr Vector2 kImageElementSize{100.0f, 100.0f};
    static constexpr Color kDefaultSelectableColor{1.0f, 1.0f, 1.0f, 1.0f};
    // White at an alpha of 0.392, about 100 of 255, so what lies behind a panel still shows
    // through.
    static constexpr Color kPanelColor{1.0f, 1.0f, 1.0f, 0.392f};
    // Channels run from 0 to 1, so 50 of 255 becomes about 0.196, a dark grey at full opacity.
    static constexpr Color kTextColor{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};
};
} // namespace OrvanEngine::UI
