/*
 * Turns animated property names into hashed bindings, and resolves those bindings on a game object
 * into something a curve can read and write. Creating a binding picks a muscle channel, a
 * registered handler or a plain name hash; binding then follows that choice to a handler, a script
 * field, the active state or a field of a native component. Field lookups use tables of name hash
 * to byte offset, built from a type tree at the first bind of a class and kept in the cache. The
 * free functions at the end move values through the bound curve without any further lookup.
 */
#include "Runtime/Animation/GenericAnimationBindingCache.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "Runtime/Animation/Rozezaz/ValueNames.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
namespace bindingcache
{
// The binders return one of these two for plain fields, the referenced class for script
// references, whatever a handler reports for custom bindings, and -1 for failure.
constexpr int32_t kValueBool = 100001;
constexpr int32_t kValueFloat = 100002;
constexpr uint32_t kNotAnimatableFlag = 0x800000;
// A UInt8 field is animated as a bool only when it carries this flag; without it the field gets no
// table entry.
constexpr uint32_t kBoolByteFlag = 0x100;

// A running CRC continued by more text (the first call starts from the initial state).
uint32_t Continue(uint32_t crc, std::string_view text)
{
    // zlib takes and returns finished CRC values, so feeding "a", "." and "b" in turn, starting
    // from 0, gives the hash of "a.b".
    return static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}
} // namespace bindingcache
} // namespace

// Empty text hashes to 0, which is why a binding path of 0 means the animated root itself.
uint32_t AnimationNameHash(std::string_view text) { return text.empty() ? 0u : bindingcache::Continue(0, text); }

namespace
{
// Stays null until script support sets it, so users test the pointer, and the functions they need,
// before calling.
const ScriptBindingAccess* s_ScriptAccess = nullptr;
}
void SetScriptBindingAccess(const ScriptBindingAccess* access) { s_ScriptAccess = access; }
const ScriptBindingAccess* GetScriptBindingAccess() { return s_ScriptAccess; }

GenericAnimationBindingCache::GenericAnimationBindingCache() : m_ClassTables(kClassTableSize), m_ActiveHash(AnimationNameHash("m_IsActive")) {}

GenericAnimationBindingCache::~GenericAnimationBindingCache() = default;

GenericAnimationBindingCache& GetGenericAnimationBindingCache()
{
    static GenericAnimationBindingCache cache;
    return cache;
}

// The order of registration matters: CreateGenericBinding takes the first entry that accepts a
// property. Several classes may share a slot, which then holds the handler registered last.
void GenericAnimationBindingCache::RegisterCustomBinding(int32_t classID, int32_t slot, IAnimationBinding* binding)
{
    if (slot < 0 || slot >= kCustomSlotCount)
        return;
    m_Registrations.push_back(Registration{classID, slot});
    m_CustomBindings[slot] = binding;
}

void GenericAnimationBindingCache::UnregisterBinding(int32_t classID, int32_t slot)
{
    m_Registrations.erase(std::remove_if(m_Registrations.begin(), m_Registrations.end(),
                                         [&](const Registration& r) { return r.classID == classID && r.slot == slot; }),
                          m_Registrations.end());
    // The slot is emptied for all classes registered on it; entries left by others are skipped
    // while it has no handler.
    if (slot >= 0 && slot < kCustomSlotCount)
        m_CustomBindings[slot] = nullptr;
}

IAnimationBinding* GenericAnimationBindingCache::GetCustomBinding(int32_t slot) const
{
    return slot >= 0 && slot < kCustomSlotCount ? m_CustomBindings[slot] : nullptr;
}

