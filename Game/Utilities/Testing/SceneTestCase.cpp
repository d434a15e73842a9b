/*
 * Implements tests that live as components on scene objects, nested through their transforms, and
 * tests generated from script classes. For a generated test, CreateForType copies the class's
 * attributes into the fields of a holder object's SceneTestCase and records the class name.
 * SetTestActive later resolves that name again to give each run a new component. FindAll feeds the
 * searches and the bulk disable and destroy calls, and ResolveType is the common way from a name
 * back to a class.
 */
#include "Game/Utilities/Testing/SceneTestCase.h"

#include <cstdlib>

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Game/Utilities/Testing/TestClock.h"
#include "Game/Utilities/Testing/TestReport.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/SceneManager.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypeOf.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
using OrvanEngine::Ref;
using OrvanEngine::ScriptClass;

namespace
{
// The image that ResolveType searches first.
constexpr const char* kGameImage = "Assembly-Game.dll";

const ScriptClass* FindInImage(const OrvanEngine::ScriptImage& image, const std::string& fullName)
{
    for (const ScriptClass& k : image.classes)
        if (OrvanEngine::ScriptClassFullName(&k) == fullName)
            return &k;
    return nullptr;
}

// Looks at this class alone and matches the attribute's class exactly. The pointers refer to
// entries of the class table; the type must not be null.
std::vector<const OrvanEngine::ScriptAttribute*> OwnAttributesOf(const ScriptClass* type, const ScriptClass* attributeClass)
{
    std::vector<const OrvanEngine::ScriptAttribute*> found;
    for (const OrvanEngine::ScriptAttribute& a : type->attributes)
        if (a.GetClass() == attributeClass)
            found.push_back(&a);
    return found;
}

std::vector<std::string> SplitNames(const char* text)
{
    std::vector<std::string> names;
    if (!text)
        return names;
    for (const std::string& part : Split(text, ','))
        names.emplace_back(Trim(part));
    return names;
}
} // namespace

// A failed cast covers two cases that raise different errors: a missing node is a null reference,
// an object of another class is a failed cast.
ITestNode& AsTestNode(const TestNodeRef& node)
{
    ITestNode* n = dynamic_cast<ITestNode*>(node.Get());
    if (!n)
    {
        if (node.IsNullReference())
            ThrowNullReference();
        ThrowCastFailed(node.Get(), "Game.ITestNode");
    }
    return *n;
}

// Created on the first call and then reused. GetParentGroup hands it out for tests without a
// parent, and CompareTo recognises it by identity, so there must be only this one instance.
const Ref<NullSceneTestCase>& NullSceneTestCase::Shared()
{
    static const Ref<NullSceneTestCase> shared = OrvanEngine::New<NullSceneTestCase>();
    return shared;
}

bool NullSceneTestCase::HasChildTests() const { ThrowNotSupported("The method or operation is not implemented."); }

// Disabling leaves the tested component in place; it is replaced only when a generated test is
// enabled.
void SceneTestCase::SetTestActive(bool enable)
{
    Ref<OrvanEngine::GameObject> go = get_gameObject();
    if (enable && isGenerated)
    {
        // Each run starts from a fresh component of the type.
        const ScriptClass* type = ResolveType(generatedTypeName);
        Ref<OrvanEngine::Type> typeObject = type ? OrvanEngine::TypeOfClass(type) : nullptr;
        // The old component is removed at once, before the new one is added and before SetActive,
        // so an inactive object wakes with the fresh component.
        if (Ref<OrvanEngine::Component> old = go->GetComponent(typeObject))
            OrvanEngine::Object::DestroyImmediate(old);
        go->AddComponent(typeObject);
    }
    if (go->get_activeSelf() != enable)
        go->SetActive(enable);
}

