// Adding and removing components by the requirement and conflict rules, and the
// creation of game objects with a list of components.
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/ComponentRequirements.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/GameObject/SceneMessages.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// Hooks into the script side. Any of them may be null, so each call in this code tests its hook
// first and otherwise falls back to an empty name, a negative answer or no rule.
ScriptClassHooks gScriptHooks;

struct PendingComponent
{
    int32_t classID;
    void* scriptClass;
};
// CanAddComponent passes two of these lists along. `considered` holds each class whose own checks
// passed, even while its requirements are still open. `toAdd` receives a class only once its
// requirements are settled, and so gives the order of adding.
typedef dynamic_array<PendingComponent> PendingList;

void SetError(core::string* error, const core::string& text)
{
    if (error)
        *error = text;
}

const char* ScriptName(void* scriptClass)
{
    return scriptClass && gScriptHooks.className ? gScriptHooks.className(scriptClass) : "";
}

// Declared ahead because CanAddScriptClass and CanAddComponent call each other: a script may
// require components that have requirements of their own.
bool CanAddComponent(GameObject& go, int32_t C, void* scriptClass, PendingList& toAdd, PendingList& considered, core::string* error);

// A null `s` gives false, so components without a script class and pending engine classes can be
// passed in unchecked.
bool IsOrDerives(void* s, void* base)
{
    return s && (s == base || (gScriptHooks.isSubclassOf && gScriptHooks.isSubclassOf(s, base)));
}

// The engine class a script-side type stands for ("OrvanEngine.<registered component>"), or -1.
int32_t EngineComponentClassOf(void* type)
{
    const char* full = gScriptHooks.fullClassName ? gScriptHooks.fullClassName(type) : "";
    // The prefix is 12 characters long. "OrvanEngine.Camera" leaves "Camera" to look up, while a
    // further dot, as in "OrvanEngine.A.B", means a nested namespace and gives -1.
    if (std::strncmp(full, "OrvanEngine.", 12) != 0 || std::strchr(full + 12, '.'))
        return -1;
    int32_t id = ClassNameToIDFromChars(full + 12);
    return id != -1 && IsDerivedFrom(id, ClassID(Component)) ? id : -1;
}

// The script class's own attributes: one per game object, and the components it requires.
bool CanAddScriptClass(GameObject& go, void* scriptClass, PendingList& toAdd, PendingList& considered, core::string* error)
{
    // The hook names the class that carries the restriction, which may be a base of the script
    // being added. If A allows one per object and B and C derive from it, adding C next to a B is
    // refused, and the longer message names A as the reason.
    if (void* single = gScriptHooks.parentDisallowingMultiple ? gScriptHooks.parentDisallowingMultiple(scriptClass) : nullptr)
    {
        for (int i = 0; i < go.GetComponentCount(); ++i)
        {
            Orvan::Component& c = go.GetComponentAtIndex(i);
            void* s = c.IsDerivedFrom(ClassID(MonoBehaviour)) ? static_cast<MonoBehaviour&>(c).GetScriptClass() : nullptr;
            if (!IsOrDerives(s, single))
                continue;
            if (s == single)
                SetError(error, FormatString("Can't add '%s' to %s because a '%s' is already added to the game object!", ScriptName(scriptClass), go.GetName(), ScriptName(s)));
            else
                SetError(error, FormatString("Can't add '%s' to %s because a '%s' is already added to the game object!\nA GameObject can only contain one '%s' component.", ScriptName(scriptClass), go.GetName(), ScriptName(s), ScriptName(single)));
            return false;
        }
    }
    if (!gScriptHooks.requiredComponents)
        return true;
    dynamic_array<void*> required(kMemTempAlloc);
    gScriptHooks.requiredComponents(scriptClass, required);
    for (void* T : required)
    {
        const int32_t engineClass = EngineComponentClassOf(T);
        bool satisfied = false;
        // A requirement counts as met by a component that is itself only planned. This spares
        // duplicates and also ends the recursion when two scripts require each other.
        for (const PendingComponent& p : considered)
            satisfied = satisfied || (engineClass != -1 ? IsDerivedFrom(p.classID, engineClass) : IsOrDerives(p.scriptClass, T));
        // Only then is the game object searched. An engine class is looked up by class ID, a
        // script type by its script class.
        if (!satisfied)
            satisfied = FindComponentOfClassOrScript(go, engineClass != -1 ? engineClass : ClassID(MonoBehaviour), engineClass != -1 ? nullptr : T) != nullptr;
        if (satisfied)
            continue;
        if (engineClass == -1)
        {
            // Only script components can be added for a script type.
            if (gScriptHooks.derivesFromScriptComponentBase && gScriptHooks.derivesFromScriptComponentBase(T) && !CanAddComponent(go, ClassID(MonoBehaviour), T, toAdd, considered, error))
                return false;
            continue;
        }
        ClassInfo* info = FindClassInfo(engineClass);
        // An abstract class cannot be produced and there is no rule for picking a derived one, so
        // the choice is left to the caller. The message lists the candidates, as in "'A' or 'B'".
        if (info && info->isAbstract)
        {
            dynamic_array<int32_t> derived(kMemTempAlloc);
            FindAllDerivedClasses(engineClass, derived, true);
            core::string names;
            for (size_t i = 0; i < derived.size(); ++i)
                names += FormatString(i ? " or '%s'" : "'%s'", ClassIDToName(derived[i]));
            SetError(error, FormatString("Adding component failed. Add required component of type %s to the game object '%s' first.", names.c_str(), go.GetName()));
            return false;
        }
        if (!CanAddComponent(go, engineClass, nullptr, toAdd, considered, error))
            return false;
    }
    return true;
}

