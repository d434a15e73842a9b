/*
 * Ties transforms to their game objects: it turns tree changes into messages, moves transforms
 * between fathers, resolves name paths and repairs hierarchies read from stored data. A transform
 * holds staging values and father and child links at first; once awake it also has a slot in a
 * TransformTree shared with its hierarchy. A re-parent checks, tells the subtree, checks again,
 * moves, restores the pose and then notifies. Message receivers may destroy or move objects, so
 * code that continues after a message compares the destruction count and looks objects up again by
 * instance identifier. CheckConsistency repairs the links, and AwakeAfterLoad builds the tree from
 * them when there is none yet.
 */
#include "Runtime/Objects/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/SceneMessages.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// A receiver collected for "OnTransformChanged" is only delivered to while the
// object table still holds it: an earlier receiver may have destroyed it.
bool TransformStillAlive(TransformNode* node, int32_t instanceID)
{
    // Finding an object under the identifier is not enough: it must be a Transform and its node
    // part must be the very node that was collected. The cast goes through Transform because the
    // node is one of its bases and may lie at another address than the Object.
    Object* o = FindObjectByInstanceID(instanceID);
    return o && o->IsDerivedFrom(ClassID(Transform)) && static_cast<TransformNode*>(static_cast<Transform*>(o)) == node;
}
}

namespace
{
// Classes registered at start-up, before any scene (main thread).
std::vector<int32_t>& MoveMarkReaders()
{
    // A static inside the function exists from the first call on, whatever the order in which
    // other start-up code runs.
    static std::vector<int32_t> classes;
    return classes;
}
}

void Transform::RegisterMoveMarkReader(int32_t classID)
{
    std::vector<int32_t>& classes = MoveMarkReaders();
    // Registering a class twice leaves one entry. The identifiers are compared exactly in
    // TransformChangedReceivers, so a derived class has to be registered for itself.
    if (std::find(classes.begin(), classes.end(), classID) == classes.end())
        classes.push_back(classID);
}

void Transform::InitializeClass()
{
    // The tree code works on bare nodes and knows no object table; this hands it the test it needs
    // between two deliveries.
    SetTransformNodeAliveCheck(&TransformStillAlive);
}

Transform::Transform(MemoryLabel label, ObjectCreationMode mode) : Orvan::Component(label, mode)
{
    m_Children.set_memory_label(label);
}

Transform::~Transform()
{
}

void Transform::Reset()
{
    Super::Reset();
    // Writes the staging values: origin, identity rotation and scale one.
    SetStagingPose(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
}

void Transform::CleanupBeforeDestroy()
{
    // Scene root lists come with the scenes; a transform is in none yet.
    Super::CleanupBeforeDestroy();
}

namespace
{
// Both hooks start as null and the code here runs without them: roots then keep scene handle 0 and
// nobody is told of a join.
Transform::RootSceneFunction s_RootScene = nullptr;
Transform::SceneJoinedFunction s_SceneJoined = nullptr;
}

void Transform::SetRootSceneFunction(RootSceneFunction function)
{
    s_RootScene = function;
}

void Transform::SetSceneJoinedFunction(SceneJoinedFunction function)
{
    s_SceneJoined = function;
}

void Transform::SetSceneHandle(int32_t handle)
{
    // The order grows with each call, even one that sets the same handle again, so a transform
    // that becomes a root later gets a higher number than the roots before it.
    static uint64_t s_Order = 0; // main thread only
    m_SceneHandle = handle;
    m_SceneRootOrder = ++s_Order;
    // Called last, so the listener already sees the new handle and order.
    if (s_SceneJoined)
        s_SceneJoined(*this);
}

void Transform::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Handle 0 means no scene yet. A transform with a parent is left at 0, as its scene is that of
    // its root.
    if (s_RootScene && m_SceneHandle == 0 && !GetParent())
        SetSceneHandle(s_RootScene(*this));
    // Waking one transform builds the tree for its whole hierarchy, so those woken later usually
    // find their slot already there and skip this.
    if (!m_Tree)
        BuildTree(*this);
    // The tree may have been built from a relative before this one's values were final, so the
    // staged pose is written into the slot again. The scale class is derived from the scale and
    // has to follow it, and both must be in place before receivers hear of the change.
    if (awakeMode == kDefaultAwakeFromLoad)
    {
        m_Tree->SetLocalPositionRaw(m_Slot, m_LocalPosition);
        m_Tree->SetLocalRotationRaw(m_Slot, m_LocalRotation);
        m_Tree->SetLocalScaleRaw(m_Slot, m_LocalScale);
        StoreScaleClass(*m_Tree, m_Slot);
        DispatchTransformChange(*m_Tree, m_Slot, kTransformChangedAwake);
    }
}