// Only direct children count; a test further down, under a child without a SceneTestCase, is not
// seen.
bool SceneTestCase::HasChildTests() const
{
    Ref<OrvanEngine::Transform> t = get_transform();
    for (int32_t i = 0; i < t->get_childCount(); ++i)
        if (t->GetChild(i)->GetComponent<SceneTestCase>())
            return true;
    return false;
}

std::string SceneTestCase::GetName() const
{
    Ref<OrvanEngine::GameObject> go = get_gameObject();
    return go ? go->get_name()->ToUTF8() : std::string();
}

// There are three outcomes: the shared null test when there is no parent, the parent's test when
// it has one, and a null reference when the parent is a plain object. Passing that last result to
// AsTestNode raises the null-reference error.
TestNodeRef SceneTestCase::GetParentGroup() const
{
    Ref<OrvanEngine::Transform> parent = get_transform()->get_parent();
    if (!parent)
        return TestNodeRef(NullSceneTestCase::Shared().Get());
    Ref<SceneTestCase> group = parent->GetComponent<SceneTestCase>();
    return group ? TestNodeRef(group.Get()) : nullptr;
}

// Orders by name, then by instance id, so tests with equal names still have a stable order. Two
// tests named "Jump" with ids 10 and 12 give -1.
int32_t SceneTestCase::CompareTo(const TestNodeRef& other) const
{
    // The shared null test sorts before any scene test and is handled before its name would be
    // asked for.
    if (other.Get() == NullSceneTestCase::Shared().Get())
        return 1;
    const ITestNode& node = AsTestNode(other);
    const int c = GetName().compare(node.GetName());
    if (c != 0)
        return c < 0 ? -1 : 1;
    const auto* o = dynamic_cast<const SceneTestCase*>(&node);
    // A node of another class counts as id 0. The ids are compared, not subtracted, which could
    // overflow.
    const int32_t a = GetInstanceID(), b = o ? o->GetInstanceID() : 0;
    return a < b ? -1 : (a > b ? 1 : 0);
}

// No list means no exclusion. Names must match exactly, including case.
bool SceneTestCase::IsExcludedOnPlatform() const
{
    if (!excludedPlatforms)
        return false;
    const std::string platform = PlatformName(TestClock::platform());
    for (const std::string& p : *excludedPlatforms)
        if (p == platform)
            return true;
    return false;
}

// With the flag off nothing is expected, whatever the list holds; with the flag on and a blank
// list every exception is expected. Otherwise a listed name matches by its text, or when the
// thrown class is the listed class or derives from it. A listed derived class does not match a
// thrown base.
bool SceneTestCase::ExpectsException(const std::string& typeName) const
{
    const std::string name(Trim(typeName));
    if (!expectsExceptions)
        return false;
    const std::string expected = OrvanEngine::ToUTF8(expectedExceptions);
    if (Trim(expected).empty())
        return true;
    const ScriptClass* thrown = nullptr;
    bool thrownLooked = false;
    for (const std::string& raw : Split(expected, ','))
    {
        const std::string part(Trim(raw));
        // Equal text is enough, so a name that resolves to no class can still match.
        if (part == name)
            return true;
        // Looked up at most once, and only if a text comparison has failed. The separate flag is
        // needed because null is a valid outcome of the look-up.
        if (!thrownLooked)
        {
            thrown = ResolveType(name);
            thrownLooked = true;
        }
        const ScriptClass* wanted = ResolveType(part);
        if (thrown && wanted && (thrown == wanted || OrvanEngine::ScriptClassIsSubclassOf(thrown, wanted)))
            return true;
    }
    return false;
}

void SceneTestCase::OnValidate()
{
    // A limit of 0 or below becomes 0.01; larger values are kept.
    if (timeLimit < 0.01f)
        timeLimit = 0.01f;
}

