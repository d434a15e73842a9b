// Helpers over scene objects: child and parent searches, get-or-add, layers,
// persistent service objects, clone lists, singletons, nested iterators and the
// generic menu and UI look-ups.
#include <gtest/gtest.h>

#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Generic/SmallHelpers.h"
#include "Game/Generic/UiGenerics.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/TestTypes.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace Game::test
{
namespace
{
using namespace OrvanEngine;

// Children are appended in the order of the calls, and the tests of search order and of repeated
// names below depend on that order.
GameObjectRef Child(const GameObjectRef& parent, const char* name)
{
    GameObjectRef go = New<OrvanEngine::GameObject>(name);
    go->get_transform()->SetParent(parent->get_transform(), false);
    return go;
}
std::string NameOf(const Ref<OrvanEngine::Object>& o) { return o ? ToUTF8(o->get_name()) : "<none>"; }

class SceneHelpers : public GameWorld
{
};

TEST_F(SceneHelpers, FindChildSearchesEachSubtreeBeforeTheNextChild)
{
    GameObjectRef root = New<OrvanEngine::GameObject>("Root");
    GameObjectRef first = Child(root, "First");
    GameObjectRef deep = Child(first, "Target");
    GameObjectRef second = Child(root, "Target");
    // Root holds First and then its own Target, and First holds another Target. The deep search
    // finishes First's subtree before it looks at Root's second child, so the grandchild wins. The
    // shallow search sees direct children only and answers the second one.
    EXPECT_EQ(GameObjectUtil::FindChild(root, "Target", true).Get(), deep.Get());
    EXPECT_EQ(GameObjectUtil::FindChild(root, "Target", false).Get(), second.Get());

    GameObjectRef hidden = Child(root, "Hidden");
    hidden->SetActive(false);
    GameObjectRef hiddenGrand = Child(first, "Grand");
    hiddenGrand->SetActive(false);
    EXPECT_EQ(GameObjectUtil::FindChild(root, "Hidden", true).Get(), hidden.Get()) << "an inactive direct child";
    // The capture starts only here, so the count of 2 below stands for the two failed searches,
    // one message each.
    ScriptLogCapture log;
    EXPECT_FALSE(GameObjectUtil::FindChild(root, "Grand", true)) << "not an inactive grandchild";
    EXPECT_FALSE(GameObjectUtil::FindChild(New<OrvanEngine::GameObject>("Leaf"), "x", false));
    EXPECT_EQ(log.Count(), 2u);
}

TEST_F(SceneHelpers, ComponentsUpTheChainAndGetOrAdd)
{
    GameObjectRef top = New<OrvanEngine::GameObject>("Top");
    top->AddComponent<Listener>();
    GameObjectRef mid = Child(top, "Mid");
    GameObjectRef leaf = Child(mid, "Leaf");
    // The search starts at Leaf's parent: Mid has no Listener, so it goes on up to Top.
    EXPECT_EQ(GameObjectUtil::FindComponentInParents<Listener>(leaf).Get(), top->GetComponent<Listener>().Get());
    EXPECT_FALSE(GameObjectUtil::FindComponentInParents<Listener>(top)) << "the object itself is not looked at";
    EXPECT_TRUE(GameObjectUtil::FindComponentInParents(mid, TypeOf<Listener>()));

    Ref<Listener> added = GameObjectUtil::GetOrAddComponent<Listener>(leaf);
    EXPECT_EQ(GameObjectUtil::GetOrAddComponent<Listener>(leaf).Get(), added.Get());
    // A destroyed component must count as missing: the next call has to add a new one and not hand
    // back the dead reference.
    OrvanEngine::Object::DestroyImmediate(added);
    Ref<Listener> again = GameObjectUtil::GetOrAddComponent<Listener>(leaf);
    EXPECT_TRUE(again);
    EXPECT_NE(again.Get(), added.Get());
    // Leaf holds a Listener too by now, yet the answer must be the one on Top itself.
    EXPECT_EQ(GameObjectUtil::FirstComponent<Listener>(top, true).Get(), top->GetComponent<Listener>().Get());

    GameObjectUtil::SetLayerRecursively(top, 5);
    EXPECT_EQ(leaf->get_layer(), 5);
    GameObjectUtil::SetActiveIfChanged(top, false);
    EXPECT_FALSE(top->get_activeSelf());
    // Mid's own flag stayed true when Top was switched off, so there is nothing to change here,
    // and Mid stays inactive in the hierarchy as long as Top is.
    GameObjectUtil::SetActiveIfChanged(mid, true);
    EXPECT_TRUE(mid->get_activeSelf());
    EXPECT_FALSE(mid->get_activeInHierarchy()) << "its own flag was already set";

    GameObjectUtil::DestroyComponentAndObject(again);
    // The object may be destroyed by a delayed call, so these have to run before Leaf is checked.
    scripttest::RunDelayedCalls();
    EXPECT_FALSE(leaf);
    GameObjectUtil::DestroyComponentAndObject(again); // already destroyed: nothing
    // A null reference has to be accepted as quietly as a destroyed one.
    GameObjectUtil::DestroyComponentAndObject(Ref<Listener>());
}

TEST_F(SceneHelpers, DescendantsByNameKeepTheFirstOfARepeatedName)
{
    GameObjectRef root = New<OrvanEngine::GameObject>("Root");
    GameObjectRef a = Child(root, "_a");
    Child(a, "_b");
    GameObjectRef later = Child(root, "_b");
    Child(root, "plain");
    ScriptLogCapture log;
    // Without a filter argument "plain" is left out, so the map holds "_a" and "_b" in the order
    // they were met. The second "_b" is dropped with one message.
    const NamedObjects map = GameObjectUtil::MapDescendantsByName(root);
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.EntryAt(1).first, "_b");
    EXPECT_NE(map.Get("_b").Get(), later.Get()) << "depth first: the grandchild was met first";
    EXPECT_EQ(log.Count(), 1u);
    // It starts without a value, so the call itself has to create the map. The three entries are
    // "_a", "_b" and "plain": Root is not counted and the repeated "_b" is dropped again.
    std::optional<NamedObjects> all;
    GameObjectUtil::CollectNamedDescendants(root, "", all);
    EXPECT_EQ(all->Count(), 3) << "an empty filter matches every name";
}

TEST_F(SceneHelpers, PersistentChildrenAreNamedAfterTheirTypeUnderTheParent)
{
    GameObjectRef host = New<OrvanEngine::GameObject>("Host");
    Ref<Listener> a = GameObjectUtil::CreatePersistentChild<Listener>(host->get_transform());
    Ref<Listener> b = UiUtil::CreatePersistentChild<Listener>(host->get_transform());
    // The name is the script type's full name with dots, not the C++ name of the class.
    EXPECT_EQ(NameOf(a->get_gameObject()), "Game.Test.Listener");
    EXPECT_EQ(NameOf(b->get_gameObject()), "Game.Test.Listener") << "twice: two objects of one name";
    EXPECT_NE(a->get_gameObject().Get(), b->get_gameObject().Get());
    EXPECT_EQ(a->get_transform()->get_parent().Get(), host->get_transform().Get());
    Ref<Listener> root = GameObjectUtil::CreatePersistentObject<Listener>();
    EXPECT_FALSE(root->get_transform()->get_parent());

    GameObjectRef far = New<OrvanEngine::GameObject>("Far");
    // The parent stands away from the origin so that a local position of zero means something: a
    // child left at the world's origin would have (-5, -6, -7) instead.
    far->get_transform()->set_position(Vector3(5, 6, 7));
    Ref<Listener> c = UiUtil::CreateChild<Listener>(far->get_transform());
    EXPECT_EQ(c->get_transform()->get_localPosition(), Vector3::get_zero());
    EXPECT_EQ(NameOf(c->get_gameObject()), "Game.Test.Listener");
}

TEST_F(SceneHelpers, CloneListsGrowUnderTheTemplateParentAndShrinkFromTheEnd)
{
    GameObjectRef panel = New<OrvanEngine::GameObject>("Panel");
    GameObjectRef cell = Child(panel, "Cell");
    cell->AddComponent<Listener>();
    ComponentCloneList<Listener> list;
    list.Template = cell;
    list.SetCount(5, true);
    ASSERT_EQ(list.Count(), 5);
    for (const Ref<Listener>& l : list.Items())
        EXPECT_EQ(l->get_transform()->get_parent().Get(), panel->get_transform().Get());
    // The objects are noted before the list shrinks, because afterwards the list no longer gives
    // access to the removed ones.
    std::vector<GameObjectRef> objects;
    for (const Ref<Listener>& l : list.Items())
        objects.push_back(l->get_gameObject());
    // From 5 to 2, the items at 2, 3 and 4 go and those at 0 and 1 stay. Their destruction is
    // checked after the delayed calls have run.
    list.SetCount(2, true);
    scripttest::RunDelayedCalls();
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(objects[1]);
    EXPECT_FALSE(objects[2]);
    EXPECT_FALSE(objects[4]);
    list.SetCount(2, false);
    EXPECT_TRUE(objects[0]->get_activeSelf()) << "kept items are left as they are";
    // Emptying the list leaves the template alive but inactive, so it can still be read below.
    list.Show(0, true);
    scripttest::RunDelayedCalls();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(cell->get_activeSelf());
    EXPECT_THROW(list.GetAt(0), ArgumentOutOfRangeException);
    // Without a template there is nothing to clone, and asking for an item throws.
    ComponentCloneList<Listener> missing;
    EXPECT_THROW(missing.SetCount(1, true), NullReferenceException);
}

TEST_F(SceneHelpers, SingletonsFindTheirInstanceAgainOnceItIsDestroyed)
{
    // With no Solo in the scene the look-up answers none and does not create one.
    EXPECT_FALSE(Solo::Instance());
    GameObjectRef one = New<OrvanEngine::GameObject>("One");
    Ref<Solo> first = one->AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance().Get(), first.Get());
    OrvanEngine::Object::DestroyImmediate(one);
    EXPECT_FALSE(Solo::Instance());
    GameObjectRef two = New<OrvanEngine::GameObject>("Two");
    Ref<Solo> second = two->AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance().Get(), second.Get());
}