// Sums up who on the game object hears transform changes, as up to three bits. A layout-only
// handler adds the first bit, a registered mark reader the first two, any other receiver all
// three. The bits are joined by OR, so the most demanding component decides: a layout handler
// beside a mark reader gives two bits, and one plain receiver more gives three.
uint32_t Transform::TransformChangedReceivers() const
{
    GameObject* go = GetGameObjectPtr();
    if (!go)
        return 0;
    // By each component's class alone, not by which one asks: a game object whose transform is being
    // replaced holds two for a moment, and the mask must come out the same before and after.
    uint32_t mask = 0;
    for (const GameObject::ComponentPair& p : go->GetComponentContainer())
    {
        // Empty component entries and components that would not handle the message leave the mask
        // as it is.
        if (!p.component || !ComponentWillHandleMessage(p.classID, *p.component, kTransformChanged))
            continue;
        const bool layout = ::IsDerivedFrom(p.classID, ClassID(Transform)) && static_cast<const Transform*>(p.component)->OwnChangeHandlerIsLayoutOnly();
        const std::vector<int32_t>& readers = MoveMarkReaders();
        if (layout)
            mask |= kTransformChangedMessage;
        else if (std::find(readers.begin(), readers.end(), p.classID) != readers.end())
            mask |= kTransformChangedMessage | kTransformChangedBeyondLayoutMessage;
        else
            mask |= kTransformChangedMessage | kTransformChangedBeyondLayoutMessage | kTransformChangedBeyondMarksMessage;
    }
    return mask;
}

uint32_t Transform::ComputeSupportedMessages() { return TransformChangedReceivers(); }

// Carries a changed receiver mask into the slot's flags. The last two arguments are negated: they
// say that no receiver needs more than the layout's changes, and that none needs moves as
// messages. Without a tree nothing is stored; the Node queries below give the same facts from the
// components.
void Transform::SupportedMessagesChanged(uint32_t mask)
{
    if (m_Tree)
        m_Tree->SetInterest(m_Slot, (mask & kTransformChangedMessage) != 0, !(mask & kTransformChangedBeyondLayoutMessage),
                            !(mask & kTransformChangedBeyondMarksMessage));
}

bool Transform::NodeWantsTransformChanged() const { return TransformChangedReceivers() != 0; }

// The equality also rules out a mask of 0: a game object without receivers does not count as
// layout-only.
bool Transform::NodeHearsOnlyItsLayout() const { return TransformChangedReceivers() == kTransformChangedMessage; }

bool Transform::NodeTakesMovesAsMarks() const
{
    // True when the second bit is set and the third is clear: at least one mark reader, and no
    // receiver that must be told of moves by message. A layout handler alone lacks the second bit
    // and answers false.
    return (TransformChangedReceivers() & (kTransformChangedBeyondLayoutMessage | kTransformChangedBeyondMarksMessage)) == kTransformChangedBeyondLayoutMessage;
}

void Transform::NodeTransformChanged(uint32_t bits)
{
    if (GameObject* go = GetGameObjectPtr())
    {
        MessageData data = MakeIntMessageData(int32_t(bits));
        go->SendMessageAny(kTransformChanged, data);
    }
}