void GenericAnimationBindingCache::CreateGenericBinding(std::string_view path, int32_t classID, int32_t script, std::string_view attribute,
                                                        bool isObjectReference, GenericBinding& out) const
{
    out = GenericBinding();
    out.path = AnimationNameHash(path);
    // The plain name hash is the fallback, replaced below if a muscle channel or a handler claims
    // the property.
    out.attribute = AnimationNameHash(attribute);
    out.script = script;
    out.classID = static_cast<uint16_t>(classID);
    out.isPPtrCurve = isObjectReference ? 1 : 0;
    if (classID == 95 && !isObjectReference)
    {
        const int32_t channel = rozezaz::FindMuscleClipChannel(out.attribute);
        if (channel >= 0)
        {
            // A muscle channel is stored by its index in place of the hash, and customType tells
            // the two apart.
            out.attribute = static_cast<uint32_t>(channel);
            out.customType = kGenericBindMuscleChannel;
            return;
        }
    }
    const std::string name(attribute);
    for (const Registration& r : m_Registrations)
    {
        IAnimationBinding* handler = m_CustomBindings[r.slot];
        // A handler registered for a base class also serves the classes derived from it.
        if (!handler || !IsDerivedFrom(classID, r.classID))
            continue;
        AnimationGenericBinding generated;
        if (handler->GenerateBinding(name, isObjectReference, generated))
        {
            out.attribute = generated.hash;
            // BindCustom later uses customType as the slot number, so a handler must keep its slot
            // for as long as bindings made with it are in use.
            out.customType = static_cast<uint8_t>(r.slot);
            return;
        }
    }
}

// The first component seen of a class supplies the layout for all later ones. The class ID indexes
// the table directly, so the caller checks its range first.
const std::vector<GenericAnimationBindingCache::PropertyEntry>& GenericAnimationBindingCache::ClassTable(Object& component, int32_t classID)
{
    std::unique_ptr<std::vector<PropertyEntry>>& slot = m_ClassTables[static_cast<size_t>(classID)];
    if (slot)
        return *slot;
    slot = std::make_unique<std::vector<PropertyEntry>>();
    TypeTree tree;
    GenerateTypeTree(component, tree);
    // Each node's hash continues its parent's with "." and its own name; top-level names alone.
    std::vector<uint32_t> crcAtDepth(256, 0);
    // Node 0 is the object itself and adds nothing to property names.
    for (size_t i = 1; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeNode& n = tree.GetNode(i);
        const char* name = tree.GetFieldName(i);
        // For x at depth 2 below m_LocalPosition at depth 1, the parent's CRC is continued with
        // "." and "x", giving the hash of "m_LocalPosition.x". Parents come before their children
        // in the tree, so the entry one level up is the parent's.
        const uint32_t crc = n.depth <= 1 ? bindingcache::Continue(0, name) : bindingcache::Continue(bindingcache::Continue(crcAtDepth[n.depth - 1u], "."), name);
        // This is stored before any filtering, because a struct that gets no entry itself still
        // passes its hash on to its fields.
        crcAtDepth[n.depth] = crc;
        const uint32_t offset = tree.GetByteOffset(i);
        // Fields without a byte offset, and those whose top bit places them in a script instance,
        // cannot be reached from the component's address.
        if ((n.metaFlags & bindingcache::kNotAnimatableFlag) || offset == 0xFFFFFFFFu || (offset & 0x80000000u))
            continue;
        const char* type = tree.GetTypeName(i);
        const int32_t bindType = std::strcmp(type, "float") == 0 ? kGenericBindFloatField
                               : (std::strcmp(type, "bool") == 0 || (std::strcmp(type, "UInt8") == 0 && (n.metaFlags & bindingcache::kBoolByteFlag)))
                                   ? kGenericBindBoolField
                                   : 0;
        if (bindType)
            slot->push_back(PropertyEntry{crc, offset, bindType, -1});
    }
    // BindGenericCurve searches by halves, which needs ascending hashes.
    std::sort(slot->begin(), slot->end(), [](const PropertyEntry& a, const PropertyEntry& b) { return a.hash < b.hash; });
    return *slot;
}

