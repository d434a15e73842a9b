#pragma once
// Native plugins reach engine services through interfaces looked up by a
// 128-bit identifier; the graphics interface tells them the renderer and
// lets them hear device creation and shutdown.
#include <cstdint>

struct InterfaceGUID
{
    uint64_t high;
    uint64_t low;
    bool operator<(const InterfaceGUID& o) const { return high != o.high ? high < o.high : low < o.low; }
    bool operator==(const InterfaceGUID& o) const { return high == o.high && low == o.low; }
};

struct PluginInterfaces
{
    void* (*GetInterface)(InterfaceGUID guid);
    void (*RegisterInterface)(InterfaceGUID guid, void* ptr);
};

enum GfxDeviceEventType : int32_t
{
    kGfxDeviceEventInitialize = 0,
    kGfxDeviceEventShutdown = 1,
};
typedef void (*GfxDeviceEventCallback)(int eventType);

struct PluginGraphicsInterface
{
    int32_t (*GetRenderer)();
    void (*RegisterDeviceEventCallback)(GfxDeviceEventCallback callback);
    void (*UnregisterDeviceEventCallback)(GfxDeviceEventCallback callback);
};

constexpr InterfaceGUID kPluginGraphicsInterfaceGUID = {0x7CBA0A9CA4DDB544ull, 0x8C5AD4926EB17B11ull};

PluginInterfaces* GetPluginInterfaces();
void* GetPluginInterface(InterfaceGUID guid);
// A second registration of an identifier is ignored: the first pointer stays.
void RegisterPluginInterface(InterfaceGUID guid, void* ptr);
int GetPluginRenderer();

// A native plugin linked into the program: its entry points, any of which may be null.
struct NativePlugin
{
    void (*load)(PluginInterfaces* interfaces) = nullptr;
    void (*unload)() = nullptr;
    void (*deviceEvent)(void* nativeDevice, int renderer, int eventType) = nullptr;
    void (*renderEvent)(int eventID) = nullptr;
};
// Calls the plugin's load entry with the interface table and keeps it, in load order.
void LoadNativePlugin(const NativePlugin& plugin);
// Unloads every plugin, last loaded first (process exit, tests).
void UnloadNativePlugins();

// Event 0 records the renderer; then the device-event callbacks in
// registration order, then each loaded plugin's device-event entry.
void NotifyPluginsGraphicsDeviceEvent(void* nativeDevice, int renderer, int eventType);
// Each loaded plugin's render-event entry between Begin/EndPluginRendering of the real device.
void RunPluginRenderEvents(int eventID);
