/*
 * Starts the 2D physics module for tests and turns the messages it sends into lines of text. A
 * setup that runs once per process registers classes, script bindings, settings and message
 * callbacks; after that each fixture begins with reset settings and a new Box2D world. Test
 * colliders build their fixtures from a plain list of shapes, on a test body or on the ground
 * body, and the manager's simulation step drives them. During a step the callbacks append to one
 * static list, which tests read and clear. The enter hook is static too and empties itself when it
 * fires.
 */
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include <utility>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Physics2DBindings.h"
#include "Runtime/Physics2D/Physics2DClasses.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/EngineScriptLibrary.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "ScriptApi/Physics2D.h"
#include "ScriptApi/ScriptApiClasses.h"

void TestCollider2D::CreateShapes(bool)
{
    const Vector3f p = GetComponentTransform().GetPosition();
    // Only the position is read, so the object's rotation and scale have no effect. For an object
    // at (3, 0), a shape centred at (1, 0) lands at (4, 0) on the ground body but at (1, 0) on a
    // body.
    for (const TestShape2D& s : shapes)
    {
        // On the ground body shapes sit at the collider's position; on a body, at the body's origin.
        const b2Vec2 c = body ? b2Vec2(s.center.x, s.center.y) : b2Vec2(p.x + s.center.x, p.y + s.center.y);
        if (s.circle)
        {
            b2CircleShape shape;
            shape.m_p = c;
            shape.m_radius = s.radius;
            AddFixture(shape, s.sensor, body);
        }
        else
        {
            b2PolygonShape shape;
            // SetAsBox takes half sizes, so a half of (5, 0.5) makes a box 10 wide and 1 high.
            shape.SetAsBox(s.half.x, s.half.y, c, 0.0f);
            AddFixture(shape, s.sensor, body);
        }
    }
}

TestBody2D::TestBody2D(GameObject& go, const Vector2f& position, b2BodyType type) : gameObject(&go)
{
    b2BodyDef def;
    def.type = type;
    def.position.Set(position.x, position.y);
    // Leads from the Box2D body back to this object, so the object must keep its address while the
    // body lives; tests hold it by pointer.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body = Physics2DWorld::GetWorld()->CreateBody(&def);
}

TestBody2D::~TestBody2D()
{
    // DestroyBody also frees the fixtures still attached to the body, so colliders on it have to
    // be destroyed first.
    if (body && Physics2DWorld::GetWorld())
        Physics2DWorld::GetWorld()->DestroyBody(body);
}

// The test body is not a component itself, so it answers with its object's Transform.
Orvan::Component& TestBody2D::GetComponent() { return gameObject->GetComponentTransform(); }

std::vector<std::string>& Physics2DMessages()
{
    static std::vector<std::string> s_Messages;
    return s_Messages;
}

std::function<void(Collider2D&)>& Physics2DOnNextEnter()
{
    static std::function<void(Collider2D&)> s_Hook;
    return s_Hook;
}

namespace
{
std::string Physics2DTestName(const Object* o)
{
    // The cast of a null pointer gives null, so a null object, one that is no component and a
    // component without a game object all read as "?".
    auto* c = dynamic_cast<const Orvan::Component*>(o);
    return c && c->GetGameObjectPtr() ? c->GetGameObjectPtr()->GetName() : "?";
}

void RecordTrigger(const char* what, Object* receiver, MessageData& data)
{
    // Gives lines such as "Crate.OnTriggerEnter2D Zone", with the receiver first and the other
    // collider last.
    Physics2DMessages().push_back(Physics2DTestName(receiver) + "." + what + " " + Physics2DTestName(static_cast<Object*>(data.objectValue)));
}

void RecordCollision(const char* what, Object* receiver, MessageData& data)
{
    // The script record the message carries: the other side's collider and the contact normals.
    auto* collision = static_cast<OrvanEngine::Collision2D*>(data.scriptObject);
    std::string other = "?";
    if (collision && collision->m_Collider)
        other = Physics2DTestName(collision->m_Collider.Get()->GetCachedNative());
    std::string text = Physics2DTestName(receiver) + "." + what + " " + other;
    if (collision && collision->m_Contacts && collision->m_Contacts->Length() > 0)
    {
        // Only the first contact's normal is written, which keeps the text the same however many
        // contact points the pair has.
        const OrvanEngine::Vector2 n = (*collision->m_Contacts)[0]->m_Normal;
        char buf[48];
        // Adding 0.0f turns a negative zero into a plain one; otherwise the same normal could
        // print as "-0" and fail the comparison.
        std::snprintf(buf, sizeof(buf), " n(%.0f,%.0f)", n.x + 0.0f, n.y + 0.0f);
        text += buf;
    }
    Physics2DMessages().push_back(text);
    // The hook is taken out before it runs, so it fires once even if it causes another enter
    // message. It runs after the line is recorded, so the receiver's own message stays in the list
    // whatever the hook does.
    if (std::string(what) == "OnCollisionEnter2D")
        if (auto hook = std::exchange(Physics2DOnNextEnter(), nullptr))
            hook(*static_cast<Collider2D*>(receiver));
}

void RegisterPhysics2DTestMessages()
{
    const int32_t id = ClassID(Collider2D);
    // The last argument names the kind of data carried: the collider class for triggers, which
    // pass the other collider, and the collision record for collisions.
    RegisterMessageCallback(id, kMessageOnTriggerEnter2D, [](Object* r, int, MessageData& d) { RecordTrigger("OnTriggerEnter2D", r, d); }, ClassID(Collider2D));
    RegisterMessageCallback(id, kMessageOnTriggerStay2D, [](Object* r, int, MessageData& d) { RecordTrigger("OnTriggerStay2D", r, d); }, ClassID(Collider2D));
    RegisterMessageCallback(id, kMessageOnTriggerExit2D, [](Object* r, int, MessageData& d) { RecordTrigger("OnTriggerExit2D", r, d); }, ClassID(Collider2D));
    RegisterMessageCallback(id, kMessageOnCollisionEnter2D, [](Object* r, int, MessageData& d) { RecordCollision("OnCollisionEnter2D", r, d); },
                            MessageIdentifier::kCollision2D);
    RegisterMessageCallback(id, kMessageOnCollisionStay2D, [](Object* r, int, MessageData& d) { RecordCollision("OnCollisionStay2D", r, d); },
                            MessageIdentifier::kCollision2D);
    RegisterMessageCallback(id, kMessageOnCollisionExit2D, [](Object* r, int, MessageData& d) { RecordCollision("OnCollisionExit2D", r, d); },
                            MessageIdentifier::kCollision2D);
    RegisterMessageCallback(id, kMessageOnJointBreak2D, [](Object* r, int, MessageData&) { Physics2DMessages().push_back(Physics2DTestName(r) + ".OnJointBreak2D"); },
                            230);
}
} // namespace