// Checks a class and, through recursion, what it requires, without changing the game object. On
// success `toAdd` has gained the missing requirements and then the class itself. On failure
// `error` holds the reason and the lists may be partly filled, so they must not be used.
bool CanAddComponent(GameObject& go, int32_t C, void* scriptClass, PendingList& toAdd, PendingList& considered, core::string* error)
{
    const char* className = ClassIDToName(C);
    if (!className)
        className = "";
    if (go.IsDestroying())
    {
        SetError(error, "Can't add component to object that is being destroyed.");
        return false;
    }
    if (!IsDerivedFrom(C, ClassID(Component)))
    {
        SetError(error, FormatString("Can't add component because '%s' is not derived from Component.", className));
        return false;
    }
    const dynamic_array<int32_t>& conflicts = GetConflictingComponentClasses(C);
    if (Orvan::Component* existing = go.FindComponentOfAnyClass(conflicts))
    {
        SetError(error, FormatString("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!", className, go.GetName(), existing->GetClassName()));
        return false;
    }
    // Planned components are not on the game object yet, so conflicts with them need a check of
    // their own. Otherwise two requirements that exclude each other would both be planned.
    for (const PendingComponent& p : considered)
    {
        for (int32_t conflict : conflicts)
        {
            if (IsDerivedFrom(p.classID, conflict))
            {
                SetError(error, FormatString("Can't add component '%s' to %s because it conflicts with the '%s' derived component!", className, go.GetName(), ClassIDToName(conflict)));
                return false;
            }
        }
    }
    if (go.CountComponentsOfClass(C) > 0 && !AllowsMultipleComponents(C))
    {
        SetError(error, FormatString("Can't add component '%s' to %s because such a component is already added to the game object!", className, go.GetName()));
        return false;
    }
    const uint32_t header = go.GetHeaderWord();
    // Both header bits must be set for the refusal; either one alone lets the addition go on.
    if ((header & (1u << 20)) && (header & (1u << 17)))
    {
        SetError(error, FormatString("Can't add component '%s' to %s because the game object is a generated prefab and can only be modified through an AssetPostprocessor.", className, go.GetName()));
        return false;
    }
    ClassInfo* info = FindClassInfo(C);
    if (!info || info->isAbstract)
    {
        SetError(error, FormatString("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.", className, className));
        return false;
    }
    // Entered before the requirements are looked at, so a class that is required in turn by one of
    // its own requirements is found pending and not visited again.
    considered.push_back(PendingComponent{C, scriptClass});
    // Each required class is skipped if the game object has it or if a planned component provides
    // it. What remains is checked by the same rules, so a requirement can fail because of its own
    // conflicts or requirements.
    for (int32_t R : GetRequiredComponentClasses(C))
    {
        if (go.FindComponentOfClass(R))
            continue;
        bool pending = false;
        for (const PendingComponent& p : considered)
            pending = pending || IsDerivedFrom(p.classID, R);
        if (pending)
            continue;
        ClassInfo* rinfo = FindClassInfo(R);
        if (!rinfo)
            continue;   // a class this program does not register
        if (rinfo->isAbstract)
        {
            dynamic_array<int32_t> derived(kMemTempAlloc);
            FindAllDerivedClasses(R, derived, true);
            core::string names;
            for (size_t i = 0; i < derived.size(); ++i)
            {
                if (i)
                    names += " or ";
                names += FormatString("'%s'", ClassIDToName(derived[i]));
            }
            SetError(error, FormatString("Adding component failed. Add required component of type %s to the game object '%s' first.", names.c_str(), go.GetName()));
            return false;
        }
        if (!CanAddComponent(go, R, nullptr, toAdd, considered, error))
            return false;
    }
    if (C == ClassID(MonoBehaviour) && scriptClass && !CanAddScriptClass(go, scriptClass, toAdd, considered, error))
        return false;
    // Entered after its requirements, so they are added first. If 57 needs 54, 54 needs 4 and all
    // three are missing, the order is 4, 54, 57.
    toAdd.push_back(PendingComponent{C, scriptClass});
    return true;
}
}

