/*
 * Keeps each game object's component list, message mask and cached active state, and brings a
 * hierarchy in line when that state changes. Activate, Deactivate and ActivationChangedByParent
 * lead to UpdateActivation, which walks the hierarchy, recomputes the cached states, deactivates
 * components during the walk and awakens the activated ones after it. Active game objects are
 * linked into one of two circular lists, whose heads are created on first use and freed by
 * CleanupClass. Component list changes advance a shared serial and refresh the message mask,
 * except in AppendComponentNoAwake, which leaves the mask alone.
 */
#include "Runtime/Objects/GameObject/GameObject.h"

#include <atomic>
#include "Runtime/Objects/GameObject/HierarchyStateSerial.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Objects/GameObject/HierarchyWalk.h"
#include "Runtime/Objects/GameObject/SceneMessages.h"
#include "Runtime/Objects/Transform/Transform.h"

// ---- active game-object lists ---------------------------------------------

void GameObjectListNode::RemoveFromList()
{
    // A null next marks a node that is in no list, so removing it a second time does nothing.
    if (!next)
        return;
    prev->next = next;
    next->prev = prev;
    next = prev = nullptr;
}

// Unlinks the node first, so it can be moved from one list to the other without leaving stale
// neighbours behind. The head must already be part of a ring, because its next pointer is followed
// without a null check.
void GameObjectListNode::InsertAfter(GameObjectListNode& head)
{
    RemoveFromList();
    prev = &head;
    next = head.next;
    head.next->prev = this;
    head.next = this;
}

std::atomic<uint64_t> gActivationEpoch{1};
std::atomic<uint64_t> gHierarchyStateSerial{1};

namespace
{
GameObjectListNode* gActiveLists = nullptr;   // [0] tagged, [1] untagged
GameObjectDestroyHook gDestroyHook = nullptr;

void EnsureActiveLists()
{
    if (gActiveLists)
        return;
    gActiveLists = static_cast<GameObjectListNode*>(AllocateMemory(sizeof(GameObjectListNode) * 2, 16, kMemBaseObject, 0, "", __LINE__));
    for (int i = 0; i < 2; ++i)
    {
        new (&gActiveLists[i]) GameObjectListNode();
        // An empty list is a head that points at itself. Inserting and removing then need no
        // special case for the first or last node, and a walk ends when it is back at the head.
        gActiveLists[i].next = gActiveLists[i].prev = &gActiveLists[i];
    }
}
}

ActiveGameObjectLists GetActiveGameObjectLists()
{
    EnsureActiveLists();
    return ActiveGameObjectLists{&gActiveLists[0], &gActiveLists[1]};
}

void SetGameObjectDestroyHook(GameObjectDestroyHook hook) { gDestroyHook = hook; }
GameObjectDestroyHook GetGameObjectDestroyHook() { return gDestroyHook; }

void GameObject::InitializeClass()
{
    EnsureActiveLists();
}

void GameObject::CleanupClass()
{
    if (!gActiveLists)
        return;
    for (int i = 0; i < 2; ++i)
    {
        // Unlink whatever is still listed so no game object points at freed heads.
        while (gActiveLists[i].next != &gActiveLists[i])
            gActiveLists[i].next->RemoveFromList();
    }
    FreeMemory(gActiveLists, kMemBaseObject);
    gActiveLists = nullptr;
}

// ---- construction ---------------------------------------------------------

GameObject::GameObject(MemoryLabel label, ObjectCreationMode mode)
    : EditorExtension(label, mode),
      m_Component(label),
      m_Layer(0),
      m_Tag(0),
      m_IsActive(false),
      m_ActiveCache(255),
      m_IsDestroying(false),
      m_IsActivating(false),
      m_SupportedMessages(0)
{
    // Finds walk the list nodes, and the owner pointer leads from a node back to its game object.
    m_ActiveListNode.owner = this;
}