// Keyed by the script class, since all scripts share class 114 but differ in fields. Each table is
// allocated on its own, so returned references survive growth of the list.
const std::vector<GenericAnimationBindingCache::PropertyEntry>& GenericAnimationBindingCache::ScriptPropertyTable(Object& behaviour,
                                                                                                                   const ScriptBindingAccess& access)
{
    const void* klass = access.scriptClass(behaviour);
    for (const std::unique_ptr<ScriptTable>& t : m_ScriptTables)
        if (t->scriptClass == klass)
            return t->entries;
    m_ScriptTables.push_back(std::make_unique<ScriptTable>());
    ScriptTable& table = *m_ScriptTables.back();
    table.scriptClass = klass;
    TypeTree tree;
    GenerateTypeTree(behaviour, tree);
    // As for native classes, but offsets inside the script instance (top bit set in the tree),
    // and the script's own fields that hold engine objects as references.
    std::vector<uint32_t> crcAtDepth(256, 0);
    for (size_t i = 1; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeNode& n = tree.GetNode(i);
        const char* name = tree.GetFieldName(i);
        const uint32_t crc = n.depth <= 1 ? bindingcache::Continue(0, name) : bindingcache::Continue(bindingcache::Continue(crcAtDepth[n.depth - 1u], "."), name);
        crcAtDepth[n.depth] = crc;
        if (n.metaFlags & bindingcache::kNotAnimatableFlag)
            continue;
        const uint32_t offset = tree.GetByteOffset(i);
        const bool inInstance = offset != 0xFFFFFFFFu && (offset & 0x80000000u);
        const char* type = tree.GetTypeName(i);
        const int32_t bindType = std::strcmp(type, "float") == 0 ? kGenericBindFloatField
                               : (std::strcmp(type, "bool") == 0 || (std::strcmp(type, "UInt8") == 0 && (n.metaFlags & bindingcache::kBoolByteFlag)))
                                   ? kGenericBindBoolField
                                   : 0;
        if (bindType && inInstance)
        {
            // The top bit only marks the offset's base and is removed: 0x80000010 becomes 0x10
            // bytes into the instance.
            table.entries.push_back(PropertyEntry{crc, offset & 0x7FFFFFFFu, bindType, -1});
            continue;
        }
        uint32_t fieldOffset = 0;
        int32_t referenced = -1;
        // Only top-level fields that are neither float nor bool are tried as references. The
        // script side supplies their offset and class; -1, 0 and 114 are turned down as classes.
        if (!bindType && n.depth == 1 && access.referenceField && access.referenceField(behaviour, name, fieldOffset, referenced) && referenced != -1 &&
            referenced != 0 && referenced != 114)
            table.entries.push_back(PropertyEntry{crc, fieldOffset, kGenericBindScriptReference, referenced});
    }
    std::sort(table.entries.begin(), table.entries.end(), [](const PropertyEntry& a, const PropertyEntry& b) { return a.hash < b.hash; });
    return table.entries;
}

// Fills the output only on success. The handler's value is kept in handlerCurve, which is handed
// back to the handler at each read or write.
int32_t GenericAnimationBindingCache::BindCustom(const GenericBinding& binding, GameObject& go, GenericBoundCurve& out)
{
    IAnimationBinding* handler = GetCustomBinding(binding.customType);
    Object* component = nullptr;
    if (binding.classID == 114)
    {
        // The class alone does not say which script is meant, so the binding's script identifier
        // selects the component.
        if (s_ScriptAccess && s_ScriptAccess->findScriptComponent)
            component = s_ScriptAccess->findScriptComponent(go, binding.script);
    }
    else
        component = go.FindComponentOfClass(binding.classID);
    if (!handler || !component)
        return -1;
    GenericBoundCurve bound;
    bound.bindType = binding.customType;
    bound.customBinding = handler;
    bound.targetObject = component;
    AnimationGenericBinding generic{binding.attribute, binding.isPPtrCurve != 0};
    uint32_t value = 0;
    const int32_t type = handler->BindValue(*component, generic, value);
    if (type == -1)
        return -1;
    bound.handlerCurve = AnimationBoundCurve{value, component, binding.isPPtrCurve != 0};
    out = bound;
    return type;
}