// An iterator over given elements.
struct Items : ScriptObject, IEnumerator
{
    std::vector<Ref<ScriptObject>> elements;
    // The position starts before the first element, so MoveNext has to be called before
    // get_Current gives anything.
    int at = -1;
    bool MoveNext() override { return ++at < static_cast<int>(elements.size()); }
    // Null is the answer before the start and past the end, as well as for an element that is
    // itself null. Only MoveNext tells the end from a null element.
    Ref<ScriptObject> get_Current() override { return at >= 0 && at < static_cast<int>(elements.size()) ? elements[at] : nullptr; }
};
struct Value : ScriptObject
{
    explicit Value(int v) : v(v) {}
    int v;
};
// An iterator is used up by walking it, so each walker gets a new one.
Ref<Items> Iter(std::vector<Ref<ScriptObject>> e)
{
    Ref<Items> i(new Items);
    i->elements = std::move(e);
    return i;
}

TEST(NestedIterators, WalkDepthFirstAndEndAtANullOrTheEnd)
{
    Ref<Value> v1(new Value(1)), v2(new Value(2)), v3(new Value(3)), v4(new Value(4));
    // The walker steps into an element that is itself an iterator. After 3 the inner one is
    // exhausted, which ends the whole walk, so v4 is never handed out.
    NestedIteratorWalker<Value> walker(Iter({v1, Iter({v2, v3}), v4}));
    EXPECT_EQ(walker.Next()->v, 1);
    EXPECT_EQ(walker.Next()->v, 2);
    EXPECT_EQ(walker.Next()->v, 3);
    EXPECT_FALSE(walker.get_Done());
    EXPECT_FALSE(walker.Next()) << "the inner iterator ran out: the walk ends";
    EXPECT_TRUE(walker.get_Done());

    // Here the inner iterator meets a null element instead of its end. It is dropped with v2
    // unread, and the walk goes on in the outer one with v3.
    NestedIteratorWalker<Value> handsBack(Iter({Iter({v1, nullptr, v2}), v3}));
    EXPECT_EQ(handsBack.Next()->v, 1);
    EXPECT_EQ(handsBack.Next()->v, 3) << "a null ends its iterator and advances the one below";

    // This type is neither an iterator nor a Value: the walker must throw on it, not skip it.
    struct Other : ScriptObject
    {
    };
    NestedIteratorWalker<Value> wrong(Iter({Ref<Other>(new Other)}));
    EXPECT_THROW(wrong.Next(), InvalidCastException);
}

