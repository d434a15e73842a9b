/*
 * Connects plugins to the engine through two process-wide stores: a table of interface pointers by
 * identifier and a list of loaded plugins. A plugin receives the lookup functions when it is
 * loaded, can fetch the graphics interface with them, and from there reads the renderer or
 * registers a device-event callback. Device and render events then travel the other way, from the
 * engine to the entries in the list. Nothing here takes a lock, so callers must not overlap these
 * calls across threads.
 */
#include "Runtime/GfxDevice/PluginInterface.h"

#include <map>
#include <vector>

#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
    int32_t s_PluginRenderer = kGfxRendererNull;

    // Built on first use, so plugins loaded from static initialisers find it.
    std::map<InterfaceGUID, void*>& Registry()
    {
        // Allocated and never deleted, so lookups still work while static objects are being
        // destroyed at exit.
        static std::map<InterfaceGUID, void*>* registry = new std::map<InterfaceGUID, void*>;
        return *registry;
    }

    std::vector<NativePlugin>& Plugins()
    {
        static std::vector<NativePlugin> plugins;
        return plugins;
    }

    void* GetInterfaceEntry(InterfaceGUID guid) { return GetPluginInterface(guid); }
    void RegisterInterfaceEntry(InterfaceGUID guid, void* ptr) { RegisterPluginInterface(guid, ptr); }

    int32_t GraphicsGetRenderer() { return s_PluginRenderer; }
    void GraphicsRegister(GfxDeviceEventCallback callback)
    {
        if (callback)
            GetEngineCallbacks().graphicsDeviceEvent.Register(callback);
    }
    void GraphicsUnregister(GfxDeviceEventCallback callback)
    {
        if (callback)
            GetEngineCallbacks().graphicsDeviceEvent.Unregister(callback);
    }

    PluginInterfaces s_Interfaces = {&GetInterfaceEntry, &RegisterInterfaceEntry};
    PluginGraphicsInterface s_GraphicsInterface = {&GraphicsGetRenderer, &GraphicsRegister, &GraphicsUnregister};

    struct RegisterGraphicsInterface
    {
        // Runs during static initialisation, so the graphics interface is registered before main
        // starts.
        RegisterGraphicsInterface() { RegisterPluginInterface(kPluginGraphicsInterfaceGUID, &s_GraphicsInterface); }
    } s_RegisterGraphicsInterface;
}

PluginInterfaces* GetPluginInterfaces() { return &s_Interfaces; }

void* GetPluginInterface(InterfaceGUID guid)
{
    const auto& registry = Registry();
    auto it = registry.find(guid);
    return it == registry.end() ? nullptr : it->second;
}

void RegisterPluginInterface(InterfaceGUID guid, void* ptr) { Registry().emplace(guid, ptr); }

int GetPluginRenderer() { return s_PluginRenderer; }

void LoadNativePlugin(const NativePlugin& plugin)
{
    // Listed before its load entry runs, so a plugin loaded from inside that entry comes later in
    // the list and is unloaded first.
    Plugins().push_back(plugin);
    if (plugin.load)
        plugin.load(GetPluginInterfaces());
}

void UnloadNativePlugins()
{
    // The list is emptied before any unload entry runs; an entry that calls back in finds no
    // plugins, and a second call does nothing.
    std::vector<NativePlugin> plugins;
    plugins.swap(Plugins());
    for (auto it = plugins.rbegin(); it != plugins.rend(); ++it)
        if (it->unload)
            it->unload();
}

void NotifyPluginsGraphicsDeviceEvent(void* nativeDevice, int renderer, int eventType)
{
    // Stored before anyone is notified, so a callback that asks for the renderer during
    // initialisation gets the new value. Other events leave it unchanged.
    if (eventType == kGfxDeviceEventInitialize)
        s_PluginRenderer = renderer;
    GetEngineCallbacks().graphicsDeviceEvent.Invoke(eventType);
    // A plugin's entry may load another plugin; walk by index over a stable count.
    std::vector<NativePlugin>& plugins = Plugins();
    // Plugins added during the walk miss this event, and the second bound covers a list that
    // shrinks. Indexing afresh each time matters because push_back may move the elements.
    for (size_t i = 0, n = plugins.size(); i < n && i < plugins.size(); ++i)
        if (void (*f)(void*, int, int) = plugins[i].deviceEvent)
            f(nativeDevice, renderer, eventType);
}

void RunPluginRenderEvents(int eventID)
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (!device)
        return;
    std::vector<NativePlugin>& plugins = Plugins();
    for (size_t i = 0, n = plugins.size(); i < n && i < plugins.size(); ++i)
        if (void (*f)(int) = plugins[i].renderEvent)
        {
            // Begin and End enclose each plugin separately, and a plugin without a render entry
            // causes neither.
            device->BeginPluginRendering();
            f(eventID);
            device->EndPluginRendering();
        }
}