// Tells the tree's receivers first, then the activation state, then the subtree or the father, and
// stops as soon as this transform is gone. SetParent and SetSiblingIndex call it after the move is
// complete, so receivers see the new hierarchy.
void Transform::NotifyChanged(uint32_t bits)
{
    // Receivers and activation callbacks may destroy this transform.
    const InstanceID selfID = GetInstanceID();
    // While the count stands still nothing was destroyed and the lookup is saved. The identifier
    // is copied beforehand because it could not be read from a destroyed transform, and comparing
    // the found object with this also catches an identifier that now names another object.
    const uint64_t destructions = GetObjectDestructionCount();
    auto alive = [&] { return GetObjectDestructionCount() == destructions || FindObjectByInstanceID(selfID) == this; };
    if (m_Tree)
        DispatchTransformChange(*m_Tree, m_Slot, bits);
    if (!alive())
        return;
    // A new father can change whether the game object is active in the hierarchy, so activation is
    // settled before the subtree hears of its new parent. Bits that hold both a parent and a
    // sibling change take this branch alone.
    if (bits & kTransformChangedParent)
    {
        if (GameObject* go = GetGameObjectPtr())
            go->ActivationChangedByParent();
        if (!alive())
            return;
        MessageData data = MakeEmptyMessageData();
        BroadcastToSubtree(kTransformParentChanged, data);
    }
    else if ((bits & kTransformChangedSiblingOrder) && GetParent())
    {
        if (GameObject* fatherGO = GetParent()->GetGameObjectPtr())
        {
            MessageData data = MakeEmptyMessageData();
            fatherGO->SendMessageAny(kTransformChildrenChanged, data);
        }
    }
}

void Transform::BroadcastToSubtree(const MessageIdentifier& message, MessageData& data)
{
    if (!m_Tree)
    {
        // Without a tree there is no chain to walk, so the message reaches this game object and
        // not those of its children.
        if (GameObject* go = GetGameObjectPtr())
            go->SendMessageAny(message, data);
        return;
    }
    // The receivers are collected first: a receiver may change the tree. Their
    // pointers hold while no object is destroyed; after that each is found again.
    struct Receiver
    {
        InstanceID id;
        GameObject* go;
    };
    dynamic_array<Receiver> receivers(kMemTempAlloc);
    TransformTree& tree = *m_Tree;
    int32_t s = int32_t(m_Slot);
    // A subtree is an unbroken run in the depth-first chain, so its size is the number of steps.
    // In a chain A, B, D, C where D is B's child, B has size 2 and the walk collects B and D. The
    // tree is not touched again once sending starts.
    for (uint32_t i = 0, n = tree.subtreeSize[m_Slot]; i < n; ++i, s = tree.next[s])
    {
        Transform* t = FromNode(tree.transform[s]);
        receivers.push_back(Receiver{t->GetGameObjectInstanceID(), t->GetGameObjectPtr()});
    }
    const uint64_t destructions = GetObjectDestructionCount();
    for (const Receiver& r : receivers)
    {
        // An identifier of 0 stands for a transform without a game object.
        if (!r.id)
            continue;
        if (GetObjectDestructionCount() == destructions)
        {
            if (r.go)
                r.go->SendMessageAny(message, data);
            continue;
        }
        Object* o = FindObjectByInstanceID(r.id);
        if (o && o->IsDerivedFrom(ClassID(GameObject)))
            static_cast<GameObject*>(o)->SendMessageAny(message, data);
    }
}

