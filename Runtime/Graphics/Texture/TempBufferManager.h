#pragma once
// The engine-wide pool of temporary render textures: a returned texture is reused by a request
// of exactly its shape (oldest first) and destroyed once it has not been asked for in a while.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>

class RenderTexture;

enum TempBufferFlags : uint32_t
{
    kTempBufferCube = 1,
    kTempBufferCreateOnDemand = 2,
    kTempBufferDepthSurfaceFlag = 4,
};

class TempBufferManager
{
public:
    static constexpr int kMaxFreeAge = 15;

    struct Key
    {
        int32_t depthFormat, colorFormat, dimension;
        bool srgb;
        int32_t vrUsage, antiAliasing;
        bool depthSurfaceFlag;
        int32_t width, height;
        bool operator==(const Key&) const = default;
    };

    ~TempBufferManager();
    // Width or height below 1 take the current camera's size (-n: divided by n).
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t flags, int readWrite, int vrUsage,
                                 int antiAliasing);
    void ReleaseTempBuffer(RenderTexture* texture);
    // Advances the frame; destroys free textures older than maxAge frames.
    void GarbageCollect(int maxAge);
    void ReleaseAll();
    int GetDefaultVRUsage() const { return m_DefaultVRUsage; }
    void SetDefaultVRUsage(int usage) { m_DefaultVRUsage = usage; }
    size_t GetFreeCount() const { return m_Free.size(); }
    size_t GetUsedCount() const { return m_Used.size(); }

    // The pixel size of the camera rendering now; false when none is.
    typedef bool (*CurrentCameraSizeFunc)(int* width, int* height);
    static void SetCurrentCameraSize(CurrentCameraSizeFunc function);

private:
    struct FreeEntry
    {
        int frame;
        int32_t instanceID;
        Key key;
    };
    std::list<FreeEntry> m_Free;           // oldest first
    std::map<int32_t, Key> m_Used;
    int m_DefaultVRUsage = 0;
    int m_CreatedCount = 0;
    int m_Frame = 0;
};

void CreateTempBufferManager();
void DestroyTempBufferManager();
TempBufferManager& GetTempBufferManager();
bool HasTempBufferManager();