void SetScriptClassHooks(const ScriptClassHooks& hooks) { gScriptHooks = hooks; }
const ScriptClassHooks& GetScriptClassHooks() { return gScriptHooks; }

// Produces one component and attaches it without asking the requirement or conflict rules;
// AddComponent has done so before. Null means that it was refused, could not be produced, or was
// destroyed by script code on the way. In the last case `error` is left untouched.
Orvan::Component* AddComponentUnchecked(GameObject& go, int32_t C, void* scriptClass, core::string* error)
{
    if (C == ClassID(Transform) && go.FindComponentExactClass(ClassID(Transform)))
    {
        SetError(error, "Can't add a Transform component because one is already added.");
        return nullptr;
    }
    Object* produced = ProduceObject(C, 0, kMemBaseObject, kCreateObjectDefault);
    if (!produced)
    {
        const char* name = ClassIDToName(C);
        SetError(error, FormatString("Can't add component because the component '%s' can't be produced.", name ? name : ""));
        return nullptr;
    }
    // An ID is needed before the first script code can run, because the later checks find the
    // component by it.
    if (produced->GetInstanceID() == 0)
        RegisterObjectWithNewInstanceID(produced);
    Orvan::Component* component = static_cast<Orvan::Component*>(produced);
    // The steps below may run script code that destroys the component (or its game
    // object): it is found again by its instance ID after each of them.
    const InstanceID id = component->GetInstanceID();
    component->Reset();
    go.AddComponentInternal(component);
    // The script class is attached once the component is part of its game object, and the
    // component is looked up again right after.
    if (component->IsDerivedFrom(ClassID(MonoBehaviour)))
    {
        static_cast<MonoBehaviour*>(component)->SetScriptClass(scriptClass);
        if (!FindObjectByInstanceID(id))
            return nullptr;
    }
    component->Reset();
    component->ResetToContextDefaults();
    if (C == ClassID(Transform) || C == ClassID(RectTransform))
    {
        go.EnsureUniqueTransform(C == ClassID(Transform), true);
        if (!FindObjectByInstanceID(id))
            return nullptr;
    }
    // The message goes out before the awake, so receivers learn of a component that has not been
    // through AwakeAfterLoad yet.
    MessageData data = MakeObjectMessageData(kMessageParameterComponent, component);
    go.SendMessageAny(kDidAddComponent, data);
    if (!FindObjectByInstanceID(id))
        return nullptr;
    component->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return static_cast<Orvan::Component*>(FindObjectByInstanceID(id));
}

