// Immediate destruction of objects by the engine's rules; a game object takes
// its whole hierarchy with it, children first, in deletion batches.
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/DeletionBatch.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/GameObject/HierarchyWalk.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
const char* kDestroyTwice = "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char* kDestroyWhileActivating = "Cannot destroy GameObject while it is being activated or deactivated.";

// Looks the object up by identifier instead of touching its pointer, because callbacks may have
// freed it by the time this is asked.
bool StillAlive(InstanceID id)
{
    return FindObjectByInstanceID(id) != nullptr;
}

void DestroyComponentChecked(Orvan::Component& c, bool force)
{
    if (c.IsDerivedFrom(ClassID(MonoBehaviour)) && static_cast<MonoBehaviour&>(c).IsDestroyingOnce())
    {
        ErrorString(kDestroyTwice);
        return;
    }
    GameObject* go = c.GetGameObjectPtr();
    // An unattached component has no list entry to remove and no active state to leave, so it is
    // told and destroyed at once. This comes before the check for disabled immediate destruction,
    // which therefore does not hold it back.
    if (!go)
    {
        c.WillDestroyComponent();
        DestroyObject(&c);
        return;
    }
    if (IsImmediateDestructionDisabled())
    {
        ErrorStringObject("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.", c.GetInstanceID());
        return;
    }
    if (go->IsDestroying())
    {
        ErrorString(kDestroyTwice);
        return;
    }
    if (go->IsActivating())
    {
        ErrorStringObject("Cannot destroy Component while GameObject is being activated or deactivated.", go->GetInstanceID());
        return;
    }
    // Force skips the CanRemoveComponent test and nothing else: the refusals above and the
    // transform refusal below still apply.
    if (!force)
    {
        core::string error;
        if (!CanRemoveComponent(c, &error))
        {
            ErrorStringObject(error.c_str(), c.GetInstanceID());
            return;
        }
    }
    if (c.IsDerivedFrom(ClassID(Transform)))
    {
        const char* cls = c.GetClassName();
        core::string msg = FormatString("Can't destroy %s component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the %s component is not allowed.", cls, go->GetName(), cls);
        ErrorStringObject(msg.c_str(), c.GetInstanceID());
        return;
    }
    // The identifier is read before the callbacks run, since after them the component may be gone
    // and could no longer be asked for it.
    InstanceID id = c.GetInstanceID();
    if (go->IsActiveInHierarchy())
    {
        c.Deactivate(1);
        if (!StillAlive(id))
            return;
    }
    c.WillDestroyComponent();
    if (!StillAlive(id))
        return;
    // The index is looked up after Deactivate and WillDestroyComponent, because either may have
    // changed the component list and shifted the entries. If the component is no longer listed,
    // the index is -1: that is logged, the removal is skipped, and the component is still
    // destroyed.
    int index = go->GetComponentIndex(&c);
    if (index < 0)
        ErrorString("Component Removing internal failure");
    else
        go->RemoveComponentAtIndex(index);
    DestroyObject(&c);
}

// Any game object of the hierarchy whose activation is in progress, logged.
bool HierarchyHasActivation(GameObject& root)
{
    // Objects are activating only inside a pass: with none running, no walk.
    if (!IsAnyActivationPassRunning())
        return false;
    bool found = false;
    WalkGameObjectHierarchy(
        root,
        [&](GameObject& go, uint8_t&) {
            if (!go.IsActivating())
                return true;
            ErrorStringObject(kDestroyWhileActivating, go.GetInstanceID());
            found = true;
            return false;
        },
        [](GameObject&, uint8_t) {});
    return found;
}

// Runs the optional hook on each visited game object before WillDestroyGameObject marks it as
// destroying and tells its components. The count gains the number of component entries plus one
// for the object itself: a father with 3 entries and a child with 2 give 4 + 3 = 7. Empty entries
// are counted too, so the sum can exceed what is collected later.
void PrepareForDestroy(GameObject& root, size_t& count)
{
    WalkGameObjectHierarchy(
        root,
        [&](GameObject& go, uint8_t&) {
            if (GameObjectDestroyHook hook = GetGameObjectDestroyHook())
                hook(go);
            go.WillDestroyGameObject();
            count += size_t(go.GetComponentCount()) + 1;
            return true;
        },
        [](GameObject&, uint8_t) {});
}

// Children before their fathers, each game object after its components.
void CollectForDestroy(GameObject& root, DeletionBatch& batch)
{
    WalkGameObjectHierarchy(
        root, [](GameObject&, uint8_t&) { return true; },
        [&](GameObject& go, uint8_t) {
            // A component whose class could not be produced at load leaves an empty entry.
            for (const GameObject::ComponentPair& entry : go.GetComponentContainer())
                if (entry.component)
                    batch.Add(entry.component);
            batch.Add(&go);
        });
}
}

void DestroyGameObjectHierarchy(GameObject& go)
{
    // Nothing is changed while any game object of the hierarchy is being
    // activated or deactivated: skipping only that one would free its fathers
    // while it (and the activation pass on the stack) still points at them.
    if (HierarchyHasActivation(go))
        return;
    InstanceID id = go.GetInstanceID();
    // Deactivation comes before PrepareForDestroy, so components are deactivated while their game
    // object is not yet marked as destroying. The callbacks may destroy the root itself, hence the
    // lookup by the saved identifier before it is used again.
    go.Deactivate(2);
    if (!StillAlive(id))
        return;
    // Deactivation callbacks may have started an activation somewhere below.
    if (HierarchyHasActivation(go))
        return;
    size_t count = 0;
    PrepareForDestroy(go, count);
    if (Transform* t = go.GetTransform())
        t->DetachForDestroy();
    if (count == 0)
        return;
    // The count sizes the first batch: 7 reserves room for 7 pointers, while 300 is cut to 256, so
    // the 257th Add commits the first 256 and the last Commit handles the other 44.
    DeletionBatch batch(count);
    CollectForDestroy(go, batch);
    batch.Commit();
}

// Sorts the request by class. Components go through their own checks, asset bundles are refused,
// other objects that are not game objects are destroyed directly, and a game object must pass the
// checks below before its hierarchy is taken down.
void DestroyObjectChecked(Object* o, bool force)
{
    if (!o)
        return;
    if (o->IsDerivedFrom(ClassID(Component)))
    {
        DestroyComponentChecked(static_cast<Orvan::Component&>(*o), force);
        return;
    }
    if (!o->IsDerivedFrom(ClassID(GameObject)))
    {
        if (o->IsDerivedFrom(ClassID(AssetBundle)))
        {
            ErrorStringObject("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an AssetBundle.", o->GetInstanceID());
            return;
        }
        DestroyObject(o);
        return;
    }
    GameObject& go = static_cast<GameObject&>(*o);
    if (IsImmediateDestructionDisabled())
    {
        ErrorStringObject("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.", go.GetInstanceID());
        return;
    }
    if (go.IsDestroying())
    {
        ErrorString(kDestroyTwice);
        return;
    }
    Transform* t = go.GetTransform();
    // The direct father is checked as well, because an activation pass keeps a father marked until
    // its children are done. A child may already be finished and unmarked while the pass on the
    // stack still has to return to the father. Game objects further down are checked in
    // DestroyGameObjectHierarchy.
    GameObject* fatherGO = t && t->GetParent() ? t->GetParent()->GetGameObjectPtr() : nullptr;
    if (go.IsActivating() || (fatherGO && fatherGO->IsActivating()))
    {
        ErrorStringObject(kDestroyWhileActivating, go.GetInstanceID());
        return;
    }
    DestroyGameObjectHierarchy(go);
}