namespace
{
bool GameObjectDestroying(const Transform* t)
{
    // Null counts as not destroying, so SetParent can pass a null father without asking first.
    // GameObjectActivating does the same.
    return t && t->GetGameObjectPtr() && t->GetGameObjectPtr()->IsDestroying();
}
bool GameObjectActivating(const Transform* t)
{
    return t && t->GetGameObjectPtr() && t->GetGameObjectPtr()->IsActivating();
}
void SendToGameObject(Transform* t, const MessageIdentifier& message)
{
    if (t && t->GetGameObjectPtr())
    {
        MessageData data = MakeEmptyMessageData();
        t->GetGameObjectPtr()->SendMessageAny(message, data);
    }
}
// t was read with its identifier id when the destruction count read destructions:
// taken as it is while no object has been destroyed since, found again otherwise.
void SendToTransform(Transform* t, InstanceID id, uint64_t destructions, const MessageIdentifier& message)
{
    // SetParent passes 0 where there is no old or no new father.
    if (!id)
        return;
    if (GetObjectDestructionCount() == destructions)
    {
        SendToGameObject(t, message);
        return;
    }
    Object* o = FindObjectByInstanceID(id);
    if (o && o->IsDerivedFrom(ClassID(Transform)))
        SendToGameObject(static_cast<Transform*>(o), message);
}
}

// Moves this transform under P, or makes it a root when P is null. True means it is under P at the
// end, also when it already was; false means the move was refused, either up front or after the
// first message changed the situation.
bool Transform::SetParent(Transform* P, bool worldPositionStays)
{
    Transform* O = GetParent();
    if (P == O)
        return true;
    if (GameObjectDestroying(this) || GameObjectDestroying(P))
        return false;
    if (GameObjectActivating(O) || GameObjectActivating(P))
    {
        ErrorStringObject("Cannot change GameObject hierarchy while activating or deactivating the parent.", GetInstanceID());
        return false;
    }
    // A father from the transform's own subtree would close the hierarchy into a loop.
    if (P && P->IsChildOf(this))
        return false;
    // A child that becomes a root stays in its hierarchy's scene.
    if (!P)
        SetSceneHandle(GetRoot()->m_SceneHandle);

    // Identifiers are taken while both objects surely exist; after the broadcast they are the
    // means to find out whether the pointers still hold.
    const InstanceID selfID = GetInstanceID();
    const InstanceID fatherID = P ? P->GetInstanceID() : 0;
    MessageData empty = MakeEmptyMessageData();
    uint64_t destructions = GetObjectDestructionCount();
    BroadcastToSubtree(kBeforeTransformParentChanged, empty);
    // A receiver of the message above may have destroyed either transform, begun
    // destroying or activating one, or changed the hierarchy: nothing read before
    // it is trusted (but the two transforms themselves while nothing was destroyed).
    if (GetObjectDestructionCount() != destructions && (FindObjectByInstanceID(selfID) != this || (P && FindObjectByInstanceID(fatherID) != P)))
        return false;
    if (GameObjectDestroying(this) || GameObjectDestroying(P))
        return false;
    // Read again because a receiver may have moved this transform. The same tests as above then
    // run against the present father.
    O = GetParent();
    if (GameObjectActivating(O) || GameObjectActivating(P))
    {
        ErrorStringObject("Cannot change GameObject hierarchy while activating or deactivating the parent.", GetInstanceID());
        return false;
    }
    if (P && P->IsChildOf(this))
        return false;

    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldScale;
    // World values come from the tree, so a transform without one moves with its local values even
    // when the world pose was to stay. They are read before the move, while the old father still
    // determines them.
    bool capture = worldPositionStays && m_Tree;
    if (capture)
    {
        worldPosition = GetPosition();
        worldRotation = GetRotation();
        worldScale = GetWorldScaleMatrix();
    }
    CaptureForReparent();
    // A receiver may already have put the transform under P. The move is then skipped, but the
    // pose steps and the notifications still run.
    if (P != O)
        MoveToFather(P);
    if (capture)
        SetWorldPoseAfterMove(worldPosition, worldRotation, worldScale);
    RestoreAfterReparent(worldPositionStays);
    // Taken before NotifyChanged, since its receivers may destroy the old father. The count is
    // read afresh as well, because objects destroyed during the first broadcast have been dealt
    // with above.
    const InstanceID oldFatherID = O ? O->GetInstanceID() : 0;
    destructions = GetObjectDestructionCount();
    NotifyChanged(kTransformChangedReparent);
    // Receivers of the messages above may destroy either father.
    SendToTransform(O, oldFatherID, destructions, kTransformChildrenChanged);
    SendToTransform(P, fatherID, destructions, kTransformChildrenChanged);
    return true;
}