// Plans first and adds afterwards: if any requirement cannot be met, the game object stays as it
// was. Requirements come first in `toAdd`, so the last entry, and with it the returned component,
// is the one asked for.
Orvan::Component* AddComponent(GameObject& go, int32_t classID, void* scriptClass, core::string* error)
{
    PendingList toAdd(kMemTempAlloc), considered(kMemTempAlloc);
    if (error)
        error->clear();
    if (!CanAddComponent(go, classID, scriptClass, toAdd, considered, error) || toAdd.empty())
        return nullptr;
    // A component's Awake may destroy the game object: the rest are not added then.
    const InstanceID goID = go.GetInstanceID();
    Orvan::Component* last = nullptr;
    for (const PendingComponent& p : toAdd)
    {
        Object* owner = FindObjectByInstanceID(goID);
        if (!owner)
            return nullptr;
        // AddComponentUnchecked overwrites its error text, so each step gets its own string and
        // the texts are joined. A failed step does not stop the later ones, unless the game object
        // is gone.
        core::string one;
        last = AddComponentUnchecked(*static_cast<GameObject*>(owner), p.classID, p.scriptClass, error ? &one : nullptr);
        if (error)
            *error += one;
    }
    return last;
}

// Accepts a class name with or without the "OrvanEngine." prefix. A null name is treated as empty.
// Unknown classes and classes that are not components get different messages.
Orvan::Component* AddComponentByName(GameObject& go, const char* name, core::string* error)
{
    if (!name)
        name = "";
    if (std::strncmp(name, "OrvanEngine.", 12) == 0)
        name += 12;
    int32_t id = ClassNameToIDFromChars(name);
    if (id != -1 && IsDerivedFrom(id, ClassID(Component)))
        return AddComponent(go, id, nullptr, error);
    if (id == -1)
        SetError(error, FormatString("Can't add component because class '%s' doesn't exist!", name));
    else
        SetError(error, FormatString("Can't add component because '%s' is not derived from Component.", name));
    return nullptr;
}

// The list ends at a null entry, and a null list means no components. A name that fails is logged
// and the next one is still tried.
void AddComponentsByName(GameObject& go, const char* const* names)
{
    for (; names && *names; ++names)
    {
        core::string error;
        if (!AddComponentByName(go, *names, &error))
            ErrorString(error.c_str());
    }
}

// Clears `error` first. False with an empty text means that the component has no game object or is
// not in that object's list; the other refusals explain themselves.
bool CanRemoveComponent(Orvan::Component& component, core::string* error)
{
    SetError(error, "");
    GameObject* go = component.GetGameObjectPtr();
    if (!go || go->GetComponentIndex(&component) < 0)
        return false;
    const int32_t cls = component.GetClassID();
    if (cls == ClassID(Transform))
    {
        SetError(error, FormatString("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed.", go->GetName()));
        return false;
    }
    bool isScript = component.IsDerivedFrom(ClassID(MonoBehaviour));
    void* script = isScript ? static_cast<MonoBehaviour&>(component).GetScriptClass() : nullptr;
    core::string dependents;
    int sameKind = 0;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        Orvan::Component& c = go->GetComponentAtIndex(i);
        // Collects the components that list exactly this class as a requirement. The break names
        // each of them once.
        const dynamic_array<int32_t>& required = GetRequiredComponentClasses(c.GetClassID());
        for (int32_t r : required)
        {
            if (r == cls)
            {
                if (!dependents.empty())
                    dependents += ", ";
                dependents += c.GetClassName();
                break;
            }
        }
        // Counts components of the same kind, the one to remove included. Scripts share one engine
        // class, so for them the script class decides.
        if (isScript)
        {
            if (script && c.IsDerivedFrom(ClassID(MonoBehaviour)) && static_cast<MonoBehaviour&>(c).GetScriptClass() == script)
                ++sameKind;
        }
        else if (c.GetClassID() == cls)
            ++sameKind;
    }
    // A count of two or more means another one remains to satisfy the dependents. With a 57 that
    // requires 54, one of two 54s may go, but the last one may not.
    if (sameKind < 2 && !dependents.empty())
    {
        core::string display = isScript ? core::string(ScriptName(script)) + " (Script)" : core::string(component.GetClassName());
        SetError(error, FormatString("Can't remove %s because %s depends on it", display.c_str(), dependents.c_str()));
        return false;
    }
    return true;
}

