// The containers, setters, mesh builder and tweens the drawing side stands on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ScriptApi/Mesh.h"
#include "UILibrary/Graphics/IndexedSet.h"
#include "UILibrary/Graphics/ObjectPool.h"
#include "UILibrary/Graphics/SetPropertyUtility.h"
#include "UILibrary/Graphics/Tests/GraphicsTestWorld.h"
#include "UILibrary/Graphics/Tweens.h"
#include "UILibrary/Graphics/VertexHelper.h"

namespace OrvanEngine::UI::test
{
namespace
{
// Joins the items by position, so one-letter items read as the order of the set.
std::string Order(const IndexedSet<std::string>& s)
{
    std::string out;
    for (int32_t i = 0; i < s.Count(); ++i)
        out += s[i];
    return out;
}

IndexedSet<std::string> Of(std::initializer_list<const char*> items)
{
    IndexedSet<std::string> s;
    for (const char* i : items)
        s.Add(i);
    return s;
}

// Empty on purpose: these tests look at identity and reference counts alone.
class Pooled final : public ScriptObject
{
};

using UICollections = GraphicsWorld;
} // namespace

TEST(UIIndexedSet, RemovalMovesTheLastElementIntoTheHole)
{
    IndexedSet<std::string> s = Of({"a", "b", "c"});
    EXPECT_TRUE(s.Remove("a"));
    // Removing position 0 of a, b, c puts c there and leaves b at 1. Order is not kept, but
    // nothing else has to move.
    EXPECT_EQ(Order(s), "cb");
    EXPECT_EQ(s.IndexOf("c"), 0);
    EXPECT_EQ(s.IndexOf("b"), 1);
    // The last one leaves without moving anything.
    s.Add("d");
    // The new item sits at position 2, the last one, so there is no hole to fill.
    s.RemoveAt(2);
    EXPECT_EQ(Order(s), "cb");
    // Removing what is absent and adding what is present both return false and leave the order
    // alone.
    EXPECT_FALSE(s.Remove("zz"));
    EXPECT_FALSE(s.AddUnique("c"));
    EXPECT_EQ(Order(s), "cb");
}

TEST(UIIndexedSet, RemoveAllSortIndexerAndRefusals)
{
    IndexedSet<std::string> s = Of({"a", "b", "c", "d"});
    // Positions 0 and 2: a goes (d moves to 0), then c.
    s.RemoveAll([](const std::string& x) { return x == "a" || x == "c"; });
    // Taking a out gives d, b, c. Position 0 is then d, which stays, and taking c from position 2
    // leaves d, b.
    EXPECT_EQ(Order(s), "db");
    // The item moved into a hole must be tested too, or one of the two would survive.
    s.RemoveAll([](const std::string&) { return true; });
    EXPECT_EQ(s.Count(), 0);

    IndexedSet<std::string> t = Of({"c", "a", "b"});
    // The comparison returns a negative, zero or positive number, not a less-than flag.
    t.Sort([](const std::string& x, const std::string& y) { return x.compare(y); });
    EXPECT_EQ(Order(t), "abc");
    // The positions used for lookup must follow the sort.
    EXPECT_EQ(t.IndexOf("c"), 2);
    EXPECT_EQ(t.IndexOf("q"), -1);
    t.Set(1, "x");
    // Replacing an item also takes the old one out of the lookup.
    EXPECT_FALSE(t.Contains("b"));
    EXPECT_EQ(t.IndexOf("x"), 1);

    EXPECT_THROW(t.Insert(0, "y"), NotSupportedException);
    EXPECT_THROW(t.GetEnumerator(), ScriptException);
    // Three items are held, so 3 is the first position out of range.
    EXPECT_THROW(t[3], IndexOutOfRangeException);
}

// A set emptied and filled again (as the update queues are every frame) answers as a new
// one would, and what it let go of is not held on its behalf.
TEST_F(UICollections, ASetFilledAgainAfterClearAnswersAsNewAndHoldsNothingItLetGo)
{
    struct Held
    {
        Ref<Pooled> object;
        bool operator==(const Held& other) const noexcept { return object.Get() == other.object.Get(); }
    };
    struct HeldHash
    {
        // Hashes the address that equality compares, so two entries for one object count as
        // duplicates.
        size_t operator()(const Held& h) const noexcept { return std::hash<const void*>()(h.object.Get()); }
    };
    const Ref<Pooled> a = New<Pooled>(), b = New<Pooled>(), c = New<Pooled>();
    // Taken before the set holds anything, so a later equal count means that the set holds no
    // reference.
    const int32_t alone = a->GetRefCount();
    IndexedSet<Held, HeldHash> set;
    // The second and third rounds run on whatever storage Clear left behind.
    for (int round = 0; round < 3; ++round)
    {
        set.Add(Held{a});
        set.Add(Held{b});
        EXPECT_TRUE(set.AddUnique(Held{c}));
        EXPECT_FALSE(set.AddUnique(Held{a}));
        EXPECT_EQ(set.Count(), 3);
        EXPECT_EQ(set.IndexOf(Held{c}), 2);
        EXPECT_TRUE(set.Remove(Held{a}));
        EXPECT_EQ(set.IndexOf(Held{c}), 0) << "the last moved into the hole";
        EXPECT_EQ(a->GetRefCount(), alone) << "a removed item is let go";
        // The order is now c, b, so position 1 is b's. Replacing it must release b and make it
        // unknown to the lookup.
        set.Set(1, Held{a});
        EXPECT_FALSE(set.Contains(Held{b}));
        EXPECT_EQ(b->GetRefCount(), alone);
        set.Clear();
        EXPECT_EQ(set.Count(), 0);
        EXPECT_FALSE(set.Contains(Held{a}));
        EXPECT_EQ(a->GetRefCount(), alone) << "round " << round;
        EXPECT_EQ(c->GetRefCount(), alone) << "round " << round;
    }
    // An object the set has not seen must start at position 0, while one from the earlier rounds
    // stays absent.
    Ref<Pooled> d = New<Pooled>();
    set.Add(Held{d});
    EXPECT_EQ(set.IndexOf(Held{d}), 0);
    EXPECT_EQ(set.IndexOf(Held{a}), -1);
}

TEST_F(UICollections, PoolsCountTheirElementsAndComplainOnceAboutADoubleRelease)
{
    UiObjectPool<Pooled> pool;
    const Ref<Pooled> first = pool.Get();
    EXPECT_EQ(pool.countAll(), 1);
    EXPECT_EQ(pool.countActive(), 1);
    EXPECT_EQ(pool.countInactive(), 0);
    ScriptLogCapture log;
    pool.Release(first);
    EXPECT_EQ(pool.countInactive(), 1);
    EXPECT_EQ(pool.countActive(), 0);
    pool.Release(first);
    EXPECT_EQ(MessagesWith(log, "already released to pool").size(), 1u);
    // The released object is handed out again, so the total stays at 1.
    EXPECT_EQ(pool.Get().Get(), first.Get());
    EXPECT_EQ(pool.countAll(), 1);

    const Ref<List<int32_t>> list = ListPool<int32_t>::Get();
    list->Add(3);
    ListPool<int32_t>::Release(list);
    // The list went back holding one item and must not bring it along to its next user.
    EXPECT_EQ(ListPool<int32_t>::Get()->Count(), 0);
}

TEST(UISetPropertyUtility, OnlyARealChangeStores)
{
    Color c(1, 0, 0, 1);
    EXPECT_FALSE(SetPropertyUtility::SetColor(c, Color(1, 0, 0, 1)));
    // The comparison has no tolerance: 0.999 against 1 is a change.
    EXPECT_TRUE(SetPropertyUtility::SetColor(c, Color(1, 0, 0, 0.999f)));
    EXPECT_EQ(c.a, 0.999f);
    // A NaN channel never equals, so it always stores.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Color n(nan, 0, 0, 1);
    EXPECT_TRUE(SetPropertyUtility::SetColor(n, Color(nan, 0, 0, 1)));
    // Two NaN floats count as equal as plain values.
    float f = nan;
    EXPECT_FALSE(SetPropertyUtility::SetStruct(f, nan));
    EXPECT_TRUE(SetPropertyUtility::SetStruct(f, 1.0f));
    // Enums take the same overload as numbers, without the NaN test.
    enum class E : int32_t { A, B };
    E e = E::A;
    EXPECT_FALSE(SetPropertyUtility::SetStruct(e, E::A));
    EXPECT_TRUE(SetPropertyUtility::SetStruct(e, E::B));
}

TEST_F(UICollections, ReferenceSettersCompareNullAndObjects)
{
    const Ref<Pooled> object = New<Pooled>();
    Ref<Pooled> held;
    EXPECT_FALSE(SetPropertyUtility::SetClass(held, Ref<Pooled>()));
    // A null held reference skips the object comparison, so a new object is stored.
    EXPECT_TRUE(SetPropertyUtility::SetClass(held, object));
    EXPECT_FALSE(SetPropertyUtility::SetClass(held, object));
    // Clearing counts as a change, because the held object differs from null.
    EXPECT_TRUE(SetPropertyUtility::SetClass(held, Ref<Pooled>()));
    EXPECT_TRUE(held.IsNullReference());
}

TEST_F(UICollections, TheVertexHelperFillsMeshesUpToTheLimit)
{
    VertexHelper vh;
    const Ref<Mesh> mesh = New<Mesh>();
    vh.FillMesh(mesh);
    EXPECT_EQ(mesh->get_vertexCount(), 0);

    vh.AddVert(Vector3(1, 2, 0), Color32(1, 2, 3, 4), Vector2(0.5f, 0.25f));
    UIVertex v;
    vh.PopulateUIVertex(v, 0);
    // The short overload takes position, colour and the first UV; the remaining channels get these
    // defaults.
    EXPECT_EQ(v.uv1, Vector2(0, 0));
    EXPECT_EQ(v.normal, Vector3(0, 0, -1));
    EXPECT_EQ(v.tangent, Vector4(1, 0, 0, -1));
    // One vertex is held, so index 1 is already out of range.
    EXPECT_THROW(vh.PopulateUIVertex(v, 1), IndexOutOfRangeException);

    // A quad after n vertices is indexed from n.
    const UIVertex quad[4] = {v, v, v, v};
    vh.AddUIVertexQuad(quad, 4);
    const Ref<List<UIVertex>> stream = New<List<UIVertex>>();
    vh.GetUIVertexStream(stream);
    // The stream has one vertex per index, not per stored vertex: the quad's two triangles give 6,
    // while the helper holds 5.
    EXPECT_EQ(stream->Count(), 6);
    EXPECT_EQ(vh.currentIndexCount(), 6);

    vh.Clear();
    // The largest count FillMesh accepts; one more vertex makes it throw.
    for (int32_t i = 0; i < 64999; ++i)
        vh.AddVert(Vector3(float(i), 0, 0), Color32(255, 255, 255, 255), Vector2(0, 0));
    vh.FillMesh(mesh);
    EXPECT_EQ(mesh->get_vertexCount(), 64999);
    vh.AddVert(Vector3(0, 0, 0), Color32(255, 255, 255, 255), Vector2(0, 0));
    EXPECT_THROW(vh.FillMesh(mesh), ArgumentException);
    // The refused fill leaves the mesh empty instead of holding the 64999 vertices from before,
    // while the helper keeps its own 65000.
    EXPECT_EQ(mesh->get_vertexCount(), 0);
    EXPECT_EQ(vh.currentVertCount(), 65000);
}

// Quads added together, across the streams' growth, land as the same quads added one by one;
// a short quad adds what it has before its error, and an emptied helper starts again from 0.
TEST_F(UICollections, QuadsAddedTogetherMatchQuadsAddedOneByOne)
{
    // Three quads of four vertices, with values that differ by index so that a misplaced vertex
    // shows.
    std::vector<UIVertex> quads(12, UIVertex::simpleVert);
    for (size_t i = 0; i < quads.size(); ++i)
    {
        quads[i].position = Vector3(float(i), float(2 * i), 0.5f);
        quads[i].color = Color32(uint8_t(i), 7, 8, 9);
        quads[i].uv0 = Vector2(float(i), 0.25f);
        quads[i].uv1 = Vector2(0.75f, float(i));
    }
    VertexHelper together, oneByOne;
    // The extra vertex shifts the indices by one, so a quad wrongly indexed from 0 would be
    // noticed.
    together.AddVert(UIVertex::simpleVert);
    oneByOne.AddVert(UIVertex::simpleVert);
    together.AddUIVertexQuads(quads.data(), 12);
    for (size_t q = 0; q < 3; ++q)
        oneByOne.AddUIVertexQuad(quads.data() + 4 * q, 4);
    ASSERT_EQ(together.currentVertCount(), 13);
    ASSERT_EQ(together.currentIndexCount(), oneByOne.currentIndexCount());
    const Ref<List<UIVertex>> a = New<List<UIVertex>>(), b = New<List<UIVertex>>();
    together.GetUIVertexStream(a);
    oneByOne.GetUIVertexStream(b);
    // Three quads of 6 indices make 18; the lone first vertex belongs to no triangle and is left
    // out.
    ASSERT_EQ(a->Count(), 18);
    ASSERT_EQ(b->Count(), 18);
    // Compares the bytes, so channels the test did not set count as well.
    EXPECT_EQ(std::memcmp(static_cast<const void*>(&(*a)[0]), static_cast<const void*>(&(*b)[0]), sizeof(UIVertex) * 18), 0);
    EXPECT_EQ((*a)[0].position, quads[0].position) << "the first quad is indexed from the vertex before it";

    // Six is not a multiple of four, so the call is refused before a vertex is added and the count
    // stays at 13.
    EXPECT_THROW(together.AddUIVertexQuads(quads.data(), 6), ArgumentException);
    EXPECT_EQ(together.currentVertCount(), 13);
    // The single-quad call adds as it goes: three vertices take 13 to 16 before the fourth is
    // missed, and no index is added.
    EXPECT_THROW(oneByOne.AddUIVertexQuad(quads.data(), 3), IndexOutOfRangeException);
    EXPECT_EQ(oneByOne.currentVertCount(), 16);
    EXPECT_EQ(oneByOne.currentIndexCount(), 18);

    together.Clear();
    EXPECT_EQ(together.currentVertCount(), 0);
    EXPECT_EQ(together.currentIndexCount(), 0);
    // Starts at the second quad, so vertex 0 of the helper is item 4 of the source.
    together.AddUIVertexQuads(quads.data() + 4, 4);
    UIVertex v;
    together.PopulateUIVertex(v, 0);
    EXPECT_EQ(v.position, quads[4].position);
    EXPECT_THROW(together.PopulateUIVertex(v, 4), IndexOutOfRangeException);
    const Ref<List<UIVertex>> c = New<List<UIVertex>>();
    together.GetUIVertexStream(c);
    ASSERT_EQ(c->Count(), 6);
    // A quad's stream order is 0, 1, 2, 2, 3, 0, so entry 4 is its vertex 3, which is source item
    // 7.
    EXPECT_EQ((*c)[4].position, quads[7].position);
}

TEST_F(UICollections, ABuilderMadeFromAMeshHoldsItsChannelsAndIndices)
{
    VertexHelper source;
    for (int32_t i = 0; i < 4; ++i)
        source.AddVert(Vector3(float(i), 2, 0), Color32(10, 20, 30, 40), Vector2(0.5f, float(i)));
    source.AddTriangle(0, 1, 2);
    source.AddTriangle(2, 3, 0);
    const Ref<Mesh> mesh = New<Mesh>();
    source.FillMesh(mesh);
    VertexHelper copy(mesh);
    EXPECT_EQ(copy.currentVertCount(), 4);
    EXPECT_EQ(copy.currentIndexCount(), 6);
    UIVertex v;
    // The last vertex is checked: its x and its second UV value are both its index, 3.
    copy.PopulateUIVertex(v, 3);
    EXPECT_EQ(v.position, Vector3(3, 2, 0));
    EXPECT_EQ(v.uv0, Vector2(0.5f, 3));
    EXPECT_EQ(v.color.b, 30);
}

TEST_F(UICollections, VertexStreamsReplaceChannelsAndKeepOrAppendIndices)
{
    VertexHelper vh;
    UIVertex v = UIVertex::simpleVert;
    for (int32_t i = 0; i < 4; ++i)
    {
        v.position = Vector3(float(i), 0, 0);
        vh.AddVert(v);
    }
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
    const Ref<List<UIVertex>> stream = New<List<UIVertex>>();
    vh.GetUIVertexStream(stream);
    std::vector<float> xs;
    // Each x is the vertex's number, so the list reads as the indices the stream was expanded
    // from.
    for (const UIVertex& s : *stream)
        xs.push_back(s.position.x);
    EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 2, 3, 0}));

    // A stream with its own indices: channels become the stream's, indices append.
    const Ref<List<int32_t>> more = New<List<int32_t>>();
    more->Add(0);
    more->Add(1);
    more->Add(2);
    vh.AddUIVertexStream(stream, more);
    // The stream's 6 vertices replace the 4 held, while its 3 indices join the 6 already there.
    EXPECT_EQ(vh.currentVertCount(), 6);
    EXPECT_EQ(vh.currentIndexCount(), 9);

    // A triangle stream replaces everything: indices 0 .. 5.
    vh.AddUIVertexTriangleStream(stream);
    EXPECT_EQ(vh.currentVertCount(), 6);
    EXPECT_EQ(vh.currentIndexCount(), 6);
    const Ref<List<UIVertex>> again = New<List<UIVertex>>();
    vh.GetUIVertexStream(again);
    // Entry 3 of the stream was vertex 2, and with indices running from 0 to 5 it keeps its place.
    EXPECT_EQ((*again)[3].position.x, 2.0f);
}