struct Prefabs : IPrefabInstantiator, IMenuDirectory, IMenuManager
{
    std::vector<GameObjectRef> prefabs;
    GameObjectRef InstantiatePrefab(std::string_view path) override
    {
        GameObjectRef go = New<OrvanEngine::GameObject>(std::string(path) + "(Clone)");
        go->AddComponent<Menu>();
        return go;
    }
    // An id out of range gives null, which the look-ups by id below turn into none or an
    // exception.
    GameObjectRef GetPrefab(int32_t id) override { return id >= 0 && id < static_cast<int32_t>(prefabs.size()) ? prefabs[id] : nullptr; }
    Ref<OrvanEngine::Component> GetMenu(int32_t id) override { return id == 0 && !prefabs.empty() ? Ref<OrvanEngine::Component>(prefabs[0]->GetComponent<Menu>()) : nullptr; }
};

TEST_F(SceneHelpers, MenusCellsAndLookUpsByTypeAndId)
{
    auto menus = std::make_shared<Prefabs>();
    GameObjectRef manager = New<OrvanEngine::GameObject>("MenuManager");
    Ref<Menu> menu = MenuCreation::CreateMenu<Menu>(*menus, manager->get_transform(), "Shop");
    EXPECT_FALSE(menu->canvasEnabled);
    EXPECT_EQ(menu->get_transform()->get_parent().Get(), manager->get_transform().Get());
    // The suffixes and the configured numbers both follow the order given, Blue (2) before Red
    // (0), and are not sorted.
    const std::vector<Color> values{Color::Blue, Color::Red};
    Ref<Menu> forValues = MenuCreation::CreateMenuFor<Menu>(*menus, manager->get_transform(), "List", &values, nullptr);
    EXPECT_EQ(NameOf(forValues->get_gameObject()), "List(Clone)_Blue_Red");
    EXPECT_EQ(forValues->configured, (std::vector<int32_t>{2, 0}));

    GameObjectRef prefab = New<OrvanEngine::GameObject>("Prefab");
    prefab->AddComponent<Menu>();
    menus->prefabs.push_back(prefab);
    // Both registries are global, so they are set back to null at the end of the case. Otherwise
    // later cases would find this one's menus.
    MenuServices::Directory() = menus;
    MenuServices::Manager() = menus;
    EXPECT_TRUE(UiUtil::GetPrefabComponent<Menu>(0));
    EXPECT_FALSE(UiUtil::GetPrefabComponent<Menu>(7)) << "no prefab: none";
    EXPECT_TRUE(UiUtil::GetMenu<Menu>(0));
    EXPECT_FALSE(UiUtil::GetMenu<OtherMenu>(0)) << "a menu of another type: none, no error";
    // The extra parentheses keep the macro from splitting its argument at the comma between the
    // template arguments.
    EXPECT_TRUE((MenuPrefabRef<Menu, Menu>(0, nullptr).Get())) << "a missing directory: the registry's";
    EXPECT_FALSE((MenuPrefabRef<OtherMenu, Menu>(0, menus).Get()));
    // An id without a prefab throws here, while GetPrefabComponent above answers none for one.
    EXPECT_THROW((MenuPrefabRef<Menu, Menu>(3, menus).Get()), NullReferenceException);

    GameObjectRef container = New<OrvanEngine::GameObject>("Cells");
    Ref<Menu> cell = UiUtil::AddCell<Menu>(prefab, "Cell 1", container);
    EXPECT_EQ(NameOf(cell->get_gameObject()), "Cell 1");
    EXPECT_EQ(cell->get_transform()->get_parent().Get(), container->get_transform().Get());
    // The prefab carries a Menu and no OtherMenu, so the caller gets none and has to check for it.
    EXPECT_FALSE(UiUtil::AddCell<OtherMenu>(prefab, "Cell 2", container));
    EXPECT_EQ(UiUtil::As<Menu>(Ref<ScriptObject>(menu)).Get(), menu.Get());
    EXPECT_FALSE(UiUtil::As<OtherMenu>(Ref<ScriptObject>(menu)));
    MenuServices::Directory() = nullptr;
    MenuServices::Manager() = nullptr;
}
} // namespace
} // namespace Game::test

