/*
 * Puts small scenes of game objects through creation, activation, reparenting, sibling moves,
 * component rules and destruction, and compares the outcome with fixed expectations. Recording
 * test components write a line to the shared SceneEvents log when a message reaches them, so the
 * order of calls can be checked as well as the result; tests clear that log just before the action
 * they look at. Callbacks set on those components destroy or move objects in the middle of an
 * operation, which is where most of the ordering rules come from. Structural tests finish with
 * CheckTransformTreeInvariants, where an empty string means that it found no broken rule.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/DeletionBatch.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/GameObject/HierarchyStateSerial.h"
#include "Runtime/Objects/GameObject/Tests/SceneTestClasses.h"
#include "Runtime/Objects/GameObject/Tests/SceneTestFixture.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
typedef std::vector<std::string> Events;

struct SceneFixture : SceneTestBase
{
};

// Keeps the events that start with the prefix, in the order they were logged. The match is
// anchored at the first character, so "awake" picks up "awake8 C" but not "renderer-awake8 C", and
// an entry shorter than the prefix does not match.
Events Filter(const char* prefix)
{
    Events out;
    for (const std::string& e : SceneEvents())
        if (e.compare(0, std::strlen(prefix), prefix) == 0)
            out.push_back(e);
    return out;
}
}

TEST_F(SceneFixture, CreatedGameObjectHasItsTransformFirstAndIsActive)
{
    GameObject* go = Make("Hero", {"MeshFilter"});
    // The transform is not in the list given to Make but counts as a component: transform plus
    // mesh filter gives 2.
    ASSERT_EQ(go->GetComponentCount(), 2);
    EXPECT_EQ(go->GetComponentClassIDAtIndex(0), ClassID(Transform));
    EXPECT_TRUE(go->IsActiveInHierarchy());
    // A game object without father or children has a tree of its own with room for exactly one
    // transform.
    EXPECT_EQ(go->GetTransform()->GetTree()->capacity, 1u);
    // A component has no name of its own here; asking for it answers the name of its game object.
    EXPECT_EQ(std::string(go->GetComponentAtIndex(1).GetName()), "Hero");
    go->SetName("A name held on the heap");
    go->SetName(go->GetName());   // its own text, read before the old block goes
    EXPECT_STREQ(go->GetName(), "A name held on the heap");

    // A null name is accepted and replaced by the default one. This object does not come from
    // Make, so its ID is put into the fixture's list by hand.
    GameObject* fromScript = CreateGameObjectFromScript(nullptr);
    created.push_back(fromScript->GetInstanceID());
    EXPECT_STREQ(fromScript->GetName(), "New Game Object");
    EXPECT_NE(fromScript->GetTransform(), nullptr);
}

// Checks the two halves of activation. Switching the father off leaves the child's own flag alone
// and changes just its state in the hierarchy, which is why switching the father on again brings
// the child back without a call on the child.
TEST_F(SceneFixture, ActivatingAFatherAwakesTheWholeHierarchyInBucketOrderAfterTheWalk)
{
    GameObject* father = Make("F", {"MeshFilter"});
    GameObject* child = Make("C", {"MeshFilter", "MeshRenderer"});
    Parent(*child, *father);
    father->SetActive(false);
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_TRUE(child->IsSelfActive());
    // Deactivation reaches the child's components before the father's.
    EXPECT_EQ(Filter("deactivate"), (Events{"deactivate0 C", "deactivate0 F"}));

    // The deactivation events must go first, so that the lists below hold nothing but the
    // activation.
    SceneEvents().clear();
    father->SetActive(true);
    EXPECT_TRUE(child->IsActiveInHierarchy());
    // Components (bucket 11) after the walk: the child's first, as collected.
    EXPECT_EQ(Filter("awake"), (Events{"awake8 C", "awake8 F"}));
    EXPECT_EQ(Filter("renderer-awake"), (Events{"renderer-awake8 C"}));
}

// A childless object moved between active fathers keeps its state and its
// components hear nothing of activation; a father that changes its state
// deactivates or wakes them as before.
TEST_F(SceneFixture, AChildlessObjectsComponentsHearOfANewFatherOnlyWhenItsStateChanges)
{
    GameObject* a = Make("A", {"MeshFilter"});
    GameObject* b = Make("B", {"MeshFilter"});
    GameObject* off = Make("Off", {"MeshFilter"});
    off->SetActive(false);
    GameObject* c = Make("C", {"MeshFilter"});
    // Switching Off off has already logged a deactivation. Without this clear, the check that no
    // deactivation was sent would fail on that old entry.
    SceneEvents().clear();
    Parent(*c, *a);
    Parent(*c, *b);
    EXPECT_TRUE(c->IsActiveInHierarchy());
    EXPECT_TRUE(Filter("awake").empty());
    EXPECT_TRUE(Filter("deactivate").empty());

    // An active object under an inactive father becomes inactive, so the component hears one
    // deactivation, the same as from SetActive(false).
    Parent(*c, *off);
    EXPECT_FALSE(c->IsActiveInHierarchy());
    EXPECT_EQ(Filter("deactivate"), (Events{"deactivate0 C"}));
    SceneEvents().clear();
    Parent(*c, *a);
    EXPECT_TRUE(c->IsActiveInHierarchy());
    EXPECT_EQ(Filter("awake"), (Events{"awake8 C"}));
    EXPECT_TRUE(Filter("deactivate").empty());

    // Inactive itself: no father makes it active.
    c->SetActive(false);
    SceneEvents().clear();
    Parent(*c, *b);
    EXPECT_FALSE(c->IsActiveInHierarchy());
    EXPECT_TRUE(Filter("awake").empty());
    EXPECT_TRUE(Filter("deactivate").empty());
}

TEST_F(SceneFixture, LayerTagAndDestroyedActivationRules)
{
    // The new object starts with no tag and on a valid layer; the one mesh filter is there to
    // record the layer messages.
    GameObject* go = Make("G", {"MeshFilter"});
    {
        LogCapture log;
        // 32 is the first value past the range. It is refused with a message and must not reach
        // the components, which the empty list after the block shows.
        go->SetLayer(32);
        EXPECT_TRUE(log.ExpectMessages({"A game object can only be in one layer. The layer needs to be in the range [0...31]"}));
    }
    EXPECT_TRUE(Filter("layers").empty());
    // 31 is the highest layer allowed, so this is the edge that has to work.
    go->SetLayer(31);
    EXPECT_EQ(go->GetLayer(), 31u);
    EXPECT_EQ(Filter("layers"), (Events{"layers G"}));

    ActiveGameObjectLists lists = GetActiveGameObjectLists();
    // Walks a circular list whose head is a marker and not an entry. The walk starts behind the
    // head and stops on reaching it again, so an empty list, where the head points to itself,
    // gives false at once.
    auto inList = [&](GameObjectListNode* head) {
        for (GameObjectListNode* n = head->next; n != head; n = n->next)
            if (n->owner == go)
                return true;
        return false;
    };
    EXPECT_TRUE(inList(lists.untagged));
    // Setting a tag moves the object from the untagged list to the tagged one. Checking both lists
    // catches an object left behind in the old list as well as one missing from the new.
    go->SetTag(5);
    EXPECT_TRUE(inList(lists.tagged));
    EXPECT_FALSE(inList(lists.untagged));
    // One event comes from layer 31 and one from the tag, which sends the same message; the
    // refused layer 32 added none.
    EXPECT_EQ(Filter("layers").size(), 2u);

    // The object has to be inactive before it is marked, or SetActive(true) below would ask for
    // the state it already has and would not test the refusal.
    go->SetActive(false);
    go->WillDestroyGameObject();
    LogCapture log;
    go->SetActive(true);
    EXPECT_TRUE(log.ExpectMessages({"GameObjects can not be made active when they are being destroyed."}));
    EXPECT_FALSE(go->IsSelfActive());
    DestroyGameObjectHierarchy(*go);   // already marked: the checked destroy would refuse it
    // The only object of this test is gone, so its ID is dropped from the fixture's list too.
    created.clear();
}

// Fixes the whole message order of a move: the warning goes through the subtree first, then the
// transform change, then the new parent, father before child in each round, and last the old and
// the new father hear about their children. T is moved with its child D, whose change mask is T's
// 0x4B with 0x10 added.
TEST_F(SceneFixture, ReparentingSendsItsMessagesInOrder)
{
    GameObject* a = Make("A", {"MeshFilter"});
    GameObject* b = Make("B", {"MeshFilter"});
    GameObject* t = Make("T", {"MeshFilter"});
    GameObject* d = Make("D", {"MeshFilter"});
    Parent(*t, *a);
    Parent(*d, *t);
    SceneEvents().clear();
    EXPECT_TRUE(TransformOf(*t).SetParent(&TransformOf(*b), true));
    EXPECT_EQ(SceneEvents(), (Events{"before-parent T", "before-parent D", "changed 0x4B T", "changed 0x5B D", "parent-changed T",
                                     "parent-changed D", "children-changed A", "children-changed B"}));
    SceneEvents().clear();
    // Asking for the father it already has counts as success, though nothing is sent.
    EXPECT_TRUE(TransformOf(*t).SetParent(&TransformOf(*b), true));   // same father: nothing
    EXPECT_TRUE(SceneEvents().empty());
    // B is now the father of T and T the father of D, so this move would close a loop. It is
    // refused with false, and the tree check shows that nothing was half changed.
    EXPECT_FALSE(TransformOf(*b).SetParent(&TransformOf(*d), true));  // under its own grandchild
    EXPECT_STREQ(CheckTransformTreeInvariants(*TransformOf(*b).GetTree()), "");
}

namespace
{
// Kept as an instance ID because the callback that reads it captures nothing and the object dies
// during the test. A lookup by ID then gives null, where a stored pointer would dangle.
InstanceID gDoomedFather = 0;
}

TEST_F(SceneFixture, ReparentingStopsWhenTheNewFatherIsDestroyedBeforeTheMove)
{
    GameObject* a = Make("A");
    GameObject* t = Make("T", {"MeshFilter"});
    GameObject* p = Make("P");
    Parent(*t, *a);
    gDoomedFather = p->GetInstanceID();
    // Index 0 is the transform, so index 1 is the recording component. Its callback runs inside
    // SetParent, after the arguments were accepted but before anything is linked.
    static_cast<RecordingComponent&>(t->GetComponentAtIndex(1)).onBeforeParentChange = [](RecordingComponent&) {
        DestroyObjectChecked(FindObjectByInstanceID(gDoomedFather));
    };
    SceneEvents().clear();
    // SetParent has to notice that the father it was given disappeared while the message was out.
    // It answers false, T stays under A, and the later rounds of messages are not sent.
    EXPECT_FALSE(TransformOf(*t).SetParent(&TransformOf(*p), true));
    EXPECT_EQ(FindObjectByInstanceID(gDoomedFather), nullptr);
    EXPECT_EQ(SceneEvents(), (Events{"before-parent T"}));
    EXPECT_EQ(TransformOf(*t).GetParent(), &TransformOf(*a));
    EXPECT_STREQ(CheckTransformTreeInvariants(*TransformOf(*a).GetTree()), "");

    // A receiver of the change destroys the moved game object itself: its destruction
    // tells the new father, which then hears of the move too; nothing else is sent.
    GameObject* q = Make("Q", {"MeshFilter"});
    auto& recorder = static_cast<RecordingComponent&>(t->GetComponentAtIndex(1));
    recorder.onTransformChanged = [](RecordingComponent& self) { DestroyObjectChecked(self.GetGameObjectPtr()); };
    // Taken before the move, since t and its component no longer exist afterwards and cannot be
    // asked for their ID.
    const InstanceID moved = t->GetInstanceID();
    SceneEvents().clear();
    // The move itself was done when T was destroyed, so the answer is true even though the moved
    // object is gone. A has no recording component, so the log cannot show what the old father
    // would hear.
    EXPECT_TRUE(TransformOf(*t).SetParent(&TransformOf(*q), true));
    EXPECT_EQ(FindObjectByInstanceID(moved), nullptr);
    EXPECT_EQ(SceneEvents(), (Events{"before-parent T", "changed 0x4B T", "deactivate2 T", "children-changed Q", "cleanup component T",
                                     "children-changed Q"}));
    EXPECT_STREQ(CheckTransformTreeInvariants(*TransformOf(*q).GetTree()), "");
}

namespace
{
InstanceID gDoomedChild = 0;
}

// The subtree's receivers are collected before the first hears the message: one
// that destroys a later receiver must leave that receiver unsent, not sent to freed memory.
TEST_F(SceneFixture, AReceiverThatDestroysALaterReceiverLeavesItUnsent)
{
    GameObject* a = Make("A");
    GameObject* b = Make("B");
    GameObject* t = Make("T", {"MeshFilter"});
    GameObject* d = Make("D", {"MeshFilter"});
    GameObject* e = Make("E", {"MeshFilter"});
    Parent(*t, *a);
    Parent(*d, *t);
    // D is linked before E, so D is a receiver still waiting when T's callback runs, and E stands
    // behind it to show that the round goes on past the gap.
    Parent(*e, *t);
    gDoomedChild = d->GetInstanceID();
    static_cast<RecordingComponent&>(t->GetComponentAtIndex(1)).onBeforeParentChange = [](RecordingComponent&) {
        DestroyObjectChecked(FindObjectByInstanceID(gDoomedChild));
    };
    SceneEvents().clear();
    EXPECT_TRUE(TransformOf(*t).SetParent(&TransformOf(*b), true));
    EXPECT_EQ(FindObjectByInstanceID(gDoomedChild), nullptr);
    const Events& events = SceneEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], "before-parent T");
    EXPECT_NE(std::find(events.begin(), events.end(), "before-parent E"), events.end());
    // Destroying D logs events of its own, so the test looks for single entries instead of
    // comparing the whole log. D may not appear in the round under way nor in the later one.
    for (const char* unsent : {"before-parent D", "parent-changed D"})
        EXPECT_EQ(std::find(events.begin(), events.end(), unsent), events.end()) << unsent;
    EXPECT_EQ(TransformOf(*e).GetParent(), &TransformOf(*t));
    EXPECT_EQ(TransformOf(*t).GetParent(), &TransformOf(*b));
    EXPECT_STREQ(CheckTransformTreeInvariants(*TransformOf(*b).GetTree()), "");
}

// Y moves from place 1 to place 0. The moved object, its subtree and the father are told, but X,
// which is pushed from 0 to 1, hears nothing.
TEST_F(SceneFixture, SiblingOrderChangeNotifiesSubtreeAndFather)
{
    GameObject* f = Make("F", {"MeshFilter"});
    GameObject* x = Make("X", {"MeshFilter"});
    GameObject* y = Make("Y", {"MeshFilter"});
    GameObject* y1 = Make("Y1", {"MeshFilter"});
    Parent(*x, *f);
    Parent(*y, *f);
    Parent(*y1, *y);
    SceneEvents().clear();
    TransformOf(*y).SetSiblingIndex(0);
    EXPECT_EQ(SceneEvents(), (Events{"changed 0x100 Y", "changed 0x111 Y1", "children-changed F"}));
    SceneEvents().clear();
    // Y is already at place 0, so a second request must be silent.
    TransformOf(*y).SetSiblingIndex(0);
    EXPECT_TRUE(SceneEvents().empty());
    EXPECT_EQ(TransformOf(*x).GetSiblingIndex(), 1);
}

// Starts from the order XYZ. Z has a child, so moving Z must carry a whole subtree along and not
// just one entry.
TEST_F(SceneFixture, NegativeAndTooLargeSiblingIndicesMeanTheLastPlace)
{
    GameObject* f = Make("F");
    GameObject* x = Make("X");
    GameObject* y = Make("Y");
    GameObject* z = Make("Z");
    GameObject* z1 = Make("Z1");
    for (GameObject* c : {x, y, z})
        Parent(*c, *f);
    Parent(*z1, *z);
    // Joins the names of F's children in sibling order, so one string comparison covers all
    // places.
    auto order = [&] {
        std::string names;
        for (int i = 0; i < int(TransformOf(*f).GetChildCount()); ++i)
            names += TransformOf(*f).GetChild(int(i))->GetGameObject().GetName();
        return names;
    };
    // X goes to the end: XYZ becomes YZX. The 1000 below then sends Z behind X, giving YXZ.
    TransformOf(*x).SetSiblingIndex(-1);
    EXPECT_EQ(order(), "YZX");
    TransformOf(*z).SetSiblingIndex(1000);
    EXPECT_EQ(order(), "YXZ");
    // The smallest 32-bit value, the extreme case of a negative index. Z is already last, so the
    // order stays YXZ.
    TransformOf(*z).SetSiblingIndex(int32_t(0x80000000u));
    EXPECT_EQ(order(), "YXZ");
    EXPECT_EQ(TransformOf(*z1).GetParent(), &TransformOf(*z));
    EXPECT_STREQ(CheckTransformTreeInvariants(*TransformOf(*f).GetTree()), "");
}

TEST_F(SceneFixture, HierarchyCannotChangeWhileTheFatherIsBeingActivated)
{
    GameObject* father = Make("F");
    GameObject* child = Make("C", {"MeshFilter"});
    GameObject* other = Make("O");
    Parent(*child, *father);
    // Static because the callback captures nothing and can reach only variables of static storage.
    static GameObject* sOther;
    static bool sResult;
    sOther = other;
    // Starts as true so that the false expected below proves both that the callback ran and that
    // the move was refused.
    sResult = true;
    // Deactivation calls run inside the pass, while the father is flagged.
    static_cast<RecordingComponent&>(child->GetComponentAtIndex(1)).onDeactivate = [](RecordingComponent& self) {
        sResult = self.GetGameObject().GetTransform()->SetParent(sOther->GetTransform(), true);
    };
    LogCapture log;
    father->SetActive(false);
    EXPECT_FALSE(sResult);
    EXPECT_TRUE(log.ExpectMessages({"Cannot change GameObject hierarchy while activating or deactivating the parent."}));
    EXPECT_EQ(TransformOf(*child).GetParent(), &TransformOf(*father));
}

// Moves an object under a rotated and unevenly scaled father and back, and checks that the
// position in the world does not change. The father is given its pose first, while the child is
// still a root.
TEST_F(SceneFixture, WorldPoseIsKeptAcrossReparenting)
{
    GameObject* f = Make("F");
    GameObject* c = Make("C");
    TransformOf(*f).SetLocalEulerAngles(Vector3f(0, 0, 90), kOrderZXY);
    TransformOf(*f).SetLocalScale(Vector3f(2, 1, 1));
    TransformOf(*c).SetPosition(Vector3f(3, 4, 5));
    TransformOf(*c).SetParent(&TransformOf(*f), true);
    Vector3f p = TransformOf(*c).GetPosition();
    EXPECT_NEAR(p.x, 3, 1e-4f);
    EXPECT_NEAR(p.y, 4, 1e-4f);
    EXPECT_NEAR(p.z, 5, 1e-4f);
    // The child keeps its world rotation, so under a father turned by 90 degrees about z its y
    // axis lies along the father's x axis. That axis is scaled by 2, so the local y must be 0.5 to
    // keep a world scale of 1, while x meets a scale of 1.
    Vector3f s = TransformOf(*c).GetLocalScale();
    EXPECT_NEAR(s.x, 1, 1e-4f);
    EXPECT_NEAR(s.y, 0.5f, 1e-4f);
    // Back to the root: the world values become the local ones.
    TransformOf(*c).SetParent(nullptr, true);
    // As a root again it sits in the first slot of its own tree.
    EXPECT_EQ(TransformOf(*c).GetSlot(), 0u);
    EXPECT_NEAR(TransformOf(*c).GetLocalPosition().y, 4, 1e-4f);
}

// Runs AddComponent over allowed and refused classes. The counts include the transform, and for a
// refusal they are the counts from before the call: a text mesh refused because of a mesh filter
// leaves 2 components, not 3, so the required mesh renderer was not left behind.
TEST_F(SceneFixture, ComponentRulesRequireConflictAndRepeat)
{
    struct Case
    {
        std::initializer_list<const char*> existing;
        int32_t add;
        const char* error;   // null: success
        int expectedCount;
    };
    const Case cases[] = {
        {{}, ClassID(TextMesh), nullptr, 3},   // MeshRenderer first, then the text mesh
        {{"MeshFilter"}, ClassID(TextMesh), "Can't add component 'TextMesh' to G because it conflicts with the existing 'MeshFilter' derived component!", 2},
        {{"AudioSource"}, ClassID(AudioSource), nullptr, 3},
        {{"Camera"}, ClassID(Camera), "Can't add component 'Camera' to G because such a component is already added to the game object!", 2},
        {{}, ClassID(ConfigurableJoint), nullptr, 3},   // Rigidbody first
        {{}, ClassID(Renderer), "Cannot add component of type 'Renderer' because it is abstract. Add component of type that is derived from 'Renderer' instead.", 1},
        {{}, ClassID(TextAsset), "Can't add component because 'TextAsset' is not derived from Component.", 1},
    };
    for (const Case& c : cases)
    {
        GameObject* go = Make("G", c.existing);
        core::string error;
        Orvan::Component* added = AddComponent(*go, c.add, nullptr, &error);
        if (c.error)
        {
            EXPECT_EQ(added, nullptr);
            EXPECT_EQ(std::string(error.c_str()), c.error);
        }
        else
        {
            // An assert and not an expectation, because the next check reads through the pointer.
            ASSERT_NE(added, nullptr) << error.c_str();
            EXPECT_EQ(added->GetClassID(), c.add);
        }
        EXPECT_EQ(go->GetComponentCount(), c.expectedCount) << ClassIDToName(c.add);
    }
    // The table checks just how many components there are. This checks the order: the required
    // renderer is added before the text mesh that needs it.
    GameObject* go = Make("G");
    AddComponent(*go, ClassID(TextMesh));
    EXPECT_EQ(go->GetComponentClassIDAtIndex(1), ClassID(MeshRenderer));
    EXPECT_EQ(go->GetComponentClassIDAtIndex(2), ClassID(TextMesh));
}

// The canvas requires a rect transform, so adding it swaps the plain transform in the middle of a
// hierarchy. The new one must take over slot 0 of the component list, the father, the child and
// the local position, and both neighbours must point to it.
TEST_F(SceneFixture, CanvasBringsARectTransformThatTakesTheTransformsPlace)
{
    GameObject* father = Make("F");
    GameObject* go = Make("G");
    GameObject* child = Make("C");
    Parent(*go, *father);
    Parent(*child, *go);
    TransformOf(*go).SetLocalPosition(Vector3f(3, 4, 5));
    ASSERT_NE(AddComponent(*go, ClassID(Canvas)), nullptr);
    ASSERT_EQ(go->GetComponentClassIDAtIndex(0), ClassID(RectTransform));
    // The rect transform is counted as a transform, so 1 means that the old one is gone; had it
    // been left in the list, the count would be 2.
    EXPECT_EQ(go->CountComponentsOfClass(ClassID(Transform)), 1);
    // Asked for again after the add, since the transform from before was replaced. The class check
    // above makes this cast valid.
    RectTransform& rt = static_cast<RectTransform&>(*go->GetTransform());
    EXPECT_EQ(rt.GetParent(), &TransformOf(*father));
    ASSERT_EQ(rt.GetChildCount(), 1u);
    EXPECT_EQ(rt.GetChild(0), &TransformOf(*child));
    EXPECT_EQ(TransformOf(*child).GetParent(), &rt);
    EXPECT_NEAR(rt.GetLocalPosition().z, 5, 1e-6f);
    EXPECT_STREQ(CheckTransformTreeInvariants(*TransformOf(*father).GetTree()), "");
}

TEST_F(SceneFixture, RemovalIsRefusedForTransformsAndRequiredComponents)
{
    GameObject* go = Make("Body", {"Rigidbody", "ConfigurableJoint"});
    Orvan::Component* rigidbody = go->FindComponentExactClass(ClassID(Rigidbody));
    {
        LogCapture log;
        DestroyObjectChecked(rigidbody);
        EXPECT_TRUE(log.ExpectMessages({"Can't remove Rigidbody because ConfigurableJoint depends on it"}));
    }
    EXPECT_EQ(go->GetComponentCount(), 3);
    {
        LogCapture log;
        DestroyObjectChecked(go->GetTransform());
        EXPECT_TRUE(log.ExpectMessages({"Can't destroy Transform component of 'Body'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed."}));
    }
    // The joint has to go first. Once nothing depends on the body, the same call that was refused
    // above succeeds.
    DestroyObjectChecked(go->FindComponentExactClass(ClassID(ConfigurableJoint)));
    DestroyObjectChecked(rigidbody);
    EXPECT_EQ(go->GetComponentCount(), 1);

    // With two of a kind either may go, though the joint requires the class; the
    // last one left is protected again.
    for (int goes : {0, 1})
    {
        GameObject* two = Make("Two", {"Rigidbody", "ConfigurableJoint"});
        core::string error;
        // The unchecked add is needed to get a second body, because the rules do not let a
        // Rigidbody repeat on one game object.
        Orvan::Component* second = AddComponentUnchecked(*two, ClassID(Rigidbody), nullptr, &error);
        ASSERT_NE(second, nullptr) << error.c_str();
        Orvan::Component* pair[2] = {two->FindComponentExactClass(ClassID(Rigidbody)), second};
        ASSERT_NE(pair[0], pair[1]);
        // Asks for both without removing either: while two exist, the joint would keep one
        // whichever goes. A permitted removal must also leave the error text empty.
        for (Orvan::Component* c : pair)
        {
            EXPECT_TRUE(CanRemoveComponent(*c, &error)) << goes;
            EXPECT_TRUE(error.empty()) << error.c_str();
        }
        DestroyObjectChecked(pair[goes]);
        EXPECT_EQ(two->CountComponentsOfClass(ClassID(Rigidbody)), 1) << goes;
        // The index picks the survivor: with goes at 0 the first body was destroyed and pair[1] is
        // left.
        EXPECT_FALSE(CanRemoveComponent(*pair[1 - goes], &error)) << goes;
        EXPECT_EQ(std::string(error.c_str()), "Can't remove Rigidbody because ConfigurableJoint depends on it");
    }
}

// Fixes the destruction order as children before their father and siblings in order: A1, A, B,
// then R, with the components of one object in list order.
TEST_F(SceneFixture, DestroyingAHierarchyCleansUpChildrenFirst)
{
    GameObject* root = Make("R", {"MeshFilter", "MeshRenderer"});
    GameObject* a = Make("A", {"MeshFilter", "MeshRenderer"});
    GameObject* b = Make("B", {"MeshFilter", "MeshRenderer"});
    GameObject* a1 = Make("A1", {"MeshFilter", "MeshRenderer"});
    Parent(*a, *root);
    Parent(*b, *root);
    Parent(*a1, *a);
    static std::vector<size_t> batches;
    batches.clear();
    SetDeletionBatchObserver([](size_t n) { batches.push_back(n); });
    SceneEvents().clear();
    // The IDs are collected beforehand because the pointers are invalid once the root is
    // destroyed.
    InstanceID ids[] = {root->GetInstanceID(), a->GetInstanceID(), b->GetInstanceID(), a1->GetInstanceID()};
    DestroyObjectChecked(root);
    // The observer is global, so it is taken off before the checks and does not see deletions made
    // by later tests.
    SetDeletionBatchObserver(nullptr);
    EXPECT_EQ(batches, (std::vector<size_t>{16}));   // 4 game objects, 3 components each
    EXPECT_EQ(Filter("cleanup"), (Events{"cleanup component A1", "cleanup renderer A1", "cleanup component A", "cleanup renderer A",
                                         "cleanup component B", "cleanup renderer B", "cleanup component R", "cleanup renderer R"}));
    for (InstanceID id : ids)
        EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
}

TEST_F(SceneFixture, LargeHierarchiesAreDeletedInBatchesOf256)
{
    GameObject* root = Make("Root");
    // The leaves are destroyed with the root. Together they make 150 objects of two parts, so 300
    // entries: one full batch of 256 and a rest of 44.
    for (int i = 0; i < 149; ++i)
        Parent(*MakeGameObject("Leaf"), *root);
    static std::vector<size_t> batches;
    batches.clear();
    SetDeletionBatchObserver([](size_t n) { batches.push_back(n); });
    DestroyObjectChecked(root);
    SetDeletionBatchObserver(nullptr);
    EXPECT_EQ(batches, (std::vector<size_t>{256, 44}));   // 150 game objects with a transform each
}

TEST_F(SceneFixture, DestroyingAHierarchyWhileOneOfItsObjectsIsActivatingChangesNothing)
{
    // The root is not being deactivated itself, only the object below it is. The refusal therefore
    // has to come from looking through the hierarchy and not just at the object to destroy.
    GameObject* root = Make("R");
    GameObject* mid = Make("M");
    GameObject* leaf = Make("L", {"MeshFilter"});
    Parent(*mid, *root);
    Parent(*leaf, *mid);
    static GameObject* sRoot;
    sRoot = root;
    // The leaf's deactivation, inside the pass on the middle object, destroys the root.
    static_cast<RecordingComponent&>(leaf->GetComponentAtIndex(1)).onDeactivate = [](RecordingComponent&) { DestroyObjectChecked(sRoot); };
    LogCapture log;
    mid->SetActive(false);
    EXPECT_TRUE(log.ExpectMessages({"Cannot destroy GameObject while it is being activated or deactivated."}));
    // Nothing was destroyed or changed: the pass finished on live objects.
    EXPECT_EQ(FindObjectByInstanceID(root->GetInstanceID()), root);
    EXPECT_EQ(TransformOf(*mid).GetParent(), &TransformOf(*root));
    EXPECT_FALSE(root->IsDestroying());
    EXPECT_FALSE(mid->IsActiveInHierarchy());
    // The mark for a running pass must be taken off again, or the destroy below would be refused
    // as well.
    EXPECT_FALSE(mid->IsActivating());
    const InstanceID leafID = leaf->GetInstanceID();
    // With the pass over, the same call goes through and takes the leaf with it.
    DestroyObjectChecked(root);
    EXPECT_EQ(FindObjectByInstanceID(leafID), nullptr);
}

// Whatever else a destruction does, a father's list of children losing one moves the
// hierarchy serial (callers keep children lists by it): the last child too, an inactive
// one without components or a script object of its own.
TEST_F(SceneFixture, DestroyingAnyChildMovesTheHierarchySerial)
{
    GameObject* father = Make("Father");
    for (int which = 0; which < 2; ++which)
    {
        SCOPED_TRACE(which == 0 ? "the last child" : "a first child");
        GameObject* first = Make("First");
        GameObject* last = Make("Last");
        Parent(*first, *father);
        Parent(*last, *father);
        first->SetActive(false);
        last->SetActive(false);
        // Read after both deactivations, so that a difference can come only from the destruction.
        const uint64_t before = GetHierarchyStateSerial();
        DestroyObjectChecked(which == 0 ? last : first);
        // Asks for a different value and not for a certain step, since a destruction may move the
        // serial more than once.
        EXPECT_NE(GetHierarchyStateSerial(), before);
        EXPECT_EQ(TransformOf(*father).GetChildCount(), 1);
        // Empties the father again, so the second round starts with the same two children.
        DestroyObjectChecked(which == 0 ? first : last);
    }
}
