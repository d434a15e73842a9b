/*
 * Finds the engine's built-in objects by file name and class ID. InitializeResources turns the
 * fixed table into rows, each with an instance ID from the persistent manager, and sorts them;
 * GetInstanceID then finds a row by binary search and GetResource turns its ID into an object. The
 * rows must therefore stay sorted by RowLess whenever a lookup runs. DestroyAllResources destroys
 * the objects and empties the rows.
 */
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

const char* const kBuiltinResourcesPath = "library/orvan default resources";

namespace
{
StaticObjectHolder<BuiltinResourceManager> s_BuiltinResources(kMemResource, 16, "BuiltinResourceManager", nullptr, kStaticObjectCreateOnInit, 0);

// Orders by name, case-sensitively, then by class ID, so the "Arial.ttf" rows lie together as 21,
// 28, 128. Sort and GetInstanceID must use the same order.
bool RowLess(const BuiltinResourceManager::Row& a, const char* name, int32_t classID)
{
    const int c = std::strcmp(a.name, name);
    return c != 0 ? c < 0 : a.classID < classID;
}

std::vector<BuiltinResourceManager::TableEntry> MakeTable()
{
    // The first number is the object's local identifier inside the resource file, so it must match
    // that file. The order of entries here is free, as the rows are sorted later.
    std::vector<BuiltinResourceManager::TableEntry> t = {
        {17, "Internal-ErrorShader.shader", 48}, {68, "Internal-Clear.shader", 48}, {69, "Internal-Colored.shader", 48},
        {10001, "Soft.psd", 28}, {10100, "Arial.ttf", 21}, {10101, "Font.shader", 48}, {10102, "Arial.ttf", 128},
        {10103, "Arial.ttf", 28}, {10202, "Cube.fbx", 43}, {10206, "New-Cylinder.fbx", 43}, {10207, "New-Sphere.fbx", 43},
        {10208, "New-Capsule.fbx", 43}, {10209, "New-Plane.fbx", 43}, {10210, "Quad.fbx", 43}, {10211, "icosphere.fbx", 43},
        {10212, "icosahedron.fbx", 43}, {10213, "pyramid.fbx", 43}, {10200, "Sphere.fbx", 43}, {10203, "Cylinder.fbx", 43},
        {10204, "Plane.fbx", 43}, {10205, "Capsule.fbx", 43}, {10401, "EscToExit_back.png", 28},
        {10402, "EscToExit_text.png", 28}, {10411, "WarningSign.psd", 28}, {11000, "GameSkin/GameSkin.guiskin", 49},
    };
    static const char* const kSkinImages[] = {
        "GameSkin/box.png", "GameSkin/button active.png", "GameSkin/button hover.png", "GameSkin/button on hover.png",
        "GameSkin/button on.png", "GameSkin/button.png", "GameSkin/horizontal scrollbar thumb.png",
        "GameSkin/horizontal scrollbar.png", "GameSkin/horizontalslider.png", "GameSkin/slider thumb active.png",
        "GameSkin/slider thumb.png", "GameSkin/slidert humb hover.png", "GameSkin/toggle active.png",
        "GameSkin/toggle hover.png", "GameSkin/toggle on hover.png", "GameSkin/toggle on.png", "GameSkin/toggle on active.png",
        "GameSkin/toggle.png", "GameSkin/vertical scrollbar thumb.png", "GameSkin/vertical scrollbar.png",
        "GameSkin/verticalslider.png", "GameSkin/window on.png", "GameSkin/window.png", "GameSkin/textfield.png",
        "GameSkin/textfield on.png", "GameSkin/textfield hover.png",
        // The default skin's focused and pressed-on button faces.
        "GameSkin/button focused.png", "GameSkin/button on active.png", "GameSkin/button on focused.png"};
    // Skin images are numbered by position: "GameSkin/box.png" gets 11001, "GameSkin/button
    // active.png" 11002, and the last 11029. One inserted in the middle would shift the
    // identifiers of those after it.
    int64_t local = 11001;
    for (const char* image : kSkinImages)
        t.push_back({local++, image, 28});
    t.push_back({11998, "DeveloperConsole", 115});
    t.push_back({11999, "UserAuthorizationDialog", 115});
    t.push_back({12001, "GUISkin", 115});
    return t;
}
} // namespace

BuiltinResourceManager& GetBuiltinResourceManager()
{
    return *s_BuiltinResources.Get();
}

const std::vector<BuiltinResourceManager::TableEntry>& BuiltinResourceManager::GetTable()
{
    static const std::vector<TableEntry> s_Table = MakeTable();
    return s_Table;
}

void BuiltinResourceManager::InitializeResources()
{
    // Set before the loop, since RegisterResource resolves identifiers against this path.
    m_ResourceFile = kBuiltinResourcesPath;
    m_Ready = true;
    for (const TableEntry& e : GetTable())
        RegisterResource(e.localIdentifier, e.name, e.classID);
    // One sort after the loop: m_Sorted is still false while the table is added on first use, so
    // RegisterResource does not sort for each row.
    Sort();
    m_Sorted = true;
}

// The row keeps the name pointer without copying the text, so the string must outlive the row; the
// table passes literals.
void BuiltinResourceManager::RegisterResource(int64_t localIdentifier, const char* name, int32_t classID)
{
    const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(m_ResourceFile, localIdentifier);
    m_Rows.push_back({name, classID, localIdentifier, id});
    // A row added once the table is filled must be found too.
    if (m_Sorted)
        Sort();
}

void BuiltinResourceManager::Sort()
{
    // Stable, so of two rows with the same name and class the one registered first is found.
    std::stable_sort(m_Rows.begin(), m_Rows.end(), [](const Row& a, const Row& b) { return RowLess(a, b.name, b.classID); });
}

InstanceID BuiltinResourceManager::GetInstanceID(int32_t classID, const char* name) const
{
    // The key is captured by the lambda; the 0 is only a placeholder that lower_bound requires.
    auto it = std::lower_bound(m_Rows.begin(), m_Rows.end(), 0, [&](const Row& r, int) { return RowLess(r, name, classID); });
    // lower_bound gives the first row not below the key, which need not match: "Arial.ttf" with
    // class 48 lands on the row of class 128 and returns 0.
    if (it == m_Rows.end() || it->classID != classID || std::strcmp(it->name, name) != 0)
        return 0;
    return it->instanceID;
}

Object* BuiltinResourceManager::GetResource(int32_t classID, const char* name)
{
    if (!name)
        return nullptr;
    // Before InitializeResources other names give null without a message; "Soft.psd" goes on to
    // the lookup, which logs when it fails.
    if (!m_Ready && std::strcmp(name, "Soft.psd") != 0)
        return nullptr;
    const InstanceID id = GetInstanceID(classID, name);
    Object* object = id ? PPtrToObject(id, ClassID(Object)) : nullptr;
    // The typed GetResource casts the result without a check, so an object of another class must
    // not get through.
    if (object && object->IsDerivedFrom(classID))
        return object;
    LogMessage((std::string("The resource ") + name + " could not be loaded from the resource file!").c_str(), 0, "", 1017, 1, 0, 0, 0);
    return nullptr;
}

void BuiltinResourceManager::DestroyAllResources()
{
    for (const Row& r : m_Rows)
        if (Object* object = FindObjectByInstanceID(r.instanceID))
            DestroyObject(object);
    // With m_Sorted false, the table can be filled again with a single sort. m_Ready stays true,
    // so lookups on the empty rows log their failure.
    m_Rows.clear();
    m_Sorted = false;
}