// The object is named, awoken and, if asked, activated before its components are added, so with
// `activate` set they join an object that is already active. A component that cannot be added is
// logged and does not stop the creation. Null means the game object itself could not be produced.
GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, uint32_t hideFlags, const char* const* componentNames)
{
    Object* o = ProduceObject(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault);
    if (!o)
        return nullptr;
    if (o->GetInstanceID() == 0)
        RegisterObjectWithNewInstanceID(o);
    GameObject* go = static_cast<GameObject*>(o);
    go->SetHideFlags(hideFlags);
    go->Reset();
    go->SetName(name);
    go->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (activate)
        go->Activate();
    AddComponentsByName(*go, componentNames);
    return go;
}

GameObject* CreateGameObjectWithComponents(const char* name, const char* const* componentNames)
{
    return CreateGameObjectWithHideFlags(name, true, 0, componentNames);
}

// A null name gives "New Game Object", while an empty one is kept as it is.
GameObject* CreateGameObjectFromScript(const char* nameOrNull)
{
    static const char* const kTransformOnly[] = {"Transform", nullptr};
    return CreateGameObjectWithComponents(nameOrNull ? nameOrNull : "New Game Object", kTransformOnly);
}

// ---- queries ----------------------------------------------------------------

Transform* GetTransformOfObject(Object* o)
{
    if (!o)
        return nullptr;
    if (o->IsDerivedFrom(ClassID(GameObject)))
        return static_cast<GameObject*>(o)->GetTransform();
    if (o->IsDerivedFrom(ClassID(Component)))
    {
        GameObject* go = static_cast<Orvan::Component*>(o)->GetGameObjectPtr();
        return go ? go->GetTransform() : nullptr;
    }
    return nullptr;
}

// An object without a transform gives an empty string, which DescribeSceneHierarchyPath passes on
// without adding its label.
core::string GetSceneHierarchyPath(Object* o)
{
    Transform* t = GetTransformOfObject(o);
    if (!t)
        return core::string();
    return t->GetPathFrom(nullptr);
}

core::string DescribeSceneHierarchyPath(Object* o)
{
    core::string path = GetSceneHierarchyPath(o);
    if (path.empty())
        return path;
    return core::string("Scene hierarchy path \"") + path + "\"";
}

// The search begins at `go` itself and moves upwards, so the nearest match wins. Only the exact
// class counts; a derived one is passed over.
Orvan::Component* FindComponentInParents(GameObject& go, int32_t classID)
{
    for (Transform* t = go.GetTransform(); t; t = t->GetParent())
        if (GameObject* g = t->GetGameObjectPtr())
            if (Orvan::Component* c = g->FindComponentExactClass(classID))
                return c;
    return nullptr;
}

// For MonoBehaviour the class ID says nothing about which script is meant, so `scriptClass` is
// required and null finds nothing. For other classes `scriptClass` is ignored. The first match in
// component order is returned, and a script derived from `scriptClass` counts too.
Orvan::Component* FindComponentOfClassOrScript(GameObject& go, int32_t classID, void* scriptClass)
{
    if (classID != ClassID(MonoBehaviour))
        return go.FindComponentOfClass(classID);
    if (!scriptClass)
        return nullptr;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Orvan::Component& c = go.GetComponentAtIndex(i);
        if (!c.IsDerivedFrom(ClassID(MonoBehaviour)))
            continue;
        void* s = static_cast<MonoBehaviour&>(c).GetScriptClass();
        if (s == scriptClass || (s && gScriptHooks.isSubclassOf && gScriptHooks.isSubclassOf(s, scriptClass)))
            return &c;
    }
    return nullptr;
}