void Transform::SetSiblingIndex(int32_t index, bool notify)
{
    // False means the transform already stood at that index, so nobody is told.
    if (!MoveToSiblingIndex(index))
        return;
    if (notify)
        NotifyChanged(kTransformChangedSiblingOrder);
}

void Transform::DetachForDestroy()
{
    // The father is remembered first, as the detach cuts the link to it. A root has no one to
    // tell, and the subtree itself gets no message here.
    Transform* F = GetParent();
    if (!F)
        return;
    DetachFromFatherForDestroy();
    SendToGameObject(F, kTransformChildrenChanged);
}

void Transform::MergeTransformInto(Transform& surplus, bool copyValues)
{
    // Both are components of one game object; the kept one (this) takes the
    // surplus one's place in the hierarchy and its children.
    Vector3f p = surplus.GetLocalPosition();
    // The surplus pose is read before the trees are dissolved and before any link changes.
    Quaternionf q = surplus.GetLocalRotation();
    Vector3f s = surplus.GetLocalScale();
    DissolveTree(*GetRootNode());
    // Asked after the first dissolve, because the two transforms may have been in one tree.
    if (surplus.m_Tree)
        DissolveTree(*surplus.GetRootNode());
    // A surplus root has no place to hand over, and the kept transform then stays under its own
    // father.
    if (surplus.m_Father)
    {
        TransformNode* f = surplus.m_Father;
        for (size_t i = 0; i < f->m_Children.size(); ++i)
        {
            if (f->m_Children[i] == &surplus)
            {
                f->m_Children.erase(f->m_Children.begin() + i);
                break;
            }
        }
        surplus.m_Father = nullptr;
        // If both had the same father the kept transform keeps its position in the list. Otherwise
        // it leaves its old father's list and goes to the end of the new one, not to the surplus
        // one's index.
        if (m_Father != f)
        {
            if (m_Father)
            {
                for (size_t i = 0; i < m_Father->m_Children.size(); ++i)
                {
                    if (m_Father->m_Children[i] == this)
                    {
                        m_Father->m_Children.erase(m_Father->m_Children.begin() + i);
                        break;
                    }
                }
            }
            m_Father = f;
            f->m_Children.push_back(this);
        }
    }
    for (TransformNode* child : surplus.m_Children)
    {
        // A child listed by both is not added twice: own children X, Y and surplus children Y, Z
        // end as X, Y, Z.
        bool already = false;
        for (TransformNode* mine : m_Children)
            already = already || mine == child;
        child->m_Father = this;
        if (!already)
            m_Children.push_back(child);
    }
    surplus.m_Children.clear();
    if (copyValues)
        SetStagingPose(p, q, s);
    // The hierarchy is built again when the kept transform is awakened.
}

// ---- lookups ---------------------------------------------------------------

namespace
{
int gFindDepth = 0;
// Counts nested Find calls for as long as one runs, and takes the count back on each way out of
// it.
struct FindDepthGuard
{
    FindDepthGuard() { ++gFindDepth; }
    ~FindDepthGuard() { --gFindDepth; }
};

const char* NameOf(const Transform* t)
{
    return t->GetGameObjectPtr() ? t->GetGameObjectPtr()->GetName() : "";
}
}

