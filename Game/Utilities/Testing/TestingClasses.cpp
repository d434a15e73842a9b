/*
 * Gathers the class registration of the test framework in one call, which passes the same image
 * builder to the register function of each part in turn.
 */
#include "Game/Utilities/Testing/TestingClasses.h"

#include "Game/Utilities/Testing/CheckComponent.h"
#include "Game/Utilities/Testing/Comparisons.h"
#include "Game/Utilities/Testing/MemberPath.h"
#include "Game/Utilities/Testing/SceneTestCase.h"
#include "Game/Utilities/Testing/SceneTestRunner.h"
#include "Game/Utilities/Testing/TestReport.h"
#include "Game/Utilities/Testing/TestResultTrigger.h"

namespace Game
{
void RegisterTestingClasses(OrvanEngine::ScriptImageBuilder& img)
{
    // The builder goes on by reference, so these calls add to the caller's image.
    RegisterMemberPathClasses(img);
    RegisterComparisonClasses(img);
    RegisterCheckComponentClasses(img);
    RegisterTestReportClasses(img);
    RegisterTestResultTriggerClasses(img);
    RegisterSceneTestCaseClasses(img);
    RegisterSceneTestRunnerClasses(img);
}
} // namespace Game