GameObject::~GameObject()
{
    // The node is a member of this object, so it must leave its list before the memory goes, or
    // its neighbours would point at freed memory.
    m_ActiveListNode.RemoveFromList();
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.assign(name ? name : "", GetMemoryLabel());
}

void GameObject::SetHideFlags(uint32_t flags)
{
    Super::SetHideFlags(flags);
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component)
            m_Component[i].component->SetHideFlags(flags);
}

void GameObject::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    UpdateSupportedMessages();
    // Linking asks for the active state, so this also fills the cache if it was not computed yet.
    UpdateActiveGameObjectList();
}

// ---- component list -------------------------------------------------------

void GameObject::AddComponentInternal(Orvan::Component* component)
{
    m_Component.push_back(ComponentPair{component->GetClassID(), component});
    AdvanceHierarchyStateSerial();
    component->SetGameObjectInternal(this);
    component->SetHideFlags(GetHideFlags());
    UpdateSupportedMessages();
    // The component awakens last, when it is listed, knows its game object, has the hide flags and
    // is counted in the message mask. The awake mode depends on whether the game object is active
    // in the hierarchy at this moment.
    component->AwakeAfterLoad(IsActiveInHierarchy() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
}

// Links the component without copying hide flags, refreshing the message mask or awakening it. The
// mask does not cover the new component until UpdateSupportedMessages runs, as it does in
// AwakeAfterLoad.
void GameObject::AppendComponentNoAwake(Orvan::Component* component)
{
    m_Component.push_back(ComponentPair{component->GetClassID(), component});
    AdvanceHierarchyStateSerial();
    component->SetGameObjectInternal(this);
}

void GameObject::RemoveComponentAtIndex(int index)
{
    // The index must be valid, as it is not checked here. The component is detached but not freed,
    // so its destruction is left to the caller.
    Orvan::Component* component = m_Component[size_t(index)].component;
    m_Component.erase(m_Component.begin() + index);
    AdvanceHierarchyStateSerial();
    if (component)
        component->SetGameObjectInternal(nullptr);
    // The message goes out after the entry is erased and the owner pointer cleared: the remaining
    // components receive it, the removed one does not, and handlers see that one as unattached.
    MessageData data = MakeObjectMessageData(kMessageParameterComponent, component);
    SendMessageAny(kDidRemoveComponent, data);
    UpdateSupportedMessages();
}

int GameObject::GetComponentIndex(const Orvan::Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component == component)
            return int(i);
    return -1;
}

Orvan::Component* GameObject::FindComponentExactClass(int32_t classID) const
{
    for (const ComponentPair& p : m_Component)
        if (p.classID == classID)
            return p.component;
    return nullptr;
}

// Tests the class identifier stored in each entry, so the first entry of the class or of one
// derived from it ends the search, even if its component pointer is null.
Orvan::Component* GameObject::FindComponentOfClass(int32_t classID) const
{
    for (const ComponentPair& p : m_Component)
        if (::IsDerivedFrom(p.classID, classID))
            return p.component;
    return nullptr;
}

Transform* GameObject::GetTransform() const
{
    for (const ComponentPair& p : m_Component)
        if (p.classID == ClassID(Transform) || p.classID == ClassID(RectTransform))
            return static_cast<Transform*>(p.component);
    return nullptr;
}

int GameObject::CountComponentsOfClass(int32_t classID) const
{
    int n = 0;
    for (const ComponentPair& p : m_Component)
        if (::IsDerivedFrom(p.classID, classID))
            ++n;
    return n;
}

// The component list decides the order, not the list of classes: with components A, B and wanted
// classes B, A, the result is A.
Orvan::Component* GameObject::FindComponentOfAnyClass(const dynamic_array<int32_t>& classIDs) const
{
    for (const ComponentPair& p : m_Component)
        for (int32_t c : classIDs)
            if (::IsDerivedFrom(p.classID, c))
                return p.component;
    return nullptr;
}

// ---- state ----------------------------------------------------------------