// Resolves one path segment and hands the rest to the child that matches. For "a/b" it looks for a
// child "a" and asks it for "b"; "a/" gives "a" itself, since an empty rest returns the transform
// asked.
Transform* Transform::Find(const char* path, bool onlyActive)
{
    // Path length decides the recursion depth, so calls beyond 2000 nested ones give null instead
    // of exhausting the stack.
    if (gFindDepth >= 2000)
        return nullptr;
    FindDepthGuard guard;
    if (!path || !*path)
        return this;
    const char* slash = std::strchr(path, '/');
    size_t len = slash ? size_t(slash - path) : std::strlen(path);
    if (len == 2 && path[0] == '.' && path[1] == '.')
    {
        // A step up from a root has no target and gives null.
        if (!slash)
            return GetParent();
        return GetParent() ? GetParent()->Find(slash + 1, false) : nullptr;
    }
    if (path[0] == '/')
        return FindTransformFromRoots(path);
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = GetChild(int(i));
        // Activity is tested on the direct children alone; deeper segments are searched with
        // false.
        if (onlyActive && (!child->GetGameObjectPtr() || !child->GetGameObjectPtr()->IsActiveInHierarchy()))
            continue;
        // The segment is not terminated inside the path, so lengths are compared first and then
        // just that many characters.
        const char* name = NameOf(child);
        if (std::strlen(name) == len && std::memcmp(name, path, len) == 0)
        {
            if (!slash)
                return child;
            // A child of the right name that lacks the rest does not end the search: a later
            // sibling of the same name may have it.
            if (Transform* found = child->Find(slash + 1, false))
                return found;
        }
    }
    return nullptr;
}

Transform* FindTransformFromRoots(const char* path)
{
    if (!path)
        return nullptr;
    // With a leading slash the first name must belong to a root; without one, a listed game object
    // at any depth can be the start.
    bool absolute = path[0] == '/';
    if (absolute)
        ++path;
    if (!*path)
        return nullptr;
    ActiveGameObjectLists lists = GetActiveGameObjectLists();
    for (GameObjectListNode* head : {lists.tagged, lists.untagged})
    {
        // The list is a ring whose head holds no game object, so reaching the head again ends it,
        // and an empty list ends at once.
        for (GameObjectListNode* n = head->next; n != head; n = n->next)
        {
            GameObject* go = n->owner;
            const char* name = go->GetName();
            size_t len = std::strlen(name);
            if (std::strncmp(name, path, len) != 0)
                continue;
            Transform* t = go->GetTransform();
            if (!t || (absolute && t->GetParent()))
                continue;
            const char* rest = path + len;
            if (*rest == '/')
                ++rest;
            if (!*rest)
                return t;
            if (Transform* found = t->Find(rest, true))
                return found;
        }
    }
    return nullptr;
}

core::string Transform::GetPathFrom(const Transform* ancestor) const
{
    core::string path;
    // Climbs from this transform and puts each name in front, leaving the ancestor out: for A over
    // B over C, C's path from A is "B/C". With a null ancestor, or one that is not above this
    // transform, the path starts at the root.
    for (const Transform* t = this; t && t != ancestor; t = t->GetParent())
    {
        if (path.empty())
            path = NameOf(t);
        else
            path = core::string(NameOf(t)) + "/" + path;
    }
    return path;
}

// ---- load-time repair ------------------------------------------------------

// A loaded transform that names a game object which does not list it, while
// that game object already has a transform (its own, or one its repair added),
// must not join it: a game object holds exactly one transform. It is cut out of
// the hierarchy (its children become roots) and destroyed. Answers true when
// this transform was destroyed.
bool Transform::RefuseSecondTransform()
{
    GameObject* go = GetGameObjectPtr();
    // Index -1 means the game object does not list this transform. It is refused only if another
    // transform is there to take the role.
    if (!go || go->GetComponentIndex(this) != -1 || !go->GetTransform())
        return false;
    core::string msg = FormatString("Failed to load component (%s)! Removing it!", GetClassName());
    ErrorStringObject(msg.c_str(), go->GetInstanceID());
    SetGameObjectInternal(nullptr);
    if (m_Tree)
        return false; // already live in a hierarchy: left detached, not torn out
    if (m_Father)
    {
        dynamic_array<TransformNode*>& siblings = m_Father->m_Children;
        // The index stays put after an erase, as the next entry has moved into its place; repeated
        // entries of this transform all go.
        for (size_t i = 0; i < siblings.size();)
        {
            if (siblings[i] == this)
                siblings.erase(siblings.begin() + i);
            else
                ++i;
        }
        m_Father = nullptr;
    }
    // A child that names another father is left alone, because this list may be wrong about it.
    for (TransformNode* child : m_Children)
        if (child && child->m_Father == this)
            child->m_Father = nullptr;
    m_Children.clear();
    DestroyObject(this);
    return true;
}

