#pragma once
// A test of the in-scene framework: a game object with a SceneTestCase. Test
// objects nest; one whose direct children hold tests is a group. A test can
// also be generated from a script class that carries a scene attribute: a
// hidden, inactive holder object gets the class's settings and a component of
// the class. NullSceneTestCase stands for "no group" above the top-level tests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/System.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
using TestNodeRef = OrvanEngine::Ref<OrvanEngine::ScriptObject>;

// What the test tree asks of a node.
class ITestNode
{
public:
    virtual ~ITestNode() = default;
    virtual void SetTestActive(bool enable) = 0;
    virtual bool HasChildTests() const = 0;
    virtual std::string GetName() const = 0;
    // Null for the placeholder itself (and for a test whose parent holds no test).
    virtual TestNodeRef GetParentGroup() const = 0;
    virtual int32_t CompareTo(const TestNodeRef& other) const = 0;
};
// The node interface of a node object (the invalid-cast error for anything else).
ITestNode& AsTestNode(const TestNodeRef& node);

class NullSceneTestCase final : public OrvanEngine::ScriptObject, public ITestNode
{
public:
    static const OrvanEngine::Ref<NullSceneTestCase>& Shared();
    OrvanEngine::Ref<OrvanEngine::GameObject> gameObject;

    void SetTestActive(bool) override {}
    bool HasChildTests() const override;
    std::string GetName() const override { return std::string(); }
    TestNodeRef GetParentGroup() const override { return nullptr; }
    int32_t CompareTo(const TestNodeRef& other) const override { return other.Get() == this ? 0 : -1; }
};

class SceneTestCase : public OrvanEngine::MonoBehaviour, public ITestNode
{
public:
    float timeLimit = 5.0f;
    bool skip = false;
    bool succeedWhenChecksDone = false;
    bool expectsExceptions = false;
    OrvanEngine::Ref<OrvanEngine::String> expectedExceptions = OrvanEngine::String::New("");
    bool succeedOnExpectedException = false;
    int32_t platformMask = -1;
    std::optional<std::vector<std::string>> excludedPlatforms;
    bool isGenerated = false;
    std::string generatedTypeName;

    static constexpr const char* kDefaultObjectName = "New Test";
    static constexpr const char* kTypeLoadErrorPrefix = "Types of a code module could not be loaded: ";
    static constexpr const char* kExpectedSeparator = ", ";

    void SetTestActive(bool enable) override;
    bool HasChildTests() const override;
    std::string GetName() const override;
    TestNodeRef GetParentGroup() const override;
    int32_t CompareTo(const TestNodeRef& other) const override;
    bool IsExcludedOnPlatform() const;
    bool ExpectsException(const std::string& typeName) const;
    double GetTimeLimit() const { return static_cast<double>(timeLimit); }
    bool IsSkipped() const { return skip; }
    bool ShouldSucceedWhenChecksDone() const { return succeedWhenChecksDone; }
    bool ShouldSucceedOnExpectedException() const { return succeedOnExpectedException; }
    void OnValidate();
    // Test-case equality: the same object; else both generated with one type
    // name, or neither generated and on the same game object.
    static bool Equal(const OrvanEngine::Ref<SceneTestCase>& a, const OrvanEngine::Ref<SceneTestCase>& b);

    static std::vector<OrvanEngine::Ref<SceneTestCase>> FindAll();
    static std::vector<OrvanEngine::Ref<SceneTestCase>> FindAllTopLevel();
    static std::vector<OrvanEngine::Ref<SceneTestCase>> FindAllGenerated();
    static void DestroyAllGenerated();
    static void DisableAll();
    static bool AnyInScene() { return !FindAll().empty(); }
    static bool AnyGeneratedForActiveScene();
    static OrvanEngine::Ref<OrvanEngine::GameObject> CreateHolderObject(const std::string& name);
    static OrvanEngine::Ref<OrvanEngine::GameObject> CreateDefault() { return CreateHolderObject(kDefaultObjectName); }
    static OrvanEngine::Ref<SceneTestCase> CreateForType(const OrvanEngine::ScriptClass* type);
    // The classes whose one scene attribute includes the scene.
    static std::vector<const OrvanEngine::ScriptClass*> TypesBoundToScene(const std::string& sceneName);
    static const OrvanEngine::ScriptClass* FindTypeByName(const std::string& shortName);
    // A class by its qualified name: the game's own image first, then every image.
    static const OrvanEngine::ScriptClass* ResolveType(const std::string& name);
};

void RegisterSceneTestCaseClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