void GameObject::SetLayer(uint32_t layer)
{
    // Layers 0 to 31 pass and 32 is refused, which leaves the old layer in place and sends no
    // message.
    if (layer >= 32)
    {
        ErrorString("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = layer;
    MessageData data = MakeEmptyMessageData();
    SendMessageAny(kLayersChanged, data);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    // The tag picks the list, so a change between 0 and another value has to move the node. The
    // relink runs before the message, so handlers find the object in the right list.
    UpdateActiveGameObjectList();
    MessageData data = MakeEmptyMessageData();
    SendMessageAny(kLayersChanged, data);
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(0);
}

bool GameObject::IsActiveInHierarchy() const
{
    if (m_ActiveCache != 255)
        return m_ActiveCache != 0;
    // Up the fathers while each is active itself and not yet known; all of those
    // share the state of the first one that decides it. Two walks up rather than
    // a list of them: an activation pass asks this of every object it reaches.
    const GameObject* go = this;
    bool state;
    for (;;)
    {
        // A persistent game object counts as inactive whatever its own flag says, and so do the
        // game objects below it.
        if (!go->m_IsActive || go->IsPersistent())
        {
            state = false;
            break;
        }
        Transform* t = go->GetTransform();
        Transform* father = t ? t->GetParent() : nullptr;
        const GameObject* fatherGO = father ? father->GetGameObjectPtr() : nullptr;
        if (!fatherGO)
        {
            state = true;
            break;
        }
        if (fatherGO->m_ActiveCache != 255)
        {
            state = fatherGO->m_ActiveCache != 0;
            break;
        }
        go = fatherGO;
    }
    // The second walk passes only objects the first went on from: each has a father.
    for (const GameObject* g = this;; g = g->GetTransform()->GetParent()->GetGameObjectPtr())
    {
        // Stores the answer in each object passed on the way up. With A cached as active above B
        // and C, both active themselves but not computed, asking C stops at B, takes 1 from A and
        // writes 1 into C and B. If B were switched off itself, both would get 0.
        g->m_ActiveCache = state ? 1 : 0;
        if (g == go)
            break;
    }
    return state;
}

// Under an inactive father this sets the object's own flag, but the recomputed state stays 0, so
// no component is awakened until the father becomes active.
void GameObject::Activate()
{
    if (IsActiveInHierarchy())
        return;
    if (m_IsDestroying)
    {
        ErrorStringObject("GameObjects can not be made active when they are being destroyed.", GetInstanceID());
        return;
    }
    m_IsActive = true;
    UpdateActivation(0);
}

// The flag is cleared before the pass, because the pass derives the new state from it. An object
// that is already inactive in the hierarchy needs no pass and just loses its flag.
void GameObject::Deactivate(int deactivateOperation)
{
    if (IsActiveInHierarchy())
    {
        m_IsActive = false;
        UpdateActivation(deactivateOperation);
    }
    else
        m_IsActive = false;
}

namespace
{
// Activation passes under way: while one runs, objects in it are being
// activated, and only a pass of its own may refuse them.
std::atomic<int> s_ActivationPassDepth{0};
}

bool IsAnyActivationPassRunning()
{
    return s_ActivationPassDepth.load(std::memory_order_relaxed) != 0;
}

void GameObject::ActivationChangedByParent()
{
    // A state that was never computed has nothing to bring up to date; it is worked out from the
    // new father when it is first asked for.
    if (m_ActiveCache == 255)
        return;
    // A new father that leaves a childless object's state as it was changes
    // nothing: no pass is needed (a pass over children would also settle the
    // states they never computed).
    Transform* t = GetTransform();
    if (!IsAnyActivationPassRunning() && !m_IsActivating && t && t->GetChildNodes().empty())
    {
        Transform* father = t->GetParent();
        const GameObject* fatherGO = father ? father->GetGameObjectPtr() : nullptr;
        // Works out the state under the new father without touching the cache. Moving an active
        // object from one active father to another gives 1 against a cached 1, and the method
        // returns without a pass.
        const bool state = m_IsActive && !IsPersistent() && (!fatherGO || fatherGO->IsActiveInHierarchy());
        if (state == (m_ActiveCache != 0))
            return;
    }
    UpdateActivation(0);
}

// Works in two steps per game object. On the way down it marks the object and recomputes its
// state, so a child reads a father that is already up to date; on the way up it deactivates
// components or puts them into the buckets, children before fathers.
void ActivateGameObjectPass(GameObject& root, int operation, AwakeOrderBuckets& buckets)
{
    struct PassDepth
    {
        PassDepth() { s_ActivationPassDepth.fetch_add(1, std::memory_order_relaxed); }
        ~PassDepth() { s_ActivationPassDepth.fetch_sub(1, std::memory_order_relaxed); }
    } depth;
    enum : uint8_t
    {
        kChanged = 1,
        kActive = 2,
    };
    WalkGameObjectHierarchy(
        root,
        [](GameObject& go, uint8_t& state) {
            // An object that is still marked belongs to a pass further up the stack, started
            // before a callback led back here. It is refused and logged, so its state is not
            // changed under that outer pass.
            if (go.m_IsActivating)
            {
                ErrorStringObject("GameObject is already being activated or deactivated.", go.GetInstanceID());
                return false;
            }
            go.m_IsActivating = true;
            bool changed;
            // A state that was not known counts as changed even when it turns out inactive, so its
            // components still receive Deactivate.
            if (go.m_ActiveCache == 255)
            {
                go.IsActiveInHierarchy();
                changed = true;
            }
            else
            {
                // The old value is kept for comparison before the cache is dropped. When the root
                // goes from 1 to 0, a child cached as 1 becomes 0 and has changed, while a child
                // switched off itself goes from 0 to 0 and its components are left alone.
                uint8_t old = go.m_ActiveCache;
                go.m_ActiveCache = 255;
                AdvanceActivationEpoch();
    AdvanceHierarchyStateSerial();
                go.IsActiveInHierarchy();
                changed = old != go.m_ActiveCache;
            }
            // Packs the result for the way up: 3 is newly active, 1 is inactive and changed, while
            // 2 and 0 are unchanged and skip the component loop.
            state = uint8_t((changed ? kChanged : 0) | (go.m_ActiveCache == 1 ? kActive : 0));
            return true;
        },
        [&](GameObject& go, uint8_t state) {
            if (state & kChanged)
            {
                const bool active = (state & kActive) != 0;
                // Goes by index and reads the size again each time, because Deactivate can run
                // code that changes the component list.
                for (size_t i = 0; i < go.m_Component.size(); ++i)
                {
                    Orvan::Component* c = go.m_Component[i].component;
                    if (!c)
                        continue;
                    if (active)
                    {
                        c->SetGameObjectInternal(&go);
                        buckets.Add(c);
                    }
                    else
                        c->Deactivate(operation);
                }
                if (active)
                    go.UpdateActiveGameObjectList();
                else
                    go.m_ActiveListNode.RemoveFromList();
            }
            go.m_IsActivating = false;
        });
}

void GameObject::UpdateActivation(int deactivateOperation)
{
    AwakeOrderBuckets buckets;
    buckets.Init(kMemTempAlloc);
    ActivateGameObjectPass(*this, deactivateOperation, buckets);
    // Awakening waits until the walk has returned. By then the visited objects have settled states
    // and are no longer marked as activating, so awake code can switch or destroy them without
    // being refused by this pass.
    buckets.Awake(kActivateAwakeFromLoad, false);
    buckets.Free();
}

// Unlinks first in every case, so an inactive object ends up in no list and an active one in
// exactly one, at its front.
void GameObject::UpdateActiveGameObjectList()
{
    m_ActiveListNode.RemoveFromList();
    if (!IsActiveInHierarchy())
        return;
    ActiveGameObjectLists lists = GetActiveGameObjectLists();
    m_ActiveListNode.InsertAfter(m_Tag != 0 ? *lists.tagged : *lists.untagged);
}

void GameObject::UpdateSupportedMessages()
{
    uint32_t old = m_SupportedMessages;
    m_SupportedMessages = 0;
    // Once destruction has begun the mask stays 0 and the components are not told of the change.
    if (m_IsDestroying)
        return;
    uint32_t mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component)
            mask |= m_Component[i].component->ComputeSupportedMessages();
    m_SupportedMessages = mask;
    // Components are told when the mask differs from the old one, and after it is stored, so they
    // can already read the new value from the game object.
    if (mask != old)
        for (size_t i = 0; i < m_Component.size(); ++i)
            if (m_Component[i].component)
                m_Component[i].component->SupportedMessagesChanged(mask);
}

void GameObject::WillDestroyGameObject()
{
    // The flag is set before the components are told, so an attempt in their callbacks to activate
    // this inactive game object is refused.
    m_IsDestroying = true;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component)
            m_Component[i].component->WillDestroyComponent();
}