// Two generated tests are equal when they stand for the same class, even on different objects. Two
// scene tests must share a game object, and a generated test never equals a scene test. Two null
// references are equal.
bool SceneTestCase::Equal(const Ref<SceneTestCase>& a, const Ref<SceneTestCase>& b)
{
    if (a.Get() == b.Get())
        return true;
    if (a.IsNullReference() || b.IsNullReference())
        return false;
    if (a->isGenerated && b->isGenerated)
        return a->generatedTypeName == b->generatedTypeName;
    if (a->isGenerated != b->isGenerated)
        return false;
    return OrvanEngine::Object::CompareObjects(a->get_gameObject().Get(), b->get_gameObject().Get());
}

std::vector<Ref<SceneTestCase>> SceneTestCase::FindAll()
{
    std::vector<Ref<SceneTestCase>> all;
    // The cast below is unchecked and relies on this query returning only SceneTestCase objects.
    const OrvanEngine::ObjectArray<OrvanEngine::Object> found = OrvanEngine::Resources::FindObjectsOfTypeAll(OrvanEngine::TypeOf<SceneTestCase>());
    for (int32_t i = 0; i < found.Length(); ++i)
        all.emplace_back(static_cast<SceneTestCase*>(found[i].Get()));
    return all;
}

std::vector<Ref<SceneTestCase>> SceneTestCase::FindAllTopLevel()
{
    std::vector<Ref<SceneTestCase>> top;
    for (const Ref<SceneTestCase>& t : FindAll())
        if (!t->get_transform()->get_parent())
            top.push_back(t);
    return top;
}

std::vector<Ref<SceneTestCase>> SceneTestCase::FindAllGenerated()
{
    std::vector<Ref<SceneTestCase>> generated;
    for (const Ref<SceneTestCase>& t : FindAll())
        if (t->isGenerated)
            generated.push_back(t);
    return generated;
}

void SceneTestCase::DestroyAllGenerated()
{
    // Works on a list gathered beforehand, so destroying objects does not disturb the loop.
    // Destroying the object takes the tested component with it.
    for (const Ref<SceneTestCase>& t : FindAllGenerated())
        OrvanEngine::Object::DestroyImmediate(t->get_gameObject());
}

void SceneTestCase::DisableAll()
{
    for (const Ref<SceneTestCase>& t : FindAll())
        t->SetTestActive(false);
}

// Answers from the class table, so it can be true before CreateForType has made a single object.
bool SceneTestCase::AnyGeneratedForActiveScene()
{
    return !TypesBoundToScene(OrvanEngine::SceneManagement::SceneManager::GetActiveScene().get_name()->ToUTF8()).empty();
}

Ref<OrvanEngine::GameObject> SceneTestCase::CreateHolderObject(const std::string& name)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(std::string_view(name));
    go->AddComponent<SceneTestCase>();
    return go;
}

// Returns an inactive holder with the test's settings and a first component of the type.
// SetTestActive(true) replaces that component before the run.
Ref<SceneTestCase> SceneTestCase::CreateForType(const ScriptClass* type)
{
    Ref<OrvanEngine::GameObject> go = CreateHolderObject(Deref(type).name);
    // The bits are added to the object's existing flags, which stay set.
    go->set_hideFlags(static_cast<OrvanEngine::HideFlags>(static_cast<int32_t>(go->get_hideFlags()) | 52));
    // Must come before the tested component is added at the end, so that it is not added to an
    // active object.
    go->SetActive(false);
    Ref<SceneTestCase> test = go->GetComponent<SceneTestCase>();
    test->isGenerated = true;
    test->generatedTypeName = OrvanEngine::ScriptClassFullName(type);
    // Reads only the class's own attributes, unlike TypesBoundToScene, which also walks the bases.
    // If one is repeated, the later entry overwrites the earlier.
    for (const OrvanEngine::ScriptAttribute& a : type->attributes)
    {
        const ScriptClass* k = a.GetClass();
        if (k == OrvanEngine::ScriptClassOf<TestTimeLimitAttribute>())
            test->timeLimit = a.text ? std::strtof(a.text, nullptr) : 0.0f;
        else if (k == OrvanEngine::ScriptClassOf<SkippedTestAttribute>())
            test->skip = true;
        else if (k == OrvanEngine::ScriptClassOf<PassOnChecksDoneAttribute>())
            test->succeedWhenChecksDone = true;
        else if (k == OrvanEngine::ScriptClassOf<PlatformExclusionAttribute>())
            test->excludedPlatforms = SplitNames(a.text);
        else if (k == OrvanEngine::ScriptClassOf<ExpectedErrorsAttribute>())
        {
            test->expectsExceptions = true;
            // Names are trimmed and joined again with one separator: "A , B" yields the names "A"
            // and "B".
            test->expectedExceptions = OrvanEngine::String::New(Join(SplitNames(a.text), kExpectedSeparator));
            test->succeedOnExpectedException = a.value != 0;
        }
    }
    go->AddComponent(OrvanEngine::TypeOfClass(type));
    return test;
}

