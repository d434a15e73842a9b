// The class attributes of script components: the engine's queries about them, and
// adding components by them (one per game object, required components first).
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AttributeHelperEngine.h"
#include "ScriptApi/ObjectArray.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
class Helper : public MonoBehaviour {};
class Plain : public MonoBehaviour {};
class NeedsHelper : public MonoBehaviour {};           // one attribute right below MonoBehaviour
class PlainNeedsHelper : public Plain {};              // the same one level further down
class NeedsBoth : public NeedsHelper {};               // its own attribute, then the base's
class TwoAttributes : public MonoBehaviour {};         // two attributes right below MonoBehaviour
class Single : public MonoBehaviour {};
class SingleAgain : public Single {};                  // carries the attribute too
class SingleHeir : public SingleAgain {};
class EditorBase : public MonoBehaviour {};
class EditorHeir : public EditorBase {};

void RegisterAttributeTestClasses()
{
    // Every test's SetUp comes through here, so the flag keeps the image and its classes from
    // being registered a second time in the same process.
    static bool done = false;
    if (done)
        return;
    done = true;
    ScriptImageBuilder img = RegisterScriptImage("AttributeTest.dll");
    img.Class<Helper>("Test", "Helper").Base<MonoBehaviour>();
    img.Class<Plain>("Test", "Plain").Base<MonoBehaviour>();
    // One type given to the attribute leaves its two other places empty, which the first test sees
    // as "Helper", "null", "null".
    img.Class<NeedsHelper>("Test", "NeedsHelper").Base<MonoBehaviour>().Attribute(RequireComponents<Helper>());
    img.Class<PlainNeedsHelper>("Test", "PlainNeedsHelper").Base<Plain>().Attribute(RequireComponents<Helper>());
    // Names Transform and Plain itself and gets Helper from NeedsHelper, so the whole chain asks
    // for Transform, Plain, Helper in that order.
    img.Class<NeedsBoth>("Test", "NeedsBoth").Base<NeedsHelper>().Attribute(RequireComponents<Transform, Plain>());
    // The second attribute names Helper before Transform, so the expected list shows that the
    // order inside an attribute is kept as well as the order of the attributes.
    img.Class<TwoAttributes>("Test", "TwoAttributes").Base<MonoBehaviour>().Attribute(RequireComponents<Plain>()).Attribute(RequireComponents<Helper, Transform>());
    img.Class<Single>("Test", "Single").Base<MonoBehaviour>().Attribute(Attr<DisallowMultipleAttribute>());
    img.Class<SingleAgain>("Test", "SingleAgain").Base<Single>().Attribute(Attr<DisallowMultipleAttribute>());
    // No attribute of its own: whatever the queries answer for SingleHeir comes from its bases.
    img.Class<SingleHeir>("Test", "SingleHeir").Base<SingleAgain>();
    img.Class<EditorBase>("Test", "EditorBase").Base<MonoBehaviour>().Attribute(Attr<RunInEditModeAttribute>());
    img.Class<EditorHeir>("Test", "EditorHeir").Base<EditorBase>();
}

// Gives each test the script world with the attribute classes registered; the tests can then use
// TypeOf on them directly.
struct ComponentAttributes : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        RegisterAttributeTestClasses();
    }
};

// Turns a type array into class names so that a failed comparison is readable. Null elements
// become "null" and stay in the list, which lets a test tell a padded array from a compact one.
// The array reference itself is dereferenced, so a null answer must be tested before, not passed
// in here.
std::vector<std::string> TypeNames(const Ref<Array<Ref<Type>>>& types)
{
    std::vector<std::string> names;
    for (const Ref<Type>& t : *types)
        names.push_back(t.IsNullReference() ? "null" : ClassFromTypeObject(t.Get())->name);
    return names;
}

// Keeps the order in which GetComponents lists them, so comparing the result checks the order of
// adding as well as the set of components.
std::vector<std::string> ComponentClassNames(const Ref<GameObject>& go)
{
    std::vector<std::string> names;
    for (const Ref<Component>& c : go->GetComponents(TypeOf<Component>()))
        names.push_back(c->GetScriptClass()->name);
    return names;
}

using Names = std::vector<std::string>;
} // namespace