void GameObject::CopyBasicState(const GameObject& source, GameObject& target)
{
    target.m_Layer = source.m_Layer;
    target.m_Tag = source.m_Tag;
    target.m_IsActive = source.m_IsActive;
    target.m_Name = source.m_Name;
    // The copied flag may give another state under the target's own father, so the cached state is
    // dropped instead of copied. The target is neither relinked in the active lists nor are its
    // components told.
    target.m_ActiveCache = 255;
    AdvanceActivationEpoch();
    AdvanceHierarchyStateSerial();
}

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    // By index, re-reading the length: handlers may add or remove components, or
    // destroy this game object (then the walk stops).
    // Looked up again only once some object has been destroyed meanwhile.
    const InstanceID self = GetInstanceID();
    const uint64_t destructions = GetObjectDestructionCount();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        // The entry is copied, because a handler may add or remove components and thereby move the
        // array while the message is being delivered.
        ComponentPair p = m_Component[i];
        // The lookup comes last: it runs after a component has handled the message and the
        // destruction count has moved. If the identifier no longer leads to this object, the
        // method returns without touching its members again.
        if (p.component && SendMessageToComponent(p.classID, *p.component, message, data) && GetObjectDestructionCount() != destructions &&
            FindObjectByInstanceID(self) != this)
            return;
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message) const
{
    for (const ComponentPair& p : m_Component)
        if (p.component && ComponentWillHandleMessage(p.classID, *p.component, message))
            return true;
    return false;
}