int32_t GenericAnimationBindingCache::BindScriptProperty(const GenericBinding& binding, GameObject& go, GenericBoundCurve& out)
{
    const ScriptBindingAccess* access = s_ScriptAccess;
    Object* behaviour = access && access->findScriptComponent && access->instanceAddress && access->scriptClass
                            ? access->findScriptComponent(go, binding.script)
                            : nullptr;
    void* instance = behaviour ? access->instanceAddress(*behaviour) : nullptr;
    // Cleared before the checks, so a failed bind leaves no field kind behind in the output,
    // though its other members keep what they held.
    out.bindType = 0;
    if (!instance)
        return -1;
    const std::vector<PropertyEntry>& table = ScriptPropertyTable(*behaviour, *access);
    // This finds the first hash not below the wanted one, which may be a different property, hence
    // the equality test that follows.
    const auto it = std::lower_bound(table.begin(), table.end(), binding.attribute, [](const PropertyEntry& e, uint32_t h) { return e.hash < h; });
    if (it == table.end() || it->hash != binding.attribute)
        return -1;
    // The curve and the field must be of the same kind: an object curve on a float field fails,
    // and so does a float curve on a reference.
    int32_t type = -1;
    if (!binding.isPPtrCurve && it->bindType == kGenericBindFloatField)
        type = bindingcache::kValueFloat;
    else if (!binding.isPPtrCurve && it->bindType == kGenericBindBoolField)
        type = bindingcache::kValueBool;
    else if (binding.isPPtrCurve && it->bindType == kGenericBindScriptReference)
        type = it->referencedClassID;
    if (type == -1)
        return -1;
    out.targetObject = behaviour;
    // A raw address into the live instance, usable only while that instance exists at the same
    // place.
    out.valueAddress = static_cast<char*>(instance) + it->offset;
    out.bindType = it->bindType;
    out.referencedClassID = it->referencedClassID;
    out.customBinding = nullptr;
    return type;
}

int32_t GenericAnimationBindingCache::BindObjectReferenceCurve(const GenericBinding& binding, Transform& transform, GenericBoundCurve& out)
{
    GameObject* go = transform.GetGameObjectPtr();
    if (!go)
        return -1;
    if (binding.customType != 0)
        return BindCustom(binding, *go, out);
    if (binding.classID != 114)
        return -1;
    // Bound into a local because BindScriptProperty changes its output even when it fails; here a
    // failure leaves the caller's curve as it was.
    GenericBoundCurve bound;
    const int32_t type = BindScriptProperty(binding, *go, bound);
    if (type != -1)
        out = bound;
    return type;
}

size_t GenericAnimationBindingCache::GetBuiltClassTableCount() const
{
    return static_cast<size_t>(std::count_if(m_ClassTables.begin(), m_ClassTables.end(), [](const auto& t) { return t != nullptr; }));
}

// A custom type is tested first, so a handler takes precedence over the class rules below it.
int32_t GenericAnimationBindingCache::BindGenericCurve(const GenericBinding& binding, Transform& transform, GenericBoundCurve& out)
{
    GameObject* go = transform.GetGameObjectPtr();
    if (!go)
        return -1;
    const int32_t classID = binding.classID;
    if (binding.customType != 0)
        return BindCustom(binding, *go, out);
    if (classID == 114)
        return BindScriptProperty(binding, *go, out);
    // Reports a float but leaves the output untouched, so there is no target to read or write
    // through it.
    if (classID == 95)
        return bindingcache::kValueFloat;
    if (classID == 1)
    {
        // The active state is the only property bound on the game object itself, and not at the
        // root, whose path hash is 0.
        if (binding.attribute != m_ActiveHash || binding.path == 0)
            return -1;
        out = GenericBoundCurve();
        out.bindType = kGenericBindActive;
        out.targetObject = go;
        return bindingcache::kValueBool;
    }
    // A class beyond the table is never looked up in it.
    if (classID <= 0 || classID >= kClassTableSize)
        return -1;
    Object* component = go->FindComponentOfClass(classID);
    if (!component)
        return -1;
    const std::vector<PropertyEntry>& table = ClassTable(*component, classID);
    const auto it = std::lower_bound(table.begin(), table.end(), binding.attribute, [](const PropertyEntry& e, uint32_t h) { return e.hash < h; });
    out.bindType = 0;
    if (it == table.end() || it->hash != binding.attribute || binding.isPPtrCurve)
        return -1;
    out.targetObject = component;
    // Tree offsets count from the start of the component object, so the address holds only while
    // the component lives.
    out.valueAddress = reinterpret_cast<char*>(component) + it->offset;
    out.bindType = it->bindType;
    out.customBinding = nullptr;
    return it->bindType == kGenericBindBoolField ? bindingcache::kValueBool : bindingcache::kValueFloat;
}