// Gives the name with the type in brackets, such as "Main (OrvanEngine.Camera)". A script shows
// its full class name without the engine prefix, and the brackets stay empty when it has no script
// class.
core::string DescribeObject(Object* o)
{
    if (!o)
        return "null";
    core::string type;
    if (o->IsDerivedFrom(ClassID(MonoBehaviour)))
    {
        void* s = static_cast<MonoBehaviour*>(o)->GetScriptClass();
        type = s && gScriptHooks.fullClassName ? gScriptHooks.fullClassName(s) : "";
    }
    else
        type = FormatString("OrvanEngine.%s", o->GetClassName());
    return FormatString("%s (%s)", o->GetName(), type.c_str());
}

void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data)
{
    // Works on a list of IDs taken beforehand, because receivers may destroy or create objects.
    // Each one is looked up and tested just before its turn: one destroyed or deactivated by an
    // earlier receiver is skipped, and one created meanwhile is not in the list.
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    FindLoadedInstanceIDsOfClass(ClassID(GameObject), ids);
    for (InstanceID id : ids)
    {
        Object* o = FindObjectByInstanceID(id);
        if (o && o->IsDerivedFrom(ClassID(GameObject)) && static_cast<GameObject*>(o)->IsActiveInHierarchy())
            static_cast<GameObject*>(o)->SendMessageAny(message, data);
    }
}

Orvan::Component* FindMainCamera()
{
    ActiveGameObjectLists lists = GetActiveGameObjectLists();
    // The list is circular, with `lists.tagged` as its head, so the walk ends on coming back to
    // it.
    for (GameObjectListNode* n = lists.tagged->next; n != lists.tagged; n = n->next)
    {
        GameObject* go = n->owner;
        // A game object with tag 5 but no enabled camera does not end the search; a later one can
        // still be the answer.
        if (go->GetTag() != 5)
            continue;
        Orvan::Component* c = go->FindComponentExactClass(ClassID(Camera));
        if (c && c->IsDerivedFrom(ClassID(Behaviour)) && static_cast<Behaviour*>(c)->GetEnabled())
            return c;
    }
    return nullptr;
}

// Entry for script code, which passes a script-side type. Types derived from the script component
// base become a MonoBehaviour carrying that type; the others are looked up by name as engine
// classes. Failures are logged here and give null.
Orvan::Component* AddComponentFromScript(GameObject& go, void* scriptClass)
{
    if (!scriptClass)
    {
        WarningStringObject("AddComponent asking for invalid type", go.GetInstanceID());
        return nullptr;
    }
    if (gScriptHooks.isScriptComponentBase && gScriptHooks.isScriptComponentBase(scriptClass))
    {
        ErrorString("AddComponent with MonoBehaviour is not allowed. Create a class that derives from MonoBehaviour and add it instead.");
        return nullptr;
    }
    // Kept because adding may run script code that destroys the game object. The log entry then
    // uses 0 in place of an ID that no longer leads anywhere.
    const InstanceID goID = go.GetInstanceID();
    core::string error;
    Orvan::Component* added = nullptr;
    if (gScriptHooks.derivesFromScriptComponentBase && gScriptHooks.derivesFromScriptComponentBase(scriptClass))
        added = AddComponent(go, ClassID(MonoBehaviour), scriptClass, &error);
    else
    {
        const char* name = ScriptName(scriptClass);
        int32_t id = ClassNameToIDFromChars(name);
        if (id == -1)
        {
            WarningString(FormatString("AddComponent asking for \"%s\" which is not a Orvan engine type.", name).c_str());
            return nullptr;
        }
        added = AddComponent(go, id, nullptr, &error);
    }
    // No error and no component: its own script code destroyed it while it was added.
    if (!added && !error.empty())
        ORVAN_LOG_MODE(error.c_str(), kLogModeLog, FindObjectByInstanceID(goID) ? goID : 0);
    return added;
}