TEST_F(ComponentAttributes, RequiredComponentsFollowTheClassChain)
{
    struct Case
    {
        Ref<Type> type;
        Names expect;
    };
    // The first two rows carry the same attribute and differ only in depth. Right below
    // MonoBehaviour a single attribute gives its three places as they are, nulls included; one
    // level further down the answer is a compact list. More than one attribute also gives a
    // compact list: NeedsBoth collects its own Transform and Plain, then Helper from its base.
    const Case cases[] = {
        {TypeOf<NeedsHelper>(), {"Helper", "null", "null"}},
        {TypeOf<PlainNeedsHelper>(), {"Helper"}},
        {TypeOf<NeedsBoth>(), {"Transform", "Plain", "Helper"}},
        {TypeOf<TwoAttributes>(), {"Plain", "Helper", "Transform"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypeNames(AttributeHelperEngine::GetRequiredComponents(c.type)), c.expect) << ClassFromTypeObject(c.type.Get())->name;

    // No attribute anywhere, MonoBehaviour itself, or no type: null, not an empty array.
    for (const Ref<Type>& none : {TypeOf<Plain>(), TypeOf<MonoBehaviour>(), Ref<Type>()})
    {
        EXPECT_TRUE(AttributeHelperEngine::GetRequiredComponents(none).IsNullReference());
        EXPECT_TRUE(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(none).IsNullReference());
        EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(none));
    }
}

TEST_F(ComponentAttributes, DisallowMultipleAnswersTheCarrierNearestMonoBehaviourAndEditModeIsInherited)
{
    // The type objects are compared by address, so the query must hand back the very object that
    // TypeOf gives.
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOf<Single>()).Get(), TypeOf<Single>().Get());
    // SingleAgain carries the attribute too, yet the answer is Single: the search goes on past the
    // first carrier it meets. With SingleAgain as the answer, a Single and a SingleAgain could sit
    // on the same game object.
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOf<SingleAgain>()).Get(), TypeOf<Single>().Get());
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOf<SingleHeir>()).Get(), TypeOf<Single>().Get());
    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(TypeOf<EditorBase>()));
    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(TypeOf<EditorHeir>()));
    // Single does carry an attribute, only not this one, so the check has to look at the kind of
    // attribute.
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(TypeOf<Single>()));
}

TEST_F(ComponentAttributes, AddingAddsRequiredScriptComponentsFirstOnce)
{
    Ref<GameObject> go = New<GameObject>("Needy");
    Ref<Component> added = go->AddComponent(TypeOf<NeedsBoth>());
    // The assertion stops the test here if nothing was added, since the next line reads through
    // the reference.
    ASSERT_TRUE(added);
    EXPECT_EQ(added->GetScriptClass(), ScriptClassOf<NeedsBoth>());
    // Transform is there already; Plain and Helper come before the class that needs them.
    EXPECT_EQ(ComponentClassNames(go), (Names{"Transform", "Plain", "Helper", "NeedsBoth"}));
    // NeedsHelper asks for a Helper, and one came with NeedsBoth, so the list grows by one entry,
    // from four to five.
    ASSERT_TRUE(go->AddComponent(TypeOf<NeedsHelper>()));
    EXPECT_EQ(ComponentClassNames(go), (Names{"Transform", "Plain", "Helper", "NeedsBoth", "NeedsHelper"}));
}

TEST_F(ComponentAttributes, OnePerGameObjectRefusesASecondWithItsMessage)
{
    Ref<GameObject> go = New<GameObject>("Solo");
    ASSERT_TRUE(go->AddComponent(TypeOf<Single>()));
    // Starts after the first, successful add, so the records hold nothing but the refusals.
    LogCapture log;
    // A refusal is a null result and a log message, not an exception.
    EXPECT_EQ(go->AddComponent(TypeOf<Single>()), nullptr);
    // SingleHeir is a different class, but its limit is the one of Single, and a Single is on the
    // object already.
    EXPECT_EQ(go->AddComponent(TypeOf<SingleHeir>()), nullptr);
    EXPECT_TRUE(log.ExpectMessages({
        "Can't add 'Single' to Solo because a 'Single' is already added to the game object!",
        "Can't add 'SingleHeir' to Solo because a 'Single' is already added to the game object!",
    }));

    // The same pair in the other order. The component in the way is now a SingleHeir while the
    // limit belongs to Single, so the message gains a part that names the limited class. On Solo
    // the component in the way was itself a Single and that part was left out.
    Ref<GameObject> other = New<GameObject>("Duo");
    ASSERT_TRUE(other->AddComponent(TypeOf<SingleHeir>()));
    // Drops the two messages already checked, as the next check lists only the new one.
    log.Clear();
    EXPECT_EQ(other->AddComponent(TypeOf<Single>()), nullptr);
    EXPECT_TRUE(log.ExpectMessages({"Can't add 'Single' to Duo because a 'SingleHeir' is already added to the game object!\\nA GameObject can only contain one 'Single' component."}));
    // The refused add left nothing behind on the object.
    EXPECT_EQ(ComponentClassNames(other), (Names{"Transform", "SingleHeir"}));
}
} // namespace OrvanEngine::scripttest