void Transform::CheckConsistency()
{
    // After true the object has been destroyed, so no member may be touched any more.
    if (RefuseSecondTransform())
        return;
    Super::CheckConsistency();
    // Replaces NaN and infinity by 0, for scale as well, before the length below is computed from
    // the rotation.
    auto finite = [](float& f) {
        if (!std::isfinite(f))
            f = 0.0f;
    };
    finite(m_LocalRotation.x);
    finite(m_LocalRotation.y);
    finite(m_LocalRotation.z);
    finite(m_LocalRotation.w);
    finite(m_LocalPosition.x);
    finite(m_LocalPosition.y);
    finite(m_LocalPosition.z);
    finite(m_LocalScale.x);
    finite(m_LocalScale.y);
    finite(m_LocalScale.z);
    float l = std::sqrt(m_LocalRotation.x * m_LocalRotation.x + m_LocalRotation.y * m_LocalRotation.y +
                        m_LocalRotation.z * m_LocalRotation.z + m_LocalRotation.w * m_LocalRotation.w);
    // A rotation near zero length has no direction and would divide by almost nothing, so it
    // becomes the identity. Otherwise it is scaled to length one: (0, 0, 0, 2) has length 2 and
    // becomes (0, 0, 0, 1).
    if (l < 0.00001f)
        m_LocalRotation = Quaternionf(0, 0, 0, 1);
    else
        m_LocalRotation = Quaternionf(m_LocalRotation.x / l, m_LocalRotation.y / l, m_LocalRotation.z / l, m_LocalRotation.w / l);

    // Comes before the father is used below, since the cut can leave this transform without one.
    if (CutFatherLoop(*this))
        ErrorStringObject("CheckConsistency: Transform hierarchy loops back on itself; the link to its parent was cut", GetInstanceID());
    if (m_Father)
    {
        bool listed = false;
        for (TransformNode* c : m_Father->m_Children)
            listed = listed || c == this;
        // The child's own link decides: a father that does not list it gets it appended as the
        // last child.
        if (!listed)
            m_Father->m_Children.push_back(this);
    }
    // Entries that could not be loaded go first, then the links are checked in order.
    // Stored data may list many entries: each pass is linear.
    size_t kept = 0;
    // Packs the list in place; the write index never passes the read index. [A, null, B] becomes
    // A, B with kept at 2, and the resize drops the tail.
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (m_Children[i])
            m_Children[kept++] = m_Children[i];
        else
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", GetInstanceID());
    }
    m_Children.resize_uninitialized(kept);
    // Counted before the second pass so that a repeated child is reported once, at its first link.
    // For [A, B, A] the count of A is 2: the first A is reported and kept, B is kept, the last A
    // is skipped, leaving [A, B].
    std::unordered_map<TransformNode*, size_t> occurrences;
    for (TransformNode* c : m_Children)
        ++occurrences[c];
    std::unordered_set<TransformNode*> done;
    kept = 0;
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = GetChild(int(i));
        // Here too the child's father link wins: the entry is dropped from this list and the child
        // itself stays unchanged.
        if (child->m_Father != this)
        {
            ErrorStringObject("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            continue;
        }
        if (!done.insert(child).second)
            continue;   // a further link of a child already kept
        if (occurrences[child] > 1)
            ErrorStringObject("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent", child->GetInstanceID());
        m_Children[kept++] = child;
    }
    m_Children.resize_uninitialized(kept);
}
