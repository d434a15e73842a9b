#pragma once
// The displays the engine renders to. The list starts as one placeholder display
// (no native display) and is replaced by the engine whenever displays come or go,
// after which the displays-updated callbacks run.
#include <cstdint>
#include <functional>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class Display : public ScriptObject
{
public:
    using DisplaysUpdated = std::function<void()>;

    Display() = default;
    explicit Display(intptr_t native) : nativeDisplay(native) {}

    int32_t get_renderingWidth() const;
    int32_t get_renderingHeight() const;
    int32_t get_systemWidth() const;
    int32_t get_systemHeight() const;
    // (x, y) relative to the display under the position, and that display's index.
    static Vector3 RelativeMouseAt(Vector3 inputMouseCoordinates);

    static Ref<Array<Ref<Display>>> get_displays();
    static Ref<Display> get_main();
    // Callbacks run after each change of the list; the token removes one.
    static int add_onDisplaysUpdated(DisplaysUpdated callback);
    static void remove_onDisplaysUpdated(int token);

    // Called by the engine by name. An empty list keeps the displays there are.
    static void RecreateDisplayList(Ref<Array<intptr_t>> nativeDisplays);
    static void FireDisplaysUpdated();

    intptr_t nativeDisplay = 0;
};

void RegisterDisplayClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
