/*
 * Tests what happens to objects that are loaded, repaired, written out, cloned or laid out as
 * rectangles, and how behaviours, cameras, paths and delayed calls find them. Loading is imitated
 * by producing bare objects and setting their links by hand, often damaged; CheckConsistency then
 * repairs them, and AwakeAfterLoad builds the transform tree. Expected log texts are part of the
 * contract and are compared through LogCapture. Tests that install a global hook, manager or
 * provider put it back themselves, since it would otherwise reach into the next test.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Objects/GameObject/CloneObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/GameObject/Tests/SceneTestClasses.h"
#include "Runtime/Objects/GameObject/Tests/SceneTestFixture.h"
#include "Runtime/Objects/NativeMessages/NativeMessages.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
typedef std::vector<std::string> Events;

struct SceneGraph : SceneTestBase
{
    // Creates an object by class ID without resetting, repairing or awaking it, so a test can go
    // through those steps in the order it needs. An object that comes back with ID 0 is registered
    // here, because references and lookups work by ID. A failed creation is passed on as null.
    template <class T>
    static T* Produce()
    {
        Object* o = ProduceObject(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        if (o && o->GetInstanceID() == 0)
            RegisterObjectWithNewInstanceID(o);
        return static_cast<T*>(o);
    }
};

// Writes the object and returns its serialized bytes. They are copied out of the temporary array,
// so the result outlives that allocation and can be compared with ==.
std::vector<uint8_t> Bytes(Object& o, uint32_t flags = 0)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(o, data, flags);
    return std::vector<uint8_t>(data.begin(), data.end());
}

// Appends the raw bytes of a value, in the byte order of the machine and without any padding.
// Alignment in an expected layout therefore has to be written out as explicit zero bytes, and T
// must be a plain value type.
template <class T>
void Put(std::vector<uint8_t>& out, T v)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof(T));
}
}

// A game object whose list holds a component but no transform gets one from the repair. It has to
// be inserted at index 0, moving the existing component to index 1, because the transform is
// expected to be first.
TEST_F(SceneGraph, LoadedGameObjectWithoutTransformGetsOneFirst)
{
    GameObject* go = Produce<GameObject>();
    go->Reset();
    go->SetName("Loaded");
    RecordingComponent* c = Produce<RecordingComponent>();
    // Links the component without waking it, which is the state that loading leaves.
    go->AppendComponentNoAwake(c);
    LogCapture log;
    go->CheckConsistency();
    EXPECT_TRUE(log.ExpectMessages({"Transform component could not be found on game object. Adding one!"}));
    ASSERT_EQ(go->GetComponentCount(), 2);
    EXPECT_EQ(go->GetComponentClassIDAtIndex(0), ClassID(Transform));
    EXPECT_EQ(&go->GetComponentAtIndex(1), c);
    created.push_back(go->GetInstanceID());
}

// Tells apart three kinds of bad entry: a component listed twice loses the extra entry, one that
// names another game object is removed, and one that names none is adopted.
TEST_F(SceneGraph, DuplicateAndForeignComponentEntriesAreRemovedWithTheirMessages)
{
    GameObject* go = Make("Dup");
    GameObject* other = Make("Other");
    RecordingComponent* c = Produce<RecordingComponent>();
    go->AppendComponentNoAwake(c);
    go->AppendComponentNoAwake(c);
    RecordingComponent* foreign = Produce<RecordingComponent>();
    go->AppendComponentNoAwake(foreign);
    // Changed after the append, so the list of go holds a component that claims to belong to
    // Other.
    foreign->SetGameObjectInternal(other);
    RecordingComponent* orphan = Produce<RecordingComponent>();
    // Put into the container directly, so that the component's own link to the game object stays
    // unset.
    go->GetComponentContainerInternal().push_back(GameObject::ComponentPair{ClassID(MeshFilter), orphan});
    LogCapture log;
    go->CheckConsistency();
    EXPECT_TRUE(log.ExpectMessages({"Object GameObject (named 'Dup') has multiple entries of the same MeshFilter component. Removing it!",
                                    "Failed to load component (MeshFilter)! Removing it!",
                                    "Component (MeshFilter) has a broken GameObject reference. Fixing!"}));
    // Five entries went in: the transform, c twice, the foreign one and the orphan. The repeat and
    // the foreign one go, which leaves three.
    EXPECT_EQ(go->GetComponentCount(), 3);   // transform, c, the fixed orphan
    EXPECT_EQ(orphan->GetGameObjectPtr(), go);
    // The repair just unlinked this one. No game object lists it any more, so the test has to
    // destroy it.
    DestroyObject(foreign);
}

TEST_F(SceneGraph, TransformRepairFixesPoseAndChildren)
{
    GameObject* p = Make("P");
    GameObject* a = Make("A");
    GameObject* b = Make("B");
    GameObject* stranger = Make("S");
    Parent(*a, *p);
    Parent(*b, *stranger);
    Transform& t = TransformOf(*p);
    // A zero quaternion is no rotation and must become the identity. In the position just the NaN
    // is replaced by 0; the finite 1 and 2 have to survive.
    t.m_LocalRotation = Quaternionf(0, 0, 0, 0);
    t.m_LocalPosition = Vector3f(NAN, 1, 2);
    t.m_Children.clear();
    // The list becomes A, null, A again and B, whose father is the stranger. The first entry is
    // right and the other three each stand for one of the messages.
    t.m_Children.push_back(&TransformOf(*a));
    t.m_Children.push_back(nullptr);
    t.m_Children.push_back(&TransformOf(*a));
    t.m_Children.push_back(&TransformOf(*b));
    LogCapture log;
    t.CheckConsistency();
    EXPECT_TRUE(log.ExpectMessages({"CheckConsistency: Transform child can't be loaded",
                                    "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
                                    "CheckConsistency: Transform child has another parent"}));
    ASSERT_EQ(t.GetChildCount(), 1u);
    EXPECT_EQ(t.GetChild(0), &TransformOf(*a));
    EXPECT_EQ(t.m_LocalRotation, Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(t.m_LocalPosition, Vector3f(0, 1, 2));

    // Damaged data may repeat an entry any number of times: one link stays, one message.
    for (int i = 0; i < 200000; ++i)
        t.m_Children.push_back(i % 2 ? &TransformOf(*a) : nullptr);
    // The three messages from the first repair must not be counted below.
    log.Clear();
    t.CheckConsistency();
    ASSERT_EQ(t.GetChildCount(), 1u);
    // Half of the 200,000 added entries are null and give a message each, 100,000 in all. The
    // repeated links to A share a single one, which comes last, after those for the nulls.
    EXPECT_EQ(log.Count(), 100001u);
    EXPECT_EQ(log.Messages().back(), "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent");
}

// Stored father links can loop; loading must neither hang nor recurse without end.
TEST_F(SceneGraph, LoadedTransformsWhoseFathersLoopAreCutIntoATree)
{
    Transform* a = Produce<Transform>();
    Transform* b = Produce<Transform>();
    // The two transforms are each other's father and child, so following the fathers would go
    // round for ever.
    a->m_Father = b;
    b->m_Father = a;
    a->m_Children.push_back(b);
    b->m_Children.push_back(a);
    {
        LogCapture log;
        a->CheckConsistency();
        b->CheckConsistency();
        // One message for two checks: the first cuts one link, and after that the second finds a
        // proper chain.
        EXPECT_TRUE(log.ExpectMessages({"CheckConsistency: Transform hierarchy loops back on itself; the link to its parent was cut"}));
    }
    a->AwakeAfterLoad(kDidLoadFromDisk);
    b->AwakeAfterLoad(kDidLoadFromDisk);
    ASSERT_TRUE(a->GetTree());
    EXPECT_EQ(a->GetTree(), b->GetTree());
    EXPECT_STREQ(CheckTransformTreeInvariants(*a->GetTree()), "");
    // Both ended up in one tree that has room for exactly the two of them.
    EXPECT_EQ(a->GetTree()->capacity, 2u);

    // Without the repair pass, building the tree cuts the loop itself.
    Transform* self = Produce<Transform>();
    // The smallest loop, a transform that is its own father and its own child, with a null child
    // beside it. All of it must be gone after the awake, although no repair ran.
    self->m_Father = self;
    self->m_Children.push_back(self);
    self->m_Children.push_back(nullptr);
    self->AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(self->GetParent(), nullptr);
    EXPECT_EQ(self->GetChildCount(), 0u);
    EXPECT_STREQ(CheckTransformTreeInvariants(*self->GetTree()), "");
    // Looks each one up by ID first, so one that has already gone with an earlier destroy is
    // skipped.
    for (InstanceID id : {a->GetInstanceID(), b->GetInstanceID(), self->GetInstanceID()})
        if (Object* o = FindObjectByInstanceID(id))
            DestroyObject(o);
}

// A game object loaded with an empty component list gets a transform from its
// repair; its loaded transform, still naming it, must not join as a second one.
TEST_F(SceneGraph, LoadedTransformDoesNotJoinAGameObjectThatAlreadyHasOne)
{
    GameObject* go = Keep(Produce<GameObject>());
    go->Reset();
    go->SetName("Broken");
    Transform* father = Produce<Transform>();
    Transform* loaded = Produce<Transform>();
    Transform* child = Produce<Transform>();
    // Just one side is linked: the transform names the game object, but the game object does not
    // list it.
    loaded->SetGameObjectInternal(go);
    loaded->m_Father = father;
    father->m_Children.push_back(loaded);
    loaded->m_Children.push_back(child);
    child->m_Father = loaded;
    const InstanceID loadedID = loaded->GetInstanceID();
    {
        LogCapture log;
        // The game object is repaired first and gets a new transform, so its place is taken by the
        // time the loaded one is checked.
        go->CheckConsistency();
        father->CheckConsistency();
        loaded->CheckConsistency();   // destroys itself
        child->CheckConsistency();
        EXPECT_TRUE(log.ExpectMessages({"Transform component could not be found on game object. Adding one!",
                                        "Failed to load component (Transform)! Removing it!"}));
    }
    EXPECT_EQ(FindObjectByInstanceID(loadedID), nullptr);
    ASSERT_EQ(go->GetComponentCount(), 1);
    EXPECT_EQ(go->CountComponentsOfClass(ClassID(Transform)), 1);
    // The refused transform has to take itself out of both neighbours, the father's list and the
    // child's father link. A link left over would lead to a destroyed object in the two awakes
    // that follow.
    EXPECT_EQ(father->GetChildCount(), 0u);
    EXPECT_EQ(child->GetParent(), nullptr);
    father->AwakeAfterLoad(kDidLoadFromDisk);
    child->AwakeAfterLoad(kDidLoadFromDisk);

    // A stray transform naming a game object that lists its own one is refused too.
    GameObject* whole = Make("Whole");
    Transform* own = &TransformOf(*whole);
    Transform* stray = Produce<Transform>();
    stray->SetGameObjectInternal(whole);
    const InstanceID strayID = stray->GetInstanceID();
    {
        LogCapture log;
        stray->CheckConsistency();
        EXPECT_TRUE(log.ExpectMessages({"Failed to load component (Transform)! Removing it!"}));
    }
    EXPECT_EQ(FindObjectByInstanceID(strayID), nullptr);
    ASSERT_EQ(whole->GetComponentCount(), 1);
    EXPECT_EQ(whole->GetTransform(), own);
    // These two have no game object that would take them along, so they are destroyed one by one.
    for (Transform* t : {father, child})
        DestroyObject(t);
}

// Pins the byte layout of the stored form, which has to stay the same for saved data to be
// readable, and the effect of leaving out the owner reference.
TEST_F(SceneGraph, SerializedLayoutsOfGameObjectTransformAndBehaviour)
{
    GameObject* go = Make("Ab", {"Camera"});
    go->SetLayer(3);
    go->SetTag(2);
    Transform& t = TransformOf(*go);
    t.SetLocalPosition(Vector3f(1, 2, 3));

    std::vector<uint8_t> expected;
    // The list starts with its length. Each entry is 16 bytes: a class ID of 4 and a reference of
    // 12, made of the 4-byte instance ID and 8 bytes that are zero here.
    Put<int32_t>(expected, 2);
    for (int i = 0; i < 2; ++i)
    {
        Put<int32_t>(expected, go->GetComponentClassIDAtIndex(i));
        Put<int32_t>(expected, go->GetComponentAtIndex(i).GetInstanceID());
        Put<int64_t>(expected, 0);
    }
    // The layer comes before the name, and the name is stored as its length, 2, then its
    // characters, filled up with two zero bytes to a multiple of four. The tag and the active flag
    // follow without a gap.
    Put<uint32_t>(expected, 3);
    Put<int32_t>(expected, 2);
    expected.push_back('A');
    expected.push_back('b');
    expected.push_back(0);
    expected.push_back(0);
    Put<uint16_t>(expected, 2);
    expected.push_back(1);
    EXPECT_EQ(Bytes(*go), expected);

    // Damaged class IDs in the list are taken from the components themselves on reading.
    {
        std::vector<uint8_t> damaged = expected;
        const int32_t wrong[2] = {0x7F000004, 1};
        // The first class ID lies behind the 4-byte count and the second 16 bytes further on, at
        // offset 20. The references are left intact, so the components can still be found.
        std::memcpy(&damaged[4], &wrong[0], 4);
        std::memcpy(&damaged[4 + 16], &wrong[1], 4);
        dynamic_array<uint8_t> data(kMemTempAlloc);
        data.assign(damaged.begin(), damaged.end());
        ASSERT_TRUE(ReadObjectFromVector(*go, data));
        EXPECT_EQ(go->GetComponentClassIDAtIndex(0), ClassID(Transform));
        EXPECT_EQ(go->GetComponentClassIDAtIndex(1), ClassID(Camera));
        EXPECT_EQ(go->GetTransform(), &t);
    }

    // Transform: owner, ten floats of the live pose, then children and father.
    std::vector<uint8_t> tb = Bytes(t);
    // 12 bytes for the owner, 40 for the pose, 4 for a child count of zero and 12 for the father
    // make 68.
    ASSERT_EQ(tb.size(), 12u + 40u + 4u + 12u);
    float px;
    // Skips the owner (12 bytes) and the rotation, whose four floats come first (16 bytes), to
    // reach the x of the position.
    std::memcpy(&px, tb.data() + 12 + 16, 4);
    EXPECT_EQ(px, 1.0f);
    // The flag drops more than the owner: 40 bytes are the pose alone, so the children and the
    // father are left out too. The type tree below has to agree with that.
    EXPECT_EQ(Bytes(t, kIgnoreOwnerReference).size(), 40u);

    Orvan::Component& camera = go->GetComponentAtIndex(1);
    // The owner reference accounts for 12 of the 16 bytes, which leaves the 4 that remain with the
    // flag.
    EXPECT_EQ(Bytes(camera).size(), 16u);
    EXPECT_EQ(Bytes(camera, kIgnoreOwnerReference).size(), 4u);

    TypeTree tree;
    GenerateTypeTree(t, tree, kIgnoreOwnerReference);
    bool hasChildren = false;
    for (size_t i = 0; i < tree.Nodes().size(); ++i)
        hasChildren = hasChildren || std::strcmp(tree.GetFieldName(i), "m_Children") == 0;
    EXPECT_FALSE(hasChildren);

    // The vector fields carry the vector flag on their nodes (and so on their members).
    RectTransform* rt = Produce<RectTransform>();
    rt->Reset();
    TypeTree rectTree;
    GenerateTypeTree(*rt, rectTree, kIgnoreOwnerReference);
    struct Field
    {
        const TypeTree* tree;
        const char* name;
        uint32_t meta;
    };
    const Field fields[] = {
        {&tree, "m_LocalRotation", 0x200800}, {&tree, "m_LocalPosition", 0x200800}, {&tree, "m_LocalScale", 0x200800},
        {&rectTree, "m_LocalPosition", 0x200800}, {&rectTree, "m_AnchorMin", 0x200000}, {&rectTree, "m_AnchorMax", 0x200000},
        {&rectTree, "m_AnchoredPosition", 0x200000}, {&rectTree, "m_SizeDelta", 0x200000}, {&rectTree, "m_Pivot", 0x200000},
    };
    for (const Field& f : fields)
    {
        size_t found = 0;
        for (size_t i = 0; i < f.tree->GetNodeCount(); ++i)
        {
            if (std::strcmp(f.tree->GetFieldName(i), f.name) != 0)
                continue;
            ++found;
            EXPECT_EQ(f.tree->GetNode(i).metaFlags, f.meta) << f.name;
            // The node after a field is its first member, x, because members follow directly
            // behind the field they belong to.
            EXPECT_EQ(f.tree->GetNode(i + 1).metaFlags & 0x200000u, 0x200000u) << f.name << " x";
        }
        // Also guards the loop itself: a misspelt or missing field would match nothing, and its
        // flag checks would pass by not running.
        EXPECT_EQ(found, 1u) << f.name;
    }
    DestroyObject(rt);
}

// Clones a small hierarchy with one reference that points inside it and one that points out. The
// inner one must lead to the copy of its target, the outer one to the same object as before.
TEST_F(SceneGraph, ClonesRemapInternalReferencesAndKeepExternalOnes)
{
    GameObject* asset = Make("Asset");
    GameObject* root = Make("A", {"MeshFilter"});
    GameObject* child = Make("Child", {"MeshFilter"});
    Parent(*child, *root);
    TransformOf(*root).SetLocalPosition(Vector3f(5, 0, 0));
    auto& rootComp = static_cast<RecordingComponent&>(root->GetComponentAtIndex(1));
    auto& childComp = static_cast<RecordingComponent&>(child->GetComponentAtIndex(1));
    rootComp.m_Target = PPtr<Object>(&childComp);
    rootComp.m_Asset = PPtr<Object>(asset);

    // Cleared so that the comparison further down sees the awakes of the copies and nothing from
    // building the source.
    SceneEvents().clear();
    GameObject* clone = Keep(CloneObject(*root));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, root);
    // Just the root of the copy gets the suffix; the child below keeps its plain name.
    EXPECT_STREQ(clone->GetName(), "A(Clone)");
    ASSERT_EQ(TransformOf(*clone).GetChildCount(), 1u);
    GameObject* childClone = TransformOf(*clone).GetChild(0)->GetGameObjectPtr();
    ASSERT_NE(childClone, child);
    EXPECT_STREQ(childClone->GetName(), "Child");
    auto& cloneComp = static_cast<RecordingComponent&>(clone->GetComponentAtIndex(1));
    EXPECT_EQ(cloneComp.GetGameObjectPtr(), clone);
    EXPECT_EQ(cloneComp.m_Target.GetInstanceID(), childClone->GetComponentAtIndex(1).GetInstanceID());
    EXPECT_EQ(cloneComp.m_Asset.GetInstanceID(), asset->GetInstanceID());
    EXPECT_EQ(TransformOf(*clone).GetLocalPosition(), Vector3f(5, 0, 0));
    EXPECT_STREQ(CheckTransformTreeInvariants(*TransformOf(*clone).GetTree()), "");
    // Each clone component is awoken once, after all have their data.
    EXPECT_EQ(SceneEvents(), (Events{"awake4 Child", "awake4 A(Clone)"}));

    // The suffix is appended without looking at the name, so a clone of a clone carries it twice.
    GameObject* twice = Keep(CloneObject(*clone));
    EXPECT_STREQ(twice->GetName(), "A(Clone)(Clone)");

    // Cloning a component clones its whole game object and answers the copy of the component.
    Object* compClone = CloneObject(childComp);
    ASSERT_NE(compClone, nullptr);
    GameObject* owner = static_cast<Orvan::Component*>(compClone)->GetGameObjectPtr();
    Keep(owner);
    EXPECT_STREQ(owner->GetName(), "Child(Clone)");
}

// The source is at x 1 and the new father at x 10. Keeping the world pose leaves the clone at
// world x 1; taking the pose over as a local one puts it at 10 + 1 = 11.
TEST_F(SceneGraph, CloneUnderAParentKeepsTheWorldPoseWhenAsked)
{
    GameObject* parent = Make("P");
    GameObject* source = Make("S");
    TransformOf(*parent).SetLocalPosition(Vector3f(10, 0, 0));
    TransformOf(*source).SetLocalPosition(Vector3f(1, 2, 3));
    GameObject* kept = Keep(CloneObjectWithParent(*source, TransformOf(*parent), true));
    GameObject* local = Keep(CloneObjectWithParent(*source, TransformOf(*parent), false));
    EXPECT_EQ(TransformOf(*kept).GetParent(), &TransformOf(*parent));
    Vector3f w = TransformOf(*kept).GetPosition();
    EXPECT_NEAR(w.x, 1, 1e-5f);
    EXPECT_NEAR(TransformOf(*local).GetPosition().x, 11, 1e-5f);
    EXPECT_STREQ(CheckTransformTreeInvariants(*TransformOf(*parent).GetTree()), "");
    // With a position given, the pose of the source no longer counts; the clone stands at the
    // requested place.
    GameObject* placed = Keep(InstantiateObject(*source, Vector3f(-4, 0, 0), Quaternionf(0, 0, 0, 1)));
    EXPECT_EQ(TransformOf(*placed).GetPosition(), Vector3f(-4, 0, 0));
}

TEST_F(SceneGraph, CloneUnderItsOwnRootCopiesFromTheGrownTree)
{
    // A's tree is exactly full (four slots), so cloning B under A grows the very
    // tree B's data lies in.
    GameObject* a = Make("A");
    GameObject* b = Make("B");
    GameObject* c = Make("C");
    GameObject* d = Make("D");
    for (GameObject* child : {b, c, d})
        Parent(*child, *a);
    TransformOf(*b).SetLocalPosition(Vector3f(1, 2, 3));
    TransformOf(*b).SetLocalScale(Vector3f(2, 2, 2));
    const TransformTree* before = TransformOf(*a).GetTree();
    // The premise of the test: four transforms in four slots. With spare room the tree would not
    // have to grow, and the case would go untested.
    ASSERT_EQ(before->capacity, before->subtreeSize[0]);

    GameObject* clone = Keep(CloneObjectWithParent(*b, TransformOf(*a), false));
    ASSERT_NE(clone, nullptr);
    Transform& ta = TransformOf(*a);
    // Three children and the clone, which joins at the end. The pose checks below show that B's
    // values were read correctly although its tree grew in between.
    ASSERT_EQ(ta.GetChildCount(), 4u);
    EXPECT_EQ(ta.GetChild(3), &TransformOf(*clone));
    EXPECT_STREQ(clone->GetName(), "B(Clone)");
    EXPECT_EQ(TransformOf(*clone).GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(TransformOf(*clone).GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_STREQ(CheckTransformTreeInvariants(*ta.GetTree()), "");

    // A game object with a child cloned under that child: its own subtree is the
    // source and the target.
    GameObject* e = Make("E");
    Parent(*e, *c);
    // The copy of C has to hold what was below C before the clone was linked. If the copy followed
    // the hierarchy while adding to it, it would find itself under E.
    GameObject* nested = Keep(CloneObjectWithParent(*c, TransformOf(*e), false));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(TransformOf(*nested).GetParent(), &TransformOf(*e));
    ASSERT_EQ(TransformOf(*nested).GetChildCount(), 1u);
    EXPECT_STREQ(TransformOf(*nested).GetChild(0)->GetGameObjectPtr()->GetName(), "E");
    EXPECT_STREQ(CheckTransformTreeInvariants(*ta.GetTree()), "");
}

// A transform that has lost its game object makes the hierarchy impossible to copy as a whole. The
// clone is refused with null and a message instead of producing a part of it.
TEST_F(SceneGraph, CloneRefusesATransformWithoutItsGameObject)
{
    GameObject* a = Make("A");
    GameObject* b = Make("B");
    Parent(*b, *a);
    // B's transform loses its game object (as a refused second transform does)
    // while it stays in the hierarchy.
    Transform& tb = TransformOf(*b);
    tb.SetGameObjectInternal(nullptr);
    {
        LogCapture log;
        EXPECT_EQ(CloneObject(*a), nullptr);
        EXPECT_TRUE(log.ExpectMessages({"The hierarchy of the object to clone is damaged; nothing was cloned."}));
    }
    // The link is put back so that the hierarchy is whole again for the cleanup.
    tb.SetGameObjectInternal(b);
    EXPECT_STREQ(CheckTransformTreeInvariants(*TransformOf(*a).GetTree()), "");
}

// A behaviour is in its manager while it is both enabled and on an active object. The test flips
// the two conditions in turn and expects an entry in the log just when the combined result
// changes.
TEST_F(SceneGraph, BehavioursJoinTheirManagersOnlyWhileEnabledAndActive)
{
    GameObject* go = Make("Cam");
    go->SetActive(false);
    SceneEvents().clear();
    // Added while the object is inactive, so it is enabled but must not join yet.
    Behaviour* cam = static_cast<Behaviour*>(AddComponent(*go, ClassID(Camera)));
    ASSERT_NE(cam, nullptr);
    EXPECT_FALSE(cam->IsAddedToManager());
    go->SetActive(true);
    EXPECT_TRUE(cam->IsAddedToManager());
    cam->SetEnabled(true);   // unchanged: nothing
    cam->SetEnabled(false);
    cam->SetEnabled(false);
    // The camera has already left because it is disabled, so this must not log a second removal.
    go->SetActive(false);
    // Enabled again on an inactive object: still nothing. It joins with the activation that
    // follows, which gives the third and last event.
    cam->SetEnabled(true);
    go->SetActive(true);
    EXPECT_EQ(SceneEvents(), (Events{"camera-add Cam", "camera-remove Cam", "camera-add Cam"}));
}

// Drives two script components through the managers and records which method is called on which
// object, through an invoker that stands in for the script side.
TEST_F(SceneGraph, ScriptComponentsUpdateInExecutionOrder)
{
    static std::vector<std::string> calls;
    calls.clear();
    MonoBehaviour::SetMethodInvoker([](MonoBehaviour& b, MonoBehaviour::Method m) {
        calls.push_back(std::string(b.GetName()) + (m == MonoBehaviour::kMethodUpdate ? ".Update" : ".Late"));
    });
    // The one that should run later is created first, so the order of creation alone would give
    // the wrong result.
    GameObject* late = Make("Zero");
    GameObject* early = Make("Early");
    for (auto [go, order] : {std::pair{late, 0}, std::pair{early, -100}})
    {
        auto* mb = static_cast<MonoBehaviour*>(ProduceObject(ClassID(MonoBehaviour), 0, kMemBaseObject, kCreateObjectDefault));
        if (mb->GetInstanceID() == 0)
            RegisterObjectWithNewInstanceID(mb);
        MonoBehaviour::ScriptMethods methods;
        // The methods and the order are set before the component is attached, so they are known
        // when it joins the managers. Late update goes just to the one with order 0, which is why
        // the list below holds a single ".Late".
        methods.update = true;
        methods.lateUpdate = order == 0;
        methods.executionOrder = order;
        mb->SetScriptMethods(methods);
        go->AddComponentInternal(mb);
    }
    GetBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    EXPECT_EQ(calls, (std::vector<std::string>{"Early.Update", "Zero.Update", "Zero.Late"}));
    calls.clear();
    // Deactivating takes the component out of the update, and the other one keeps running.
    late->SetActive(false);
    GetBehaviourManager().Update();
    EXPECT_EQ(calls, (std::vector<std::string>{"Early.Update"}));
    // The invoker is shared by all script components and is taken off again for later tests.
    MonoBehaviour::SetMethodInvoker(nullptr);
}

// An empty path means the transform itself, ".." its father, and a path must match to its last
// part: "Arm/Foot" gives null although Arm exists.
TEST_F(SceneGraph, FindByPathAmongChildrenAndRoots)
{
    GameObject* root = Make("World");
    GameObject* a = Make("Arm");
    GameObject* h = Make("Hand");
    Parent(*a, *root);
    Parent(*h, *a);
    Transform& r = TransformOf(*root);
    EXPECT_EQ(r.Find(""), &r);
    EXPECT_EQ(r.Find("Arm/Hand"), &TransformOf(*h));
    EXPECT_EQ(TransformOf(*h).Find(".."), &TransformOf(*a));
    EXPECT_EQ(r.Find("Arm/Foot"), nullptr);
    EXPECT_EQ(FindTransformFromRoots("World/Arm/Hand"), &TransformOf(*h));
    EXPECT_EQ(FindTransformFromRoots("/Arm"), nullptr);   // absolute: roots only
    // Without the leading slash the path may begin below a root: Arm is a child of World and is
    // found all the same.
    EXPECT_EQ(FindTransformFromRoots("Arm/Hand"), &TransformOf(*h));
    EXPECT_EQ(std::string(TransformOf(*h).GetPathFrom(nullptr).c_str()), "World/Arm/Hand");
    EXPECT_EQ(std::string(DescribeObject(root).c_str()), "World (OrvanEngine.GameObject)");
}

// Covers the two ways a message can miss: there is no object of that name, or the object is there
// but nothing on it takes the function. The console text is read after the delivery and must name
// the object in both cases.
TEST_F(SceneGraph, NativeMessageToAMissingObjectIsPrinted)
{
    LogCapture log;
    SendNativeMessage("NoSuchObject", "OnAd", "x");
    Make("Present");
    SendNativeMessage("Present", "OnAd", "x");
    DeliverNativeMessages();
    EXPECT_EQ(log.ConsoleText(), "SendMessage: object NoSuchObject not found!\n"
                                 "SendMessage: object Present does not have receiver for function OnAd!\n");
}

TEST_F(SceneGraph, RectTransformsFollowTheirFathersRectangle)
{
    GameObject* father = Make("F");
    GameObject* child = Make("C", {"MeshFilter"});
    ASSERT_NE(AddComponent(*father, ClassID(Canvas)), nullptr);
    ASSERT_NE(AddComponentByName(*child, "RectTransform"), nullptr);
    RectTransform& f = static_cast<RectTransform&>(TransformOf(*father));
    RectTransform& c = static_cast<RectTransform&>(TransformOf(*child));
    Parent(*child, *father);
    RectTransformRect fr = f.GetRect();
    // The default size is 100 by 100 with the pivot in the middle, so the rectangle starts at -50
    // on both axes.
    EXPECT_EQ(fr, (RectTransformRect{-50, -50, 100, 100}));
    EXPECT_EQ(c.GetRect(), (RectTransformRect{-50, -50, 100, 100}));
    EXPECT_EQ(c.GetLocalPosition(), Vector3f(0, 0, 0));

    // With anchors from 0 to 1 the size is the father's size plus the size delta. A delta of 0
    // makes the child exactly as large as the father.
    c.SetAnchorMin(Vector2f(0, 0));
    c.SetAnchorMax(Vector2f(1, 1));
    c.SetSizeDelta(Vector2f(0, 0));
    SceneEvents().clear();
    // The father grows to 200 wide, so the child, whose own values are untouched, becomes 200 wide
    // as well and starts at -0.5 * 200 = -100.
    f.SetSizeDelta(Vector2f(200, 100));
    EXPECT_EQ(c.GetRect(), (RectTransformRect{-100, -50, 200, 100}));
    std::vector<std::string> dims;
    for (const std::string& e : SceneEvents())
        if (e.compare(0, 10, "dimensions") == 0)
            dims.push_back(e);
    EXPECT_EQ(dims, (std::vector<std::string>{"dimensions C"}));

    // Moving the local position moves the anchored position by as much.
    c.SetLocalPosition(Vector3f(7, -2, 0));
    EXPECT_NEAR(c.GetAnchoredPosition().x, 7, 1e-5f);
    EXPECT_NEAR(c.GetAnchoredPosition().y, -2, 1e-5f);
}

// A rect transform moved by its rectangle carries its children along: those with only their layout
// to keep hear nothing, every other receiver below still hears the move, and world positions read
// afterwards are the moved ones. A receiver added later (and taken away again) counts at once.
TEST_F(SceneGraph, AMovedRectangleTellsEveryReceiverBelowButNoBareLayout)
{
    GameObject* map = Make("Map");
    GameObject* section = Make("Section");
    GameObject* part = Make("Part", {"MeshFilter"});
    // This replaces the plain transforms, so the references to them are taken after the loop.
    for (GameObject* go : {map, section, part})
        ASSERT_NE(AddComponentByName(*go, "RectTransform"), nullptr);
    Parent(*section, *map);
    Parent(*part, *section);
    RectTransform& m = static_cast<RectTransform&>(TransformOf(*map));
    RectTransform& s = static_cast<RectTransform&>(TransformOf(*section));
    // Puts the section, and the part with it, at a height of 300 above the map, so a layout that
    // is wrongly computed anew would show.
    s.SetAnchoredPosition(Vector2f(0, 300));
    const Vector3f partWas = TransformOf(*part).GetPosition();
    ASSERT_TRUE(s.GetTree()->GetInterest(s.GetSlot()));
    // The section has nothing on it but its rect transform. The part has a mesh filter that
    // listens, so it is not a bare layout.
    EXPECT_TRUE(s.GetTree()->GetLayoutOnly(s.GetSlot()));
    EXPECT_FALSE(s.GetTree()->GetLayoutOnly(TransformOf(*part).GetSlot()));

    SceneEvents().clear();
    // The map goes down by 37. The part's world height must follow from 300 to 263, while the
    // section's anchored position, which is relative to its father, stays at 300.
    m.SetAnchoredPosition(Vector2f(0, -37));
    EXPECT_EQ(SceneEvents(), (Events{"changed 0x91 Part"}));
    const Vector3f partNow = TransformOf(*part).GetPosition();
    EXPECT_EQ(partNow.x, partWas.x);
    EXPECT_EQ(partNow.y, partWas.y - 37.0f);
    EXPECT_EQ(s.GetAnchoredPosition(), Vector2f(0, 300)) << "the section's layout is as it was";

    ASSERT_NE(AddComponentByName(*section, "MeshFilter"), nullptr);
    // The mark has to change when the component is added and not at some later rebuild, because
    // the very next move must already reach it.
    EXPECT_FALSE(s.GetTree()->GetLayoutOnly(s.GetSlot()));
    SceneEvents().clear();
    m.SetAnchoredPosition(Vector2f(0, -74));
    EXPECT_EQ(SceneEvents(), (Events{"changed 0x91 Section", "changed 0x91 Part"}));

    // Taking the listener away restores the mark, and the next move goes past the section again.
    DestroyObjectChecked(section->FindComponentExactClass(ClassID(MeshFilter)));
    EXPECT_TRUE(s.GetTree()->GetLayoutOnly(s.GetSlot()));
    SceneEvents().clear();
    m.SetAnchoredPosition(Vector2f(0, 0));
    EXPECT_EQ(SceneEvents(), (Events{"changed 0x91 Part"}));
}

// The components that stay are told when one is removed. The mesh filter is the only recorder
// here, so one event is expected, and the count falls from 3 to 2.
TEST_F(SceneGraph, RemovingAComponentTellsTheOthers)
{
    GameObject* go = Make("G", {"MeshFilter", "AudioSource"});
    SceneEvents().clear();
    DestroyObjectChecked(go->FindComponentExactClass(ClassID(AudioSource)));
    EXPECT_EQ(go->GetComponentCount(), 2);
    EXPECT_EQ(SceneEvents(), (Events{"removed-component G"}));
}

TEST_F(SceneGraph, MainCameraIsTheFirstEnabledCameraTaggedMainCamera)
{
    GameObject* first = Make("First", {"Camera"});
    GameObject* second = Make("Second", {"Camera"});
    first->SetTag(5);
    second->SetTag(5);   // linked at the front: found first
    // Disables the camera that the search meets first. The result is then the other one only if
    // disabled cameras are passed over and the search goes on.
    static_cast<Behaviour&>(second->GetComponentAtIndex(1)).SetEnabled(false);
    EXPECT_EQ(FindMainCamera(), &first->GetComponentAtIndex(1));
    // What remains is a tagged but disabled camera and an enabled one without the tag; neither is
    // enough.
    first->SetTag(0);
    EXPECT_EQ(FindMainCamera(), nullptr);
}

TEST_F(SceneGraph, AddComponentFromScriptRefusesTheBaseAndUnknownTypes)
{
    static char base, cameraType, unknownType;
    ScriptClassHooks hooks;
    hooks.className = [](void* s) -> const char* { return s == &cameraType ? "Camera" : s == &base ? "MonoBehaviour" : "Unknown"; };
    hooks.isScriptComponentBase = [](void* s) { return s == &base; };
    hooks.derivesFromScriptComponentBase = [](void*) { return false; };
    SetScriptClassHooks(hooks);
    GameObject* go = Make("G", {"Camera"});
    LogCapture log;
    // Four requests give four different outcomes in the log, in this order: no type, the script
    // base class, a name that no engine class has, and a real class that the component rules
    // refuse because the object already has a camera.
    EXPECT_EQ(AddComponentFromScript(*go, nullptr), nullptr);
    EXPECT_EQ(AddComponentFromScript(*go, &base), nullptr);
    EXPECT_EQ(AddComponentFromScript(*go, &unknownType), nullptr);
    EXPECT_EQ(AddComponentFromScript(*go, &cameraType), nullptr);
    EXPECT_TRUE(log.ExpectRecords({{"AddComponent asking for invalid type", kLogTypeWarning},
                                   {"AddComponent with MonoBehaviour is not allowed. Create a class that derives from MonoBehaviour and add it instead.", kLogTypeError},
                                   {"AddComponent asking for \"Unknown\" which is not a Orvan engine type.", kLogTypeWarning},
                                   {"Can't add component 'Camera' to G because such a component is already added to the game object!", kLogTypeLog}}));
    // Default-made hooks are put back, since the installed ones refer to the local classes of this
    // test.
    SetScriptClassHooks(ScriptClassHooks());
}

// A loaded game object that lists both a plain transform and a rect transform keeps the rect
// transform. It must take over the pose and the children of the plain one, or the child would be
// lost with it.
TEST_F(SceneGraph, LoadedTransformAndRectTransformMergeIntoTheRectTransform)
{
    GameObject* go = Produce<GameObject>();
    go->Reset();
    go->SetName("Two");
    Transform* t = Produce<Transform>();
    t->Reset();
    t->m_LocalPosition = Vector3f(4, 5, 6);
    RectTransform* rt = Produce<RectTransform>();
    rt->Reset();
    go->AppendComponentNoAwake(t);
    go->AppendComponentNoAwake(rt);
    GameObject* child = Make("Kid");
    Transform& kid = TransformOf(*child);
    // First takes the child out of any hierarchy, then links it to the plain transform by its
    // fields alone, which is the state that loading leaves.
    kid.MoveToFather(nullptr);
    kid.m_Father = t;
    t->m_Children.push_back(&kid);
    LogCapture log;
    go->CheckConsistency();
    EXPECT_TRUE(log.ExpectMessages({"GameObject has multiple Transform components! Merged into single one."}));
    ASSERT_EQ(go->GetComponentCount(), 1);
    EXPECT_EQ(go->GetTransform(), rt);
    EXPECT_EQ(rt->m_LocalPosition, Vector3f(4, 5, 6));
    // The position taken over also has to arrive in the rect transform's own terms: a local x of 4
    // is an anchored x of 4.
    EXPECT_EQ(rt->GetAnchoredPosition().x, 4.0f);
    ASSERT_EQ(rt->GetChildCount(), 1u);
    EXPECT_EQ(kid.GetParent(), rt);
    created.push_back(go->GetInstanceID());
    // The tree is checked after the awake, because the repair works on the stored links and the
    // awake builds on them.
    go->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    rt->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_STREQ(CheckTransformTreeInvariants(*rt->GetTree()), "");
}

TEST_F(SceneGraph, ADeepLoadedChainAwakesActivatesAndIsDestroyedWithoutRecursion)
{
    // As loading leaves them: 100,000 game objects, each the only child of the one
    // before, linked but not awoken. The deepest transform builds the whole tree
    // (each transform's own awake would dispatch over its whole subtree); the game
    // objects are awoken deepest first.
    constexpr int kDepth = 100000;
    std::vector<GameObject*> chain;
    std::vector<Transform*> transforms;
    chain.reserve(kDepth);
    transforms.reserve(kDepth);
    for (int i = 0; i < kDepth; ++i)
    {
        GameObject* go = Produce<GameObject>();
        go->Reset();
        // The flag is set directly because SetActive would start an activation on an object that
        // has not been awoken.
        go->SetSelfActiveFlag(true);
        Transform* t = Produce<Transform>();
        t->Reset();
        go->AppendComponentNoAwake(t);
        // The first one has no father and becomes the root of the chain.
        if (i)
        {
            t->m_Father = transforms.back();
            transforms.back()->m_Children.push_back(t);
        }
        chain.push_back(go);
        transforms.push_back(t);
    }
    transforms.back()->AwakeAfterLoad(kDefaultAwakeFromLoad);
    for (int i = kDepth - 1; i >= 0; --i)
        chain[size_t(i)]->AwakeAfterLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(chain.back()->IsActiveInHierarchy());
    EXPECT_EQ(transforms.back()->GetTree(), transforms.front()->GetTree());
    // Slots follow the hierarchy from the root down, so in a chain the slot of a transform equals
    // its depth: the last of 100,000 is in slot 99,999.
    EXPECT_EQ(transforms.back()->GetSlot(), uint32_t(kDepth - 1));

    // Switching the root reaches the deepest object through all levels. A function calling itself
    // once a level would need 100,000 frames on the stack here, and so would the destruction
    // below.
    chain.front()->SetActive(false);
    EXPECT_FALSE(chain.back()->IsActiveInHierarchy());
    chain.front()->SetActive(true);
    EXPECT_TRUE(chain.back()->IsActiveInHierarchy());

    const InstanceID deepest = chain.back()->GetInstanceID();
    DestroyObjectChecked(chain.front());
    EXPECT_EQ(FindObjectByInstanceID(deepest), nullptr);
}

TEST_F(SceneGraph, ADeepChainOfRectTransformsGetsAndFollowsItsRectangles)
{
    // 100,000 rect transforms as loading leaves them, each stretched over its father:
    // no rectangle is known until the deepest is awoken.
    constexpr int kDepth = 100000;
    std::vector<GameObject*> chain;
    std::vector<RectTransform*> rects;
    for (int i = 0; i < kDepth; ++i)
    {
        GameObject* go = Produce<GameObject>();
        go->Reset();
        go->SetSelfActiveFlag(true);
        RectTransform* rt = Produce<RectTransform>();
        rt->Reset();
        // All but the root are stretched over their father with no size of their own, so whatever
        // size the root has must arrive unchanged at the far end.
        if (i)
        {
            rt->SetAnchorMin(Vector2f(0, 0));
            rt->SetAnchorMax(Vector2f(1, 1));
            rt->SetSizeDelta(Vector2f(0, 0));
            rt->m_Father = rects.back();
            rects.back()->m_Children.push_back(rt);
        }
        go->AppendComponentNoAwake(rt);
        chain.push_back(go);
        rects.push_back(rt);
    }
    // Awaking the deepest one needs the rectangles of all its ancestors, which have to be worked
    // out from the root down first.
    rects.back()->AwakeAfterLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(rects.back()->GetRect(), (RectTransformRect{-50, -50, 100, 100}));
    for (int i = kDepth - 1; i >= 0; --i)
        chain[size_t(i)]->AwakeAfterLoad(kDefaultAwakeFromLoad);

    // Now the same from the other side: one change at the root has to pass through every level,
    // giving 200 wide and a start of -100 at the end.
    rects.front()->SetSizeDelta(Vector2f(200, 100));
    EXPECT_EQ(rects.back()->GetRect(), (RectTransformRect{-100, -50, 200, 100}));
    DestroyObjectChecked(chain.front());
}

// For a persistent object the repair just reports two transforms and keeps both, where the merge
// test above shows a non-persistent one being changed.
TEST_F(SceneGraph, PrefabWithTwoTransformsIsLeftAlone)
{
    GameObject* go = Produce<GameObject>();
    go->Reset();
    Transform* a = Produce<Transform>();
    Transform* b = Produce<Transform>();
    go->AppendComponentNoAwake(a);
    go->AppendComponentNoAwake(b);
    go->SetPersistent(true);
    LogCapture log;
    go->CheckConsistency();
    EXPECT_TRUE(log.ExpectMessages({"Prefab has multiple Transform components! Removing them automatically would not be safe."}));
    EXPECT_EQ(go->GetComponentCount(), 2);
    // The mark is taken off again before the object is handed to the fixture's list.
    go->SetPersistent(false);
    created.push_back(go->GetInstanceID());
}

TEST_F(SceneGraph, ImmediateDestructionCanBeDisabled)
{
    GameObject* go = Make("G", {"AudioSource"});
    Orvan::Component* audio = go->FindComponentExactClass(ClassID(AudioSource));
    // While this is set, both kinds of destroy are refused, with a text of their own for
    // components and for game objects.
    SetImmediateDestructionDisabled(1);
    LogCapture log;
    DestroyObjectChecked(audio);
    DestroyObjectChecked(go);
    // Switched back before the checks, so that a failing one cannot leave destruction disabled for
    // the cleanup.
    SetImmediateDestructionDisabled(0);
    EXPECT_TRUE(log.ExpectMessages({"Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
                                    "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead."}));
    // The record carries the ID of the object that was refused, so the message can be traced to
    // it.
    EXPECT_EQ(log.Records()[0].instanceID, audio->GetInstanceID());
    EXPECT_EQ(go->GetComponentCount(), 2);
}

TEST_F(SceneGraph, RectTransformKeepsSizeAndWorldPositionWhenReparented)
{
    GameObject* a = Make("A", {"Canvas"});
    GameObject* b = Make("B", {"Canvas"});
    GameObject* c = Make("C");
    ASSERT_NE(AddComponentByName(*c, "RectTransform"), nullptr);
    RectTransform& ra = static_cast<RectTransform&>(TransformOf(*a));
    RectTransform& rb = static_cast<RectTransform&>(TransformOf(*b));
    RectTransform& rc = static_cast<RectTransform&>(TransformOf(*c));
    rb.SetLocalPosition(Vector3f(30, 10, 0));
    rb.SetSizeDelta(Vector2f(300, 50));
    rc.SetParent(&ra, false);
    rc.SetAnchorMin(Vector2f(0, 0));
    rc.SetAnchorMax(Vector2f(1, 1));
    // C is stretched over A with 20 taken off each axis: 100 - 20 = 80 on both.
    rc.SetSizeDelta(Vector2f(-20, -20));
    RectTransformRect before = rc.GetRect();
    Vector3f world = rc.GetPosition();
    // B measures 300 by 50. If the delta of -20 were kept, C would become 280 by 30, so the move
    // has to work out a new one to stay at 80 by 80, and also a new position.
    rc.SetParent(&rb, true);
    RectTransformRect after = rc.GetRect();
    EXPECT_NEAR(after.width, before.width, 1e-4f);
    EXPECT_NEAR(after.height, before.height, 1e-4f);
    Vector3f now = rc.GetPosition();
    EXPECT_NEAR(now.x, world.x, 1e-4f);
    EXPECT_NEAR(now.y, world.y, 1e-4f);
}

TEST_F(SceneGraph, RectTransformTakesItsSizeFromASpriteRenderer)
{
    GameObject* plain = Make("Plain", {"SpriteRenderer"});
    ASSERT_NE(AddComponentByName(*plain, "RectTransform"), nullptr);
    // Without a sprite there is nothing to measure, and the size falls back to 1.
    EXPECT_EQ(static_cast<RectTransform&>(TransformOf(*plain)).GetSizeDelta().x, 1.0f);   // no sprite

    // The provider has to be in place before the rect transform is added, because that is when the
    // size is taken.
    SetSpriteFactsProvider([](Orvan::Component&, SpriteFacts& f) {
        f = SpriteFacts{64, 32, 32, Vector2f(-0.5f, -0.25f)};
        return true;
    });
    GameObject* withSprite = Make("Sprite", {"SpriteRenderer"});
    ASSERT_NE(AddComponentByName(*withSprite, "RectTransform"), nullptr);
    SetSpriteFactsProvider(nullptr);
    RectTransform& rt = static_cast<RectTransform&>(TransformOf(*withSprite));
    // 64 by 32 at 32 to the unit gives a size of 2 by 1. The pivot is the given corner offset
    // turned round and divided by that size: 0.5 / 2 and 0.25 / 1, both 0.25.
    EXPECT_EQ(rt.GetSizeDelta().x, 2.0f);
    EXPECT_EQ(rt.GetSizeDelta().y, 1.0f);
    EXPECT_EQ(rt.GetPivot().x, 0.25f);
    EXPECT_EQ(rt.GetPivot().y, 0.25f);
}

TEST_F(SceneGraph, DelayedCallManagerDropsCallsOfDestroyedObjects)
{
    auto* manager = Produce<DelayedCallManager>();
    ASSERT_NE(manager, nullptr);
    // The test runs on a manager of its own. The one from before, which may be null, is remembered
    // and put back at the end.
    Object* previous = GetManagerIfExists(kDelayedCallManager);
    SetManager(kDelayedCallManager, manager);
    static std::vector<std::string> ran;
    ran.clear();
    GameObject* alive = Make("Alive");
    GameObject* doomed = Make("Doomed");
    auto run = [](Object* o, void*) -> int { ran.push_back(o->GetName()); return 0; };
    CallDelayed(run, alive->GetInstanceID(), nullptr, nullptr, kRunDynamicFrameRate, -1.0f, 0.0f);
    // The second call has a cleanup function, which must run even though the call itself is
    // dropped.
    CallDelayed(run, doomed->GetInstanceID(), nullptr, [](void*) { ran.push_back("cleanup"); }, kRunDynamicFrameRate, -1.0f, 0.0f);
    EXPECT_TRUE(HasDelayedCall(alive->GetInstanceID(), run));
    DestroyObjectChecked(doomed);
    manager->Update(kRunDynamicFrameRate);
    // The doomed call did not run, but its cleanup did. It stands behind "Alive", so it ran during
    // the update and not at the moment the object was destroyed.
    EXPECT_EQ(ran, (std::vector<std::string>{"Alive", "cleanup"}));
    // The old manager goes back in before this one is destroyed, so the global entry does not
    // point to a destroyed object.
    SetManager(kDelayedCallManager, previous);
    DestroyObject(manager);
}
