// The clipping pass over the registered clippers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UILibrary/Graphics/ClipperRegistry.h"

namespace OrvanEngine::UI::test
{
namespace
{
// Records its pass; may unregister another clipper from inside it.
struct PassRecorder final : IClipper
{
    PassRecorder(const char* n, std::string& l) : name(n), log(l) {}
    void PerformClipping() override
    {
        log += name;
        if (disables)
            ClipperRegistry::Unregister(disables);
    }
    const char* name;
    std::string& log;
    IClipper* disables = nullptr;
};
} // namespace

TEST(UIClipperRegistry, APassThatDisablesAnEarlierClipperSkipsNoOther)
{
    std::string log;
    PassRecorder a("a", log), b("b", log), c("c", log);
    // b unregisters a, and the last entry, c, moves into a's place behind the walk.
    b.disables = &a;
    ClipperRegistry& registry = ClipperRegistry::instance();
    const int32_t before = registry.Count();
    for (PassRecorder* r : {&a, &b, &c})
        ClipperRegistry::Register(nullptr, r);
    registry.Cull();
    EXPECT_NE(log.find("abc"), std::string::npos) << log;
    // One that leaves before its turn is not run.
    for (PassRecorder* r : {&a, &b, &c})
        ClipperRegistry::Unregister(r);
    for (PassRecorder* r : {&b, &a, &c})
        ClipperRegistry::Register(nullptr, r);
    log.clear();
    b.disables = &c;
    registry.Cull();
    EXPECT_NE(log.find("ba"), std::string::npos) << log;
    EXPECT_EQ(log.find('c'), std::string::npos) << log;
    ClipperRegistry::Unregister(&a);
    ClipperRegistry::Unregister(&b);
    ClipperRegistry::Unregister(&c);
    EXPECT_EQ(registry.Count(), before);
}
} // namespace OrvanEngine::UI::test