std::vector<const ScriptClass*> SceneTestCase::TypesBoundToScene(const std::string& sceneName)
{
    std::vector<const ScriptClass*> bound;
    const ScriptClass* sceneAttribute = OrvanEngine::ScriptClassOf<SceneTestAttribute>();
    for (const OrvanEngine::ScriptImage& image : OrvanEngine::GetScriptImages())
        for (const ScriptClass& k : image.classes)
        {
            // Inherited attributes count: walk the bases too.
            std::vector<const OrvanEngine::ScriptAttribute*> found;
            for (const ScriptClass* c = &k; c; c = c->parent)
                for (const OrvanEngine::ScriptAttribute* a : OwnAttributesOf(c, sceneAttribute))
                    found.push_back(a);
            // Exactly one attribute must be found along the whole chain. A class that has its own
            // and also inherits one counts two and is not bound.
            if (found.size() == 1 && SceneTestAttribute(found.front()->text ? found.front()->text : "").IncludesScene(sceneName))
                bound.push_back(&k);
        }
    return bound;
}

// Short names need not be unique: the first class in image order wins.
const ScriptClass* SceneTestCase::FindTypeByName(const std::string& shortName)
{
    for (const OrvanEngine::ScriptImage& image : OrvanEngine::GetScriptImages())
        for (const ScriptClass& k : image.classes)
            if (k.name == shortName)
                return &k;
    return nullptr;
}

// Tries the full name in the game's image, then in every image, and the short name last, so a full
// match always beats a short one. Null when nothing matches.
const ScriptClass* SceneTestCase::ResolveType(const std::string& name)
{
    if (const OrvanEngine::ScriptImage* game = OrvanEngine::FindScriptImage(kGameImage))
        if (const ScriptClass* k = FindInImage(*game, name))
            return k;
    for (const OrvanEngine::ScriptImage& image : OrvanEngine::GetScriptImages())
        if (const ScriptClass* k = FindInImage(image, name))
            return k;
    return FindTypeByName(name);
}

void RegisterSceneTestCaseClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using namespace OrvanEngine;
    // excludedPlatforms and generatedTypeName are not registered here; CreateForType sets them
    // natively.
    img.Class<SceneTestCase>("Game", "SceneTestCase")
        .Base<MonoBehaviour>()
        .Field("timeLimit", &SceneTestCase::timeLimit)
        .Field("skip", &SceneTestCase::skip)
        .Field("succeedWhenChecksDone", &SceneTestCase::succeedWhenChecksDone)
        .Field("expectsExceptions", &SceneTestCase::expectsExceptions)
        .Field("expectedExceptions", &SceneTestCase::expectedExceptions)
        .Field("succeedOnExpectedException", &SceneTestCase::succeedOnExpectedException)
        .Field("platformMask", &SceneTestCase::platformMask)
        .Field("isGenerated", &SceneTestCase::isGenerated)
        .Method("OnValidate", &SceneTestCase::OnValidate);
    img.Class<NullSceneTestCase>("Game", "NullSceneTestCase");
}
} // namespace Game
