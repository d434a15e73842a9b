// The animation code's script class table over the engine image: every class found,
// one table until a rebuild, and a missing required class reported once a build.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Player/AnimationScriptingClasses.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Animation.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/DirectorPlayables.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace
{
using namespace OrvanEngine;

// Takes engine classes out of the image for a scope by renaming them.
class HiddenAnimationScriptClasses
{
public:
    // Matching takes the exact namespace and name and skips nested classes, which have a declaring
    // class. The kept pointers point into the image's own class list, so that list must not be
    // rearranged while this object lives.
    explicit HiddenAnimationScriptClasses(std::initializer_list<std::pair<const char*, const char*>> classes)
    {
        ScriptImage* image = FindScriptImage(kEngineImageName);
        for (const auto& [nameSpace, name] : classes)
            for (ScriptClass& k : image->classes)
                if (!k.declaring && k.nameSpace == nameSpace && k.name == name)
                {
                    m_Hidden.push_back(&k);
                    // A lookup by the real name now misses the class. Appending keeps the name
                    // recoverable: "AnimationState" becomes "AnimationState~hidden", and the
                    // destructor cuts those seven characters off again.
                    k.name += "~hidden";
                }
    }
    ~HiddenAnimationScriptClasses()
    {
        for (ScriptClass* k : m_Hidden)
            k->name.resize(k->name.size() - std::string_view("~hidden").size());
        // The names must be back before this call, because a table built while they were hidden
        // keeps its null entries until the next build.
        InitAnimationScriptingClasses();
    }
    // Lets a test check that each name it gave was really found, since a misspelt one would hide
    // nothing without a word.
    size_t Count() const { return m_Hidden.size(); }

private:
    std::vector<ScriptClass*> m_Hidden;
};

class AnimationScriptClassTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both registrations outlive a single test, so each runs only if GameObject is not yet
        // known to its registry.
        if (!FindClassInfo(ClassID(GameObject)))
            InitializeObjectsModuleClasses();
        if (!FindClassInImage(FindScriptImage(kEngineImageName), "OrvanEngine", "GameObject"))
            RegisterOrvanEngineScriptClasses();
        InitAnimationScriptingClasses();
    }
};

TEST_F(AnimationScriptClassTable, FindsEveryClassAndKeepsOneTableUntilARebuild)
{
    LogCapture log;
    // SetUp's build ran before the log was captured, so the table is built again here to bring any
    // report of a missing class into the capture.
    InitAnimationScriptingClasses();
    const AnimationScriptingClasses& t = GetAnimationScriptingClasses();
    EXPECT_EQ(&t, &GetAnimationScriptingClasses());
    EXPECT_EQ(t.animationEvent, ScriptClassOf<OrvanEngine::AnimationEvent>());
    EXPECT_EQ(t.animationState, ScriptClassOf<OrvanEngine::AnimationState>());
    EXPECT_EQ(t.animatorStateInfo, ScriptClassOf<OrvanEngine::AnimatorStateInfo>());
    EXPECT_EQ(t.animatorTransitionInfo, ScriptClassOf<OrvanEngine::AnimatorTransitionInfo>());
    EXPECT_EQ(t.animatorClipInfo, ScriptClassOf<OrvanEngine::AnimatorClipInfo>());
    EXPECT_EQ(t.customAnimationPlayable, ScriptClassOf<OrvanEngine::Experimental::Director::CustomAnimationPlayable>());
    EXPECT_EQ(t.humanBone, ScriptClassOf<OrvanEngine::HumanBone>());
    EXPECT_EQ(t.skeletonBone, ScriptClassOf<OrvanEngine::SkeletonBone>());
    EXPECT_EQ(t.animationPlayable, ScriptClassOf<OrvanEngine::Experimental::Director::AnimationPlayable>());
    EXPECT_EQ(t.animatorControllerPlayable, ScriptClassOf<OrvanEngine::Experimental::Director::AnimatorControllerPlayable>());
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(AnimationScriptClassTable, AMissingRequiredClassIsReportedOnceAndAnOptionalOneSilently)
{
    LogCapture log;
    {
        HiddenAnimationScriptClasses hidden({{"OrvanEngine.Experimental.Director", "CustomAnimationPlayable"}, {"OrvanEngine", "AnimationState"}});
        // With fewer than two classes hidden, the null checks below would fail for the wrong
        // reason, so the test stops here.
        ASSERT_EQ(hidden.Count(), 2u);
        InitAnimationScriptingClasses();
        const AnimationScriptingClasses& t = GetAnimationScriptingClasses();
        EXPECT_EQ(t.customAnimationPlayable, nullptr);
        EXPECT_EQ(t.animationState, nullptr);
        EXPECT_NE(t.animationEvent, nullptr);
        // Both hidden classes come out null, yet one message is expected: CustomAnimationPlayable
        // is required, while AnimationState is optional and stays silent.
        EXPECT_TRUE(log.ExpectMessages({"Unable to find type [OrvanEngine.dll]OrvanEngine.Experimental.Director.CustomAnimationPlayable"}));
        // Emptied before the scope ends, so the final check sees only what the destructor's
        // rebuild logs.
        log.Clear();
    }
    // Rebuilt with the classes back.
    EXPECT_EQ(GetAnimationScriptingClasses().customAnimationPlayable, ScriptClassOf<OrvanEngine::Experimental::Director::CustomAnimationPlayable>());
    EXPECT_TRUE(log.ExpectNothing());
}
} // namespace
