/*
 * Checks small script-facing records against known values: their byte layout, defaults,
 * conversions and name lookups, and how the ones holding references resolve to game objects. There
 * is no shared fixture, so a test prepares what it uses: math bindings before name lookups and
 * hash text, and the script world before it creates objects or reaches the tag manager. Tests on
 * plain layouts copy raw bytes in or out, while the later ones go through the script class
 * registry and live objects.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/Hash128.h"
#include "ScriptApi/Keyframe.h"
#include "ScriptApi/LayerMask.h"
#include "ScriptApi/Tests/ReferenceValues.h"
#include "ScriptApi/Touch.h"
#include "ScriptApi/UIVertex.h"

using namespace OrvanEngine;

TEST(Records, TouchIsFilledFromThePlatformRecordsBytes)
{
    // The 68-byte record as the input layer writes it.
    unsigned char bytes[68] = {};
    const int32_t finger = 3, taps = 2, phase = 1, type = 2;
    const float position[2] = {10, 20}, raw[2] = {-1, -2}, delta[2] = {1.5f, -0.5f}, dt = 0.016f;
    // The fields are packed without gaps: 4 + 8 + 8 + 8 + 4 + 4 + 4 + 4 = 44 bytes. The remaining
    // 24 bytes stay zero.
    std::memcpy(bytes + 0, &finger, 4);
    std::memcpy(bytes + 4, position, 8);
    std::memcpy(bytes + 12, raw, 8);
    std::memcpy(bytes + 20, delta, 8);
    std::memcpy(bytes + 28, &dt, 4);
    std::memcpy(bytes + 32, &taps, 4);
    std::memcpy(bytes + 36, &phase, 4);
    std::memcpy(bytes + 40, &type, 4);
    Touch t;
    // The copy takes sizeof(Touch) bytes, so Touch must stay trivially copyable and no larger than
    // the 68-byte buffer.
    std::memcpy(&t, bytes, sizeof(t));
    EXPECT_EQ(t.get_fingerId(), 3);
    EXPECT_TRUE(t.get_position().Equals(Vector2(10, 20)));
    EXPECT_TRUE(t.get_deltaPosition().Equals(Vector2(1.5f, -0.5f)));  // bytes 20 to 27, not the raw position
    EXPECT_EQ(t.get_deltaTime(), 0.016f);
    EXPECT_EQ(t.get_tapCount(), 2);
    // The stored integers map straight to enumerators: phase 1 reads as Moved and type 2 as
    // Stylus.
    EXPECT_EQ(t.get_phase(), TouchPhase::Moved);
    EXPECT_EQ(t.get_type(), TouchType::Stylus);
}

TEST(Records, KeyframeVertexAndMask)
{
    Keyframe k(1, 2);
    EXPECT_EQ(k.get_inTangent(), 0.0f);
    EXPECT_EQ(k.get_outTangent(), 0.0f);
    // A written key mode is not kept; the getter still reads 0 after 3 was set.
    k.set_keyMode(3);
    EXPECT_EQ(k.get_keyMode(), 0);
    const Keyframe full(1, 2, 3, 4);
    float raw[4];
    // Pins the layout: the first 16 bytes of a Keyframe are the four constructor arguments in
    // order. Inserting or reordering a field ahead of them breaks this.
    std::memcpy(raw, &full, sizeof(raw));
    EXPECT_TRUE(raw[0] == 1 && raw[1] == 2 && raw[2] == 3 && raw[3] == 4);

    const UIVertex& v = UIVertex::simpleVert;
    EXPECT_TRUE(v.normal.Equals(Vector3(0, 0, -1)));
    EXPECT_TRUE(v.color.r == 255 && v.color.g == 255 && v.color.b == 255 && v.color.a == 255);
    EXPECT_TRUE(v.tangent.Equals(Vector4(1, 0, 0, -1)));
    EXPECT_TRUE(v.position.Equals(Vector3(0, 0, 0)) && v.uv0.Equals(Vector2(0, 0)));

    // An int converts implicitly to a mask, so 1 << 5 is held as the bit value 32, not as layer
    // number 5.
    const LayerMask mask = 1 << 5;
    EXPECT_EQ(mask.get_value(), 32);
    EXPECT_EQ(LayerMask::ToInt(LayerMask::FromInt(-1)), -1);
    RegisterMathBindings();
    EXPECT_EQ(LayerMask::NameToLayer("No Such Layer"), -1);
}

TEST(Records, Hash128TextHashAndEquality)
{
    RegisterMathBindings();
    for (const HashTextCase& c : kHashTexts)
        EXPECT_EQ(Hash128(c.u[0], c.u[1], c.u[2], c.u[3]).ToString(), c.text);
    EXPECT_EQ(Hash128(1, 0, 0, 0).GetHashCode(), 1);
    // 0xF0, 0x0F and 0x100 share no set bit, so folding the words together gives 0x1FF.
    EXPECT_EQ(Hash128(0xF0u, 0x0Fu, 0x100u, 0).GetHashCode(), 0x1FF);
    // The two differ in the fourth word alone, so a comparison that stopped early would fail here.
    EXPECT_FALSE(Hash128::IsEqual(Hash128(1, 2, 3, 4), Hash128(1, 2, 3, 5)));
    EXPECT_TRUE(Hash128(1, 2, 3, 4) == Hash128(1, 2, 3, 4));
}

#include "Runtime/Objects/TagManager.h"
#include "ScriptApi/Tests/ScriptWorld.h"

TEST(Records, LayerNamesComeFromTheTagManager)
{
    scripttest::EnsureScriptWorld();
    RegisterMathBindings();
    // The layer stays registered after this test; nothing here removes it again.
    GetTagManager()->RegisterLayer(9, core::string("Enemies"));
    EXPECT_EQ(LayerMask::NameToLayer("Enemies"), 9);
    EXPECT_EQ(LayerMask::NameToLayer("enemies"), -1);  // names are exact
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    // The lookup returns an index, which must be shifted to become a mask: 1 << 9 = 512.
    const LayerMask enemies = 1 << LayerMask::NameToLayer("Enemies");
    EXPECT_EQ(enemies.get_value(), 512);
}

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "ScriptApi/Physics2D.h"
#include "ScriptApi/TreePrototype.h"

namespace
{
// A 2D component wrapper standing for a game object's transform (no 2D physics
// module makes real ones); it is disconnected again before the object goes.
template <class T>
Ref<T> WrapperOver(const Ref<OrvanEngine::GameObject>& go)
{
    Ref<T> w = New<T>();
    // The wrapper borrows the native pointer of the transform, so asking it for its game object or
    // transform leads back to go. The object must be alive at this point.
    w->SetCachedNativeInternal(go->get_transform()->GetCachedPtr());
    return w;
}
}

TEST(Records, Collision2DTakesTheLiveRigidBodyElseTheCollider)
{
    scripttest::EnsureScriptWorld();
    Ref<OrvanEngine::GameObject> bodyObject = New<OrvanEngine::GameObject>("Body"), colliderObject = New<OrvanEngine::GameObject>("Hull");
    Ref<Collision2D> hit = New<Collision2D>();
    hit->m_Rigidbody = WrapperOver<Rigidbody2D>(bodyObject);
    hit->m_Collider = WrapperOver<Collider2D>(colliderObject);
    EXPECT_EQ(hit->get_gameObject(), bodyObject);
    EXPECT_EQ(hit->get_transform(), bodyObject->get_transform());

    // A destroyed rigid body counts as none.
    hit->m_Rigidbody->SetCachedNativeInternal(nullptr);
    // The m_Rigidbody reference itself is still set and only its native pointer is gone, so the
    // choice depends on whether the body is alive, not on whether the reference is empty.
    EXPECT_EQ(hit->get_transform(), colliderObject->get_transform());
    EXPECT_EQ(hit->get_gameObject(), colliderObject);
    // Both wrappers are disconnected before the objects are destroyed, so neither is left pointing
    // at a freed transform.
    hit->m_Collider->SetCachedNativeInternal(nullptr);

    hit->m_Rigidbody = nullptr;
    hit->m_Collider = nullptr;
    // With neither a body nor a collider there is nothing to fall back on, and both getters raise
    // instead of returning null.
    EXPECT_THROW(hit->get_transform(), NullReferenceException);
    EXPECT_THROW(hit->get_gameObject(), NullReferenceException);
    OrvanEngine::Object::DestroyImmediate(bodyObject);
    OrvanEngine::Object::DestroyImmediate(colliderObject);
}

TEST(Records, RecordsWithReferencesAreEngineClassesByName)
{
    scripttest::EnsureScriptWorld();
    const ScriptClass* collision = ScriptClassOf<Collision2D>();
    ASSERT_NE(collision, nullptr);
    // The lookup by image, namespace and name must give the very same class pointer as the C++
    // type, not an equal copy.
    EXPECT_EQ(FindClassInImage(FindScriptImage("OrvanEngine.dll"), "OrvanEngine", "Collision2D"), collision);
    // The engine fills the record by its field names.
    for (const char* field : {"m_Rigidbody", "m_Collider", "m_Contacts", "m_RelativeVelocity", "m_Enabled"})
        EXPECT_NE(FindScriptField(collision, field), nullptr) << field;
    EXPECT_TRUE(ScriptClassIsSubclassOf(ScriptClassOf<Collider2D>(), ScriptClassOf<Behaviour>()));
    EXPECT_TRUE(ScriptClassIsSubclassOf(ScriptClassOf<Rigidbody2D>(), ScriptClassOf<Component>()));
    EXPECT_NE(FindScriptField(ScriptClassOf<TreePrototype>(), "m_Prefab"), nullptr);

    Ref<ContactPoint2D> contact = New<ContactPoint2D>();
    contact->m_Point = Vector2(1, 2);
    contact->m_Normal = Vector2(0, 1);
    Ref<Collision2D> hit = New<Collision2D>();
    hit->m_Contacts = Array<Ref<ContactPoint2D>>::From({contact});
    hit->m_RelativeVelocity = Vector2(3, -4);
    hit->m_Enabled = true;
    // A fatal check, because the next line indexes the first contact.
    ASSERT_EQ(hit->get_contacts()->Length(), 1);
    EXPECT_TRUE((*hit->get_contacts())[0]->get_point().Equals(Vector2(1, 2)));
    EXPECT_TRUE(hit->get_relativeVelocity().Equals(Vector2(3, -4)));
    EXPECT_TRUE(hit->get_enabled());

    Ref<TreePrototype> tree = New<TreePrototype>();
    EXPECT_TRUE(tree->get_prefab().IsNullReference());
}
