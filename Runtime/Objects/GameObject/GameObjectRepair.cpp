// The repair a game object runs after it was loaded: duplicate and missing
// components, broken owner references, and exactly one transform, first.
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/GameObject/HierarchyStateSerial.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// Callers put the result into a %s of a message, so an identifier without a known name gives empty
// text instead of null.
const char* ClassNameOrEmpty(int32_t id)
{
    const char* n = ClassIDToName(id);
    return n ? n : "";
}

bool IsTransformClass(int32_t id)
{
    return id == ClassID(Transform) || id == ClassID(RectTransform);
}
}

// The steps build on each other: step 2 removes the empty entries, so steps 3 and 4 use each
// component pointer without a null test, and step 5 picks out transforms by the identifiers step 3
// refreshed.
void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    const InstanceID self = GetInstanceID();

    // 1. Later entries naming the same component.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        InstanceID id = m_Component[i].component ? m_Component[i].component->GetInstanceID() : 0;
        // The first entry stays and later ones go: with A, B, A, B, i = 0 erases index 2, and i =
        // 1 then finds the second B at index 2. After an erase j stays put, because the next entry
        // has moved into its place.
        for (size_t j = i + 1; j < m_Component.size();)
        {
            InstanceID other = m_Component[j].component ? m_Component[j].component->GetInstanceID() : 0;
            if (other == id)
            {
                core::string msg = FormatString("Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                                                "GameObject", GetName(), ClassNameOrEmpty(m_Component[i].classID));
                ErrorStringObject(msg.c_str(), self);
                m_Component.erase(m_Component.begin() + j);
                AdvanceHierarchyStateSerial();
            }
            else
                ++j;
        }
    }

    // 2. Components that are neither loaded nor available from their file.
    for (size_t i = 0; i < m_Component.size();)
    {
        Orvan::Component* c = m_Component[i].component;
        if (c)
        {
            ++i;
            continue;
        }
        // Entries stored with identifier 17 are dropped without a message.
        if (m_Component[i].classID != 17)
        {
            core::string msg = FormatString("Component %s could not be loaded when loading game object. Cleaning up!", ClassNameOrEmpty(m_Component[i].classID));
            ErrorStringObject(msg.c_str(), self);
        }
        m_Component.erase(m_Component.begin() + i);
        AdvanceHierarchyStateSerial();
    }

    // 3. Class identifiers from the components' headers.
    for (ComponentPair& p : m_Component)
        p.classID = p.component->GetClassID();

    // 4. Owner references.
    for (size_t i = 0; i < m_Component.size();)
    {
        Orvan::Component* c = m_Component[i].component;
        GameObject* owner = c->GetGameObjectPtr();
        if (owner == this)
        {
            ++i;
            continue;
        }
        // A component without an owner is adopted and keeps its entry; one that names another game
        // object loses its entry here, with its own reference left as it is.
        if (!owner)
        {
            c->SetGameObjectInternal(this);
            core::string msg = FormatString("Component (%s) has a broken GameObject reference. Fixing!", c->GetClassName());
            ErrorStringObject(msg.c_str(), self);
            ++i;
            continue;
        }
        c->SetHideFlags(61);
        core::string msg = FormatString("Failed to load component (%s)! Removing it!", c->GetClassName());
        ErrorStringObject(msg.c_str(), self);
        m_Component.erase(m_Component.begin() + i);
        AdvanceHierarchyStateSerial();
    }

    // 5. Exactly one transform.
    int transforms = 0;
    // Counted before the call below, which may erase entries. The call also returns false when it
    // found no transform, and the count keeps that case out of the messages here.
    for (const ComponentPair& p : m_Component)
        transforms += IsTransformClass(p.classID) ? 1 : 0;
    if (!EnsureUniqueTransform(false, false) && transforms > 1)
    {
        if (IsPersistent())
            ErrorStringObject("Prefab has multiple Transform components! Removing them automatically would not be safe.", self);
        else
            ErrorStringObject("GameObject has multiple Transform components! Merged into single one.", self);
    }
}

// Returns true only if exactly one transform was there on entry; merging or adding one gives false
// even when it succeeds. A persistent object with several transforms is left unchanged unless
// mergePersistent is set.
bool GameObject::EnsureUniqueTransform(bool keepLater, bool mergePersistent)
{
    dynamic_array<Transform*> found(kMemTempAlloc);
    for (const ComponentPair& p : m_Component)
        if (IsTransformClass(p.classID))
            found.push_back(static_cast<Transform*>(p.component));
    if (found.size() > 1 && IsPersistent() && !mergePersistent)
        return false;
    Transform* kept = found.empty() ? nullptr : found[0];
    bool mixedMerged = false;
    // The transform the merge is called on survives, the other becomes surplus. With keepLater
    // false a RectTransform wins over a Transform in either order: for Transform A, then
    // RectTransform B, the last branch keeps B; in the reverse order A stays. Once two classes
    // have been merged, further transforms go into the kept one.
    for (size_t i = 1; i < found.size(); ++i)
    {
        Transform* t = found[i];
        Transform* surplus = t;
        if (t->GetClassID() == kept->GetClassID() || mixedMerged)
            kept->MergeTransformInto(*t, false);
        else if (kept->GetClassID() == ClassID(RectTransform) && !keepLater)
        {
            kept->MergeTransformInto(*t, true);
            static_cast<RectTransform*>(kept)->SetAnchoredPositionDirect(Vector2f(kept->m_LocalPosition.x, kept->m_LocalPosition.y));
            mixedMerged = true;
        }
        else
        {
            t->MergeTransformInto(*kept, true);
            if (t->GetClassID() == ClassID(RectTransform))
                static_cast<RectTransform*>(t)->SetAnchoredPositionDirect(Vector2f(t->m_LocalPosition.x, t->m_LocalPosition.y));
            surplus = kept;
            kept = t;
            mixedMerged = true;
        }
        int index = GetComponentIndex(surplus);
        if (index >= 0)
        {
            m_Component.erase(m_Component.begin() + index);
            AdvanceHierarchyStateSerial();
        }
        // The owner reference is cleared and the list entry erased before the destruction, so
        // neither object still points at the other.
        surplus->SetGameObjectInternal(nullptr);
        DestroyObject(surplus);
    }
    if (!kept)
    {
        ErrorStringObject("Transform component could not be found on game object. Adding one!", GetInstanceID());
        kept = static_cast<Transform*>(AddComponent(*this, ClassID(Transform)));
        if (!kept)
            return false;
    }
    int index = GetComponentIndex(kept);
    if (index > 0)
    {
        // The pair is copied first, because the erase overwrites or ends its entry. At index 0 no
        // move is needed.
        ComponentPair p = m_Component[size_t(index)];
        m_Component.erase(m_Component.begin() + index);
        AdvanceHierarchyStateSerial();
        m_Component.insert(m_Component.begin(), p);
    }
    return found.size() == 1;
}
