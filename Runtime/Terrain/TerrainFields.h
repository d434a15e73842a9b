#pragma once
// Value forms of the terrain data's stored records, each with its type-tree name.
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

inline constexpr uint32_t kTerrainKeepFlag = 0x200000;

struct TerrainVector2Field
{
    Vector2f& v;
    static const char* GetTypeString() { return "Vector2f"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinBinarySize = 8;
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(v.x, "x");
        t.Transfer(v.y, "y");
    }
};

struct TerrainVector3Field
{
    Vector3f& v;
    static const char* GetTypeString() { return "Vector3f"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinBinarySize = 12;
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(v.x, "x");
        t.Transfer(v.y, "y");
        t.Transfer(v.z, "z");
    }
};

struct TerrainVector4Field
{
    Vector4f& v;
    static const char* GetTypeString() { return "Vector4f"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinBinarySize = 16;
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(v.x, "x");
        t.Transfer(v.y, "y");
        t.Transfer(v.z, "z");
        t.Transfer(v.w, "w");
    }
};

// The float colour of the detail records (version 1 of the stored colour).
struct TerrainColorField
{
    ColorRGBAf& c;
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinBinarySize = 16;
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(c.r, "r");
        t.Transfer(c.g, "g");
        t.Transfer(c.b, "b");
        t.Transfer(c.a, "a");
    }
};

struct TerrainAABBField
{
    AABB& box;
    static const char* GetTypeString() { return "AABB"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinBinarySize = 24;
    template <class T>
    void Transfer(T& t)
    {
        TerrainVector3Field centre{box.m_Center}, extent{box.m_Extent};
        t.Transfer(centre, "m_Center", kTerrainKeepFlag);
        t.Transfer(extent, "m_Extent", kTerrainKeepFlag);
    }
};

// The packed colour of a tree instance: the bytes r, g, b, a in stored order
// whatever the byte order of the machine that wrote them.
struct TerrainPackedColorField
{
    ColorRGBA32& c;
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinBinarySize = 4;
    template <class T>
    void Transfer(T& t)
    {
        t.SetVersion(2);
        uint32_t rgba = c.GetUInt32();
        t.Transfer(rgba, "rgba", 0x1);
        if constexpr (T::kIsReading)
        {
            // A swapped read swapped the word; the bytes themselves are in stored order.
            if constexpr (T::kIsSwapping)
                rgba = ((rgba & 0xFFu) << 24) | ((rgba & 0xFF00u) << 8) | ((rgba >> 8) & 0xFF00u) | (rgba >> 24);
            else if constexpr (T::kIsReadingByTypeTree)
            {
                if (t.ConvertsEndianess())
                    rgba = ((rgba & 0xFFu) << 24) | ((rgba & 0xFF00u) << 8) | ((rgba >> 8) & 0xFF00u) | (rgba >> 24);
            }
            c = ColorRGBA32::FromUInt32(rgba);
        }
    }
};