TEST_F(UICollections, ColourTweensMoveOnlyTheirChannels)
{
    std::vector<Color> seen;
    ColorTween tween;
    tween.m_StartColor = Color(1, 0, 0, 1);
    tween.m_TargetColor = Color(0, 1, 0, 0);
    tween.AddOnChangedCallback(ScriptAction<Color>([&seen](Color c) { seen.push_back(c); }));
    // In this mode red, green and blue stay at the start colour, and alpha goes halfway from 1 to
    // 0.
    tween.m_TweenMode = ColorTween::ColorTweenMode::Alpha;
    tween.TweenValue(0.5f);
    tween.m_TweenMode = ColorTween::ColorTweenMode::RGB;
    tween.TweenValue(0.5f);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], Color(1, 0, 0, 0.5f));
    // In RGB mode alpha stays at the start value of 1 while red and green meet halfway.
    EXPECT_EQ(seen[1], Color(0.5f, 0.5f, 0, 1));

    // Without a callback nothing plays; with a duration of 0 the target comes at once.
    const Enumerator idle = TweenRunner<ColorTween>::RunTween(ColorTween());
    EXPECT_FALSE(idle->MoveNext());
    tween.m_TweenMode = ColorTween::ColorTweenMode::All;
    seen.clear();
    const Enumerator instant = TweenRunner<ColorTween>::RunTween(tween);
    // The first step already ends the tween, yet the callback has run once with the target colour.
    EXPECT_FALSE(instant->MoveNext());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], Color(0, 1, 0, 0));

    ScriptLogCapture log;
    // Not given an object to run coroutines on, so starting a tween logs a message.
    TweenRunner<ColorTween> unbound;
    unbound.StartTween(tween);
    EXPECT_EQ(MessagesWith(log, "Coroutine container not configured").size(), 1u);
}
} // namespace OrvanEngine::UI::test
