#include "ScriptApi/Display.h"

#include <utility>

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine
{
namespace
{
struct DisplayList
{
    Ref<Array<Ref<Display>>> displays;
    Ref<Display> main;
    std::vector<std::pair<int, Display::DisplaysUpdated>> callbacks;
    int lastToken = 0;
};

DisplayList& Displays()
{
    static DisplayList s_List = [] {
        DisplayList l;
        l.main = New<Display>();
        l.displays = Array<Ref<Display>>::From({l.main});
        return l;
    }();
    return s_List;
}

struct DisplaySize
{
    int32_t width = 0, height = 0;
};

DisplaySize SystemSize(intptr_t native)
{
    static InternalCall<void(intptr_t, int32_t*, int32_t*)> ic{"OrvanEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)"};
    DisplaySize s;
    ic(native, &s.width, &s.height);
    return s;
}

DisplaySize RenderingSize(intptr_t native)
{
    static InternalCall<void(intptr_t, int32_t*, int32_t*)> ic{
        "OrvanEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)"};
    DisplaySize s;
    ic(native, &s.width, &s.height);
    return s;
}
} // namespace

int32_t Display::get_renderingWidth() const { return RenderingSize(nativeDisplay).width; }
int32_t Display::get_renderingHeight() const { return RenderingSize(nativeDisplay).height; }
int32_t Display::get_systemWidth() const { return SystemSize(nativeDisplay).width; }
int32_t Display::get_systemHeight() const { return SystemSize(nativeDisplay).height; }

Vector3 Display::RelativeMouseAt(Vector3 position)
{
    static InternalCall<int32_t(int32_t, int32_t, int32_t*, int32_t*)> ic{
        "OrvanEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)"};
    int32_t rx = 0, ry = 0;
    // Truncation toward zero; z is not used.
    const int32_t index = ic(static_cast<int32_t>(position.x), static_cast<int32_t>(position.y), &rx, &ry);
    return Vector3(static_cast<float>(rx), static_cast<float>(ry), static_cast<float>(index));
}

Ref<Array<Ref<Display>>> Display::get_displays() { return Displays().displays; }
Ref<Display> Display::get_main() { return Displays().main; }

int Display::add_onDisplaysUpdated(DisplaysUpdated callback)
{
    DisplayList& l = Displays();
    l.callbacks.emplace_back(++l.lastToken, std::move(callback));
    return l.lastToken;
}

void Display::remove_onDisplaysUpdated(int token)
{
    auto& c = Displays().callbacks;
    for (auto it = c.begin(); it != c.end(); ++it)
        if (it->first == token)
        {
            c.erase(it);
            return;
        }
}

void Display::RecreateDisplayList(Ref<Array<intptr_t>> nativeDisplays)
{
    if (!nativeDisplays || nativeDisplays->Length() == 0)
        return;
    Ref<Array<Ref<Display>>> list = New<Array<Ref<Display>>>(nativeDisplays->Length());
    for (int32_t i = 0; i < nativeDisplays->Length(); ++i)
        (*list)[i] = New<Display>((*nativeDisplays)[i]);
    DisplayList& l = Displays();
    l.displays = list;
    l.main = (*list)[0];
}

void Display::FireDisplaysUpdated()
{
    // A snapshot: a callback may add or remove callbacks.
    const auto callbacks = Displays().callbacks;
    for (const auto& c : callbacks)
        c.second();
}

void RegisterDisplayClasses(ScriptImageBuilder& img)
{
    img.Class<Display>("OrvanEngine", "Display")
        .Field("nativeDisplay", &Display::nativeDisplay, kScriptFieldPrivate)
        .StaticMethod("RecreateDisplayList", &Display::RecreateDisplayList)
        .StaticMethod("FireDisplaysUpdated", &Display::FireDisplaysUpdated);
}
} // namespace OrvanEngine
