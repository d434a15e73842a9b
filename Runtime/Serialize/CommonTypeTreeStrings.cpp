/*
 * Holds the shared block of type-tree names and finds a given name's copy inside it. The first
 * look-up that needs it builds a hash table by walking the block once, and later look-ups follow
 * one short bucket chain. Results point into the block, so a caller can turn one into a stored
 * offset by subtracting the block's start.
 */
#include "Runtime/Serialize/CommonTypeTreeStrings.h"

#include <cstring>

// The number beside each name is its byte offset, which is the previous offset plus that name's
// length and terminator: "AABB" takes 5 bytes, so the next name starts at 5. Inserting, removing
// or reordering a name shifts the offsets that stored data refers to.
const char kCommonTypeTreeStrings[kCommonTypeTreeStringsSize] =
    "AABB\0"  // 0
    "AnimationClip\0"  // 5
    "AnimationCurve\0"  // 19
    "AnimationState\0"  // 34
    "Array\0"  // 49
    "Base\0"  // 55
    "BitField\0"  // 60
    "bitset\0"  // 69
    "bool\0"  // 76
    "char\0"  // 81
    "ColorRGBA\0"  // 86
    "Component\0"  // 96
    "data\0"  // 106
    "deque\0"  // 111
    "double\0"  // 117
    "dynamic_array\0"  // 124
    "FastPropertyName\0"  // 138
    "first\0"  // 155
    "float\0"  // 161
    "Font\0"  // 167
    "GameObject\0"  // 172
    "Generic Mono\0"  // 183
    "GradientNEW\0"  // 196
    "GUID\0"  // 208
    "GUIStyle\0"  // 213
    "int\0"  // 222
    "list\0"  // 226
    "long long\0"  // 231
    "map\0"  // 241
    "Matrix4x4f\0"  // 245
    "MdFour\0"  // 256
    "MonoBehaviour\0"  // 263
    "MonoScript\0"  // 277
    "m_ByteSize\0"  // 288
    "m_Curve\0"  // 299
    "m_EditorClassIdentifier\0"  // 307
    "m_EditorHideFlags\0"  // 331
    "m_Enabled\0"  // 349
    "m_ExtensionPtr\0"  // 359
    "m_GameObject\0"  // 374
    "m_Index\0"  // 387
    "m_IsArray\0"  // 395
    "m_IsStatic\0"  // 405
    "m_MetaFlag\0"  // 416
    "m_Name\0"  // 427
    "m_ObjectHideFlags\0"  // 434
    "m_PrefabInternal\0"  // 452
    "m_PrefabParentObject\0"  // 469
    "m_Script\0"  // 490
    "m_StaticEditorFlags\0"  // 499
    "m_Type\0"  // 519
    "m_Version\0"  // 526
    "Object\0"  // 536
    "pair\0"  // 543
    "PPtr<Component>\0"  // 548
    "PPtr<GameObject>\0"  // 564
    "PPtr<Material>\0"  // 581
    "PPtr<MonoBehaviour>\0"  // 596
    "PPtr<MonoScript>\0"  // 616
    "PPtr<Object>\0"  // 633
    "PPtr<Prefab>\0"  // 646
    "PPtr<Sprite>\0"  // 659
    "PPtr<TextAsset>\0"  // 672
    "PPtr<Texture>\0"  // 688
    "PPtr<Texture2D>\0"  // 702
    "PPtr<Transform>\0"  // 718
    "Prefab\0"  // 734
    "Quaternionf\0"  // 741
    "Rectf\0"  // 753
    "RectInt\0"  // 759
    "RectOffset\0"  // 767
    "second\0"  // 778
    "set\0"  // 785
    "short\0"  // 789
    "size\0"  // 795
    "SInt16\0"  // 800
    "SInt32\0"  // 807
    "SInt64\0"  // 814
    "SInt8\0"  // 821
    "staticvector\0"  // 827
    "string\0"  // 840
    "TextAsset\0"  // 847
    "TextMesh\0"  // 857
    "Texture\0"  // 866
    "Texture2D\0"  // 874
    "Transform\0"  // 884
    "TypelessData\0"  // 894
    "UInt16\0"  // 907
    "UInt32\0"  // 914
    "UInt64\0"  // 921
    "UInt8\0"  // 928
    "unsigned int\0"  // 934
    "unsigned long long\0"  // 947
    "unsigned short\0"  // 966
    "vector\0"  // 981
    "Vector2f\0"  // 988
    "Vector3f\0"  // 997
    "Vector4f\0"  // 1006
    // 1015; the literal's own terminator ends the block
    "m_ScriptingClassIdentifier";

namespace
{
// A few bytes and the length: constant work a look-up (names are looked up for every field of
// every type tree made), and apart enough for the 99 names (at most 3 to a bucket).
uint32_t NameBucket(const char* s, size_t len)
{
    uint32_t h = static_cast<uint32_t>(len);
    if (len)
    {
        // The first, second, middle, last but one and last characters. Short names repeat some of
        // them: "int" samples i, n, n, n, t. The length tests keep the indexes inside a
        // one-character name.
        const size_t at[5] = {0, len > 1 ? 1u : 0u, len / 2, len > 1 ? len - 2 : 0, len - 1};
        for (size_t i : at)
            h = h * 31 + static_cast<unsigned char>(s[i]);
    }
    // The top eight bits give 0 to 255, which matches kBuckets; change both together.
    return (h * 0x9E3779B1u) >> 24;
}

// Buckets of names, chained through the name's index.
struct CommonStringTable
{
    // Each head entry is the index of the bucket's latest name, next leads to the one added before
    // it, and -1 ends the chain.
    enum { kBuckets = 256 };
    int16_t head[kBuckets];
    int16_t next[kCommonTypeTreeStringCount];
    uint16_t length[kCommonTypeTreeStringCount];
    const char* name[kCommonTypeTreeStringCount];

    CommonStringTable()
    {
        for (int16_t& h : head)
            h = -1;
        const char* p = kCommonTypeTreeStrings;
        // The walk trusts the count: each step jumps over one name and its terminator, so
        // kCommonTypeTreeStringCount must equal the number of names in the block.
        for (uint32_t i = 0; i < kCommonTypeTreeStringCount; ++i)
        {
            const size_t len = std::strlen(p);
            name[i] = p;
            length[i] = static_cast<uint16_t>(len);
            const uint32_t b = NameBucket(p, len);
            next[i] = head[b];
            head[b] = static_cast<int16_t>(i);
            p += len + 1;
        }
    }
};

const CommonStringTable& Table()
{
    // Built on first use, and the language makes that initialisation happen once even when several
    // threads arrive together.
    static const CommonStringTable table;
    return table;
}
} // namespace

const char* FindCommonTypeTreeString(const char* text)
{
    if (!text)
        return nullptr;
    if (IsCommonTypeTreeString(text))
        return text;
    return FindCommonTypeTreeString(text, std::strlen(text));
}

const char* FindCommonTypeTreeString(const char* text, size_t length)
{
    if (!text)
        return nullptr;
    // The length is not looked at here, so a pointer into the middle of a name also comes back
    // unchanged.
    if (IsCommonTypeTreeString(text))
        return text;
    const CommonStringTable& t = Table();
    // Different names can share a bucket because only five characters are hashed, so length and
    // bytes decide. Testing the length first keeps memcmp within both names.
    for (int i = t.head[NameBucket(text, length)]; i >= 0; i = t.next[i])
        if (t.length[i] == length && std::memcmp(t.name[i], text, length) == 0)
            return t.name[i];
    return nullptr;
}