namespace
{
// The collider base's ID with a factory: the test collider stands for the concrete classes.
void RegisterTestCollider2DDescriptor()
{
    // Behaviour has to be registered first, because the next call looks it up as the parent class.
    RegisterClassDescriptorOf(ClassID(Behaviour));
    // The size and factory are those of the test collider, so adding a component by the base
    // class's ID creates one. AddCollider's cast relies on this.
    RegisterClassInfo(ClassID(Collider2D), GetClassInfoStorage(ClassID(Collider2D)), FindClassInfo(ClassID(Behaviour)), "Collider2D",
                      static_cast<int32_t>(sizeof(TestCollider2D)), &ProduceHelper<TestCollider2D>, false);
}
void InitializeTestCollider2DClass()
{
    Collider2D::InitializeClass();
    RegisterPhysics2DTestMessages();
}
} // namespace

void EnsurePhysics2DTestWorld()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    AddPhysics2DModuleClasses();
    static const ClassImplementation kTestCollider[] = {
        {ClassID(Collider2D), &RegisterTestCollider2DDescriptor, &InitializeTestCollider2DClass, nullptr, nullptr},
    };
    // The test's entry is added before the Initialize calls below, so its class is known when they
    // run.
    AddClassImplementations(kTestCollider, 1);
    InitializeScriptingModuleClasses();
    InitializePhysics2DModuleClasses();
    OrvanEngine::GetCoreLibraryImage();
    OrvanEngine::RegisterEngineScriptLibraryClasses();
    OrvanEngine::RegisterOrvanEngineScriptClasses();
    GetCoreScriptingClasses();
    InstallBindingObjectHooks();
    SetScriptingObjectForNativeProvider(&GetScriptingObjectFor);
    RegisterPhysics2DBindings();
    // An existing settings manager is kept and a new one is made only if there is none. The module
    // starts last, when classes, bindings and settings are in place.
    if (!GetManagerIfExists(kPhysics2DSettings))
        SetManager(kPhysics2DSettings, CreateObjectFromCode<Physics2DSettings>());
    StartPhysics2DModule();
}

Physics2DSettings& TestPhysics2DSettings() { return *static_cast<Physics2DSettings*>(GetManagerIfExists(kPhysics2DSettings)); }

void Physics2DFixture::SetUp()
{
    EnsurePhysics2DTestWorld();
    // The settings come before the world because a world takes its gravity from them when it is
    // created.
    TestPhysics2DSettings().Reset();
    Physics2DWorld::Destroy();
    Physics2DWorld::Create();
    Physics2DMessages().clear();
}

void Physics2DFixture::TearDown()
{
    // Objects go before bodies, since their colliders point at the bodies and own fixtures on
    // them. Each body then leaves the manager before it is deleted.
    for (GameObject* go : objects)
        DestroyObjectChecked(go);
    objects.clear();
    for (TestBody2D* b : bodies)
    {
        GetPhysics2DManager()->RemoveBody(*b);
        delete b;
    }
    bodies.clear();
    TestPhysics2DSettings().Reset();
}

GameObject& Physics2DFixture::MakeObject(const char* name, const Vector3f& position, int layer)
{
    // The null entry ends the list of component names.
    const char* components[] = {"Transform", nullptr};
    GameObject* go = CreateGameObjectWithComponents(name, components);
    // Layer and position are set before any collider is added, because the shapes are placed from
    // the object's position when they are built.
    go->SetLayer(static_cast<uint32_t>(layer));
    go->GetComponentTransform().SetPosition(position);
    objects.push_back(go);
    return *go;
}

TestCollider2D& Physics2DFixture::AddCollider(GameObject& go, std::vector<TestShape2D> shapes, TestBody2D* body)
{
    auto* c = static_cast<TestCollider2D*>(AddComponent(go, ClassID(Collider2D)));
    // The component is created with no shapes and no body, so both are filled in before Recreate
    // builds the fixtures from them.
    c->shapes = std::move(shapes);
    c->body = body;
    c->Recreate(false, false);
    return *c;
}

TestCollider2D& Physics2DFixture::Box(const char* name, const Vector3f& position, const Vector2f& half, bool sensor, int layer)
{
    TestShape2D s;
    s.half = half;
    s.sensor = sensor;
    return AddCollider(MakeObject(name, position, layer), {s});
}

void Physics2DFixture::Step(int steps, float dt)
{
    // Messages of all the steps pile up in the list; a test that wants those of one step clears it
    // first.
    for (int i = 0; i < steps; ++i)
        GetPhysics2DManager()->SimulateStep(dt);
}