float GetBoundCurveFloatValue(const GenericBoundCurve& curve)
{
    switch (curve.bindType)
    {
    case kGenericBindFloatField: return *static_cast<const float*>(curve.valueAddress);
    case kGenericBindBoolField: return *static_cast<const uint8_t*>(curve.valueAddress) != 0 ? 1.0f : 0.0f;
    case kGenericBindActive: return static_cast<GameObject*>(curve.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
    // Custom curves carry their slot as bindType and end up here, so slots in use must differ from
    // the field kinds handled above.
    default: return curve.customBinding ? curve.customBinding->GetFloatValue(curve.handlerCurve) : 0.0f;
    }
}

// Returns true only if a field in memory really changed, or was given NaN, which differs from
// everything. The active state and handlers report false even when they act.
bool SetBoundCurveFloatValue(const GenericBoundCurve& curve, float value)
{
    // Values within 0.001 of zero count as off: 0.0005 is false, while 0.5 and -1 are true.
    const bool truth = value > 0.001f || value < -0.001f;
    switch (curve.bindType)
    {
    case kGenericBindActive:
        static_cast<GameObject*>(curve.targetObject)->SetActive(truth);
        return false;
    case kGenericBindBoolField:
    {
        uint8_t& b = *static_cast<uint8_t*>(curve.valueAddress);
        const uint8_t v = truth ? 1 : 0;
        const bool changed = b != v;
        b = v;
        return changed;
    }
    case kGenericBindFloatField:
    {
        float& f = *static_cast<float*>(curve.valueAddress);
        const bool changed = f != value;
        f = value;
        return changed;
    }
    default:
        if (curve.customBinding)
            curve.customBinding->SetFloatValue(curve.handlerCurve, value);
        return false;
    }
}

InstanceID GetBoundCurveObjectValue(const GenericBoundCurve& curve)
{
    // Without script access the reference reads as 0, the same as an empty field.
    if (curve.bindType == kGenericBindScriptReference)
        return s_ScriptAccess && s_ScriptAccess->getReference ? s_ScriptAccess->getReference(curve.valueAddress) : 0;
    return curve.customBinding ? curve.customBinding->GetPPtrValue(curve.handlerCurve) : 0;
}

bool SetBoundCurveObjectValue(const GenericBoundCurve& curve, InstanceID instanceID)
{
    if (curve.bindType == kGenericBindScriptReference)
    {
        if (!s_ScriptAccess || !s_ScriptAccess->setReference)
            return false;
        // A key naming an object of another class would leave typed script code holding the wrong
        // kind of object: the field is cleared instead.
        Object* object = instanceID != 0 ? PPtr<Object>::FromInstanceID(instanceID) : nullptr;
        if (object && !IsDerivedFrom(object->GetClassID(), curve.referencedClassID))
            object = nullptr;
        // An identifier that finds no object also writes 0, so the field ends up either empty or
        // holding an object of its own class.
        return s_ScriptAccess->setReference(curve.valueAddress, object ? instanceID : 0);
    }
    if (curve.customBinding)
        curve.customBinding->SetPPtrValue(curve.handlerCurve, instanceID);
    return false;
}