void GameObject::CollectDependencies(dynamic_array<InstanceID>& out) const
{
    // An empty entry yields 0 rather than being skipped, so positions in the output match the
    // component list.
    for (const ComponentPair& p : m_Component)
        out.push_back(p.component ? p.component->GetInstanceID() : 0);
}

// ---- Component -----------------------------------------------------------

namespace Orvan
{
// An attached component answers with its game object's name, and an unattached one with its class
// name.
const char* Component::GetName() const
{
    return m_GameObject ? m_GameObject->GetName() : GetClassName();
}

void Component::SetName(const char* name)
{
    if (m_GameObject)
        m_GameObject->SetName(name);
}

void Component::CheckConsistency()
{
    Super::CheckConsistency();
    // The component points at a game object that does not list it, so it is added at the end of
    // the list, which also awakens it again.
    if (m_GameObject && m_GameObject->GetComponentIndex(this) == -1)
    {
        core::string msg = FormatString("CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName());
        ErrorStringObject(msg.c_str(), m_GameObject->GetInstanceID());
        m_GameObject->AddComponentInternal(this);
    }
}

void Component::SendMessageToGameObject(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject)
        m_GameObject->SendMessageAny(message, data);
}

void Component::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    // Delivers to this component alone, whereas SendMessageToGameObject reaches the components of
    // the owner in list order.
    SendMessageToComponent(GetClassID(), *this, message, data);
}
}
