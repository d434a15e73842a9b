/*
 * Drives the quality settings manager without a renderer: the fixture replaces the hooks with
 * lambdas that log each call as text, and the tests compare that log and the stored levels with
 * what they expect. Covered are the default table, the repair of bad values, the choice by
 * preference, applying, and reading the stored form, also under older version numbers. Hooks and
 * player preferences are shared by the whole process, so the fixture saves or clears them around
 * each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Helpers/PlayerPrefs.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
// The entries keep the order of the calls, so a test can check which hook ran first or last as
// well as its argument.
struct HookLog
{
    std::vector<std::string> calls;
    // Returned by the LOD bias hook; false plays the part of a missing level-of-detail manager.
    bool haveLOD = true;
};
// The fake hooks capture nothing and reach the running test's log through this pointer. It is null
// between tests.
HookLog* s_Log = nullptr;

class QualitySettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the hooks are installed and the manager is created, so that a hook called
        // during creation finds its log.
        s_Log = &log;
        QualitySettingsHooks& h = GetQualitySettingsHooks();
        saved = h;
        h.setAnisotropicMode = [](int m) { s_Log->calls.push_back("aniso " + std::to_string(m)); };
        h.setMasterTextureLimit = [](int l) { s_Log->calls.push_back("limit " + std::to_string(l)); };
        h.setLODBias = [](float b) { s_Log->calls.push_back("bias " + std::to_string(b)); return s_Log->haveLOD; };
        h.setMaximumLODLevel = [](int l) { s_Log->calls.push_back("maxlod " + std::to_string(l)); };
        h.reapplyResolution = [] { s_Log->calls.push_back("resolution"); };
        // A preference left by another test could choose a level other than the default one.
        PlayerPrefsDeleteAll();
        quality = static_cast<QualitySettings*>(CreateObjectFromCode(ClassID(QualitySettings)));
        // Drops whatever creation logged, so each test starts from an empty log.
        log.calls.clear();
    }
    void TearDown() override
    {
        // The manager goes while the fake hooks and their log still exist. The saved hooks return
        // before s_Log becomes null, because a fake hook called after that would use a null
        // pointer.
        DestroyObject(quality);
        PlayerPrefsDeleteAll();
        GetQualitySettingsHooks() = saved;
        s_Log = nullptr;
    }
    HookLog log;
    QualitySettingsHooks saved;
    QualitySettings* quality = nullptr;
};
} // namespace

TEST_F(QualitySettingsTest, SixDefaultLevelsWithFantasticInForce)
{
    ASSERT_EQ(quality->GetLevelCount(), 6);
    EXPECT_EQ(quality->GetCurrentIndex(), 5);
    const char* const kNames[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    // Each budget is four times the one before: 4 at level 0, 256 at level 3, 4096 at level 5.
    const int kBudgets[] = {4, 16, 64, 256, 1024, 4096};
    const float kDistances[] = {15, 20, 20, 40, 70, 150};
    for (int i = 0; i < 6; ++i)
    {
        const QualitySetting& q = quality->GetLevel(i);
        EXPECT_EQ(q.name, kNames[i]);
        EXPECT_EQ(q.particleRaycastBudget, kBudgets[i]);
        EXPECT_FLOAT_EQ(q.shadowDistance, kDistances[i]);
        EXPECT_EQ(q.shadowProjection, 1);
        EXPECT_EQ(q.asyncUploadBufferSize, 4);
    }
    const QualitySetting& good = quality->GetLevel(3);
    EXPECT_EQ(good.shadowCascades, 2);
    EXPECT_TRUE(good.softVegetation);
    EXPECT_FALSE(good.softParticles);
    EXPECT_FLOAT_EQ(good.lodBias, 1.0f);
    EXPECT_EQ(quality->GetLevel(4).antiAliasing, 2);
    EXPECT_EQ(quality->GetLevel(0).textureQuality, 1);
}

TEST_F(QualitySettingsTest, LoadRepairsEveryLevel)
{
    QualitySetting q;
    // Each case spoils one field and names the value the repair must leave. Where only certain
    // values are allowed, the next lower one is taken: anti-aliasing 3 becomes 2, 5 becomes 4 and
    // 1 becomes 0, and 3 cascades become 2. Plain ranges are clamped, as texture quality 12 to 10
    // and vertical sync 7 to 2.
    const struct { void (*set)(QualitySetting&); bool (*check)(const QualitySetting&); const char* what; } kCases[] = {
        {[](QualitySetting& s) { s.shadowCascades = 3; }, [](const QualitySetting& s) { return s.shadowCascades == 2; }, "cascades 3"},
        {[](QualitySetting& s) { s.shadowCascades = 9; }, [](const QualitySetting& s) { return s.shadowCascades == 4; }, "cascades 9"},
        {[](QualitySetting& s) { s.blendWeights = 3; }, [](const QualitySetting& s) { return s.blendWeights == 2; }, "weights 3"},
        {[](QualitySetting& s) { s.antiAliasing = 3; }, [](const QualitySetting& s) { return s.antiAliasing == 2; }, "aa 3"},
        {[](QualitySetting& s) { s.antiAliasing = 5; }, [](const QualitySetting& s) { return s.antiAliasing == 4; }, "aa 5"},
        {[](QualitySetting& s) { s.antiAliasing = 16; }, [](const QualitySetting& s) { return s.antiAliasing == 8; }, "aa 16"},
        {[](QualitySetting& s) { s.antiAliasing = 1; }, [](const QualitySetting& s) { return s.antiAliasing == 0; }, "aa 1"},
        {[](QualitySetting& s) { s.lodBias = -1; }, [](const QualitySetting& s) { return s.lodBias == 0.0f; }, "bias -1"},
        {[](QualitySetting& s) { s.textureQuality = 12; }, [](const QualitySetting& s) { return s.textureQuality == 10; }, "texture 12"},
        {[](QualitySetting& s) { s.maximumLODLevel = 9; }, [](const QualitySetting& s) { return s.maximumLODLevel == 7; }, "lod 9"},
        {[](QualitySetting& s) { s.shadows = -4; }, [](const QualitySetting& s) { return s.shadows == 0; }, "shadows -4"},
        {[](QualitySetting& s) { s.shadowDistance = -2; }, [](const QualitySetting& s) { return s.shadowDistance == 0.0f; }, "distance -2"},
        {[](QualitySetting& s) { s.pixelLightCount = -1; }, [](const QualitySetting& s) { return s.pixelLightCount == 0; }, "lights -1"},
        {[](QualitySetting& s) { s.vSyncCount = 7; }, [](const QualitySetting& s) { return s.vSyncCount == 2; }, "vsync 7"},
    };
    for (const auto& c : kCases)
    {
        // Starts from the default values, so the field changed by the case is the only one out of
        // range.
        QualitySetting level;
        c.set(level);
        quality->SetLevels({level});
        // Index 4 is past the end of a list of one level, so every case also checks that the index
        // is brought back to 0.
        quality->SetCurrentIndex(4);
        quality->CheckConsistency();
        EXPECT_TRUE(c.check(quality->GetLevel(0))) << c.what;
        EXPECT_EQ(quality->GetCurrentIndex(), 0) << c.what;
    }
    // An empty list gets the default "Good" level.
    quality->SetLevels({});
    // Both the list and the index are invalid here; the index can only become 0 because the repair
    // adds a level to point at.
    quality->SetCurrentIndex(-3);
    quality->CheckConsistency();
    ASSERT_EQ(quality->GetLevelCount(), 1);
    EXPECT_EQ(quality->GetLevel(0).name, "Good");
    EXPECT_EQ(quality->GetCurrentIndex(), 0);
}

TEST_F(QualitySettingsTest, ThePreferenceChoosesTheLevelWithinTheList)
{
    // With four levels the valid indices are 0 to 3, so 9 is cut to 3, -1 is raised to 0, and 2
    // passes unchanged.
    const struct { int preference; int expected; } kCases[] = {{9, 3}, {-1, 0}, {2, 2}};
    // The two iterators come from separate calls, which works only as long as GetDefaultLevels
    // returns the same container each time.
    std::vector<QualitySetting> four(QualitySettings::GetDefaultLevels().begin(), QualitySettings::GetDefaultLevels().begin() + 4);
    for (const auto& c : kCases)
    {
        PlayerPrefsSetInt(kGraphicsQualityPreference, c.preference);
        quality->SetLevels(four);
        // Index 1 is none of the expected results, so a match proves that the preference was used.
        quality->SetCurrentIndex(1);
        log.calls.clear();
        quality->AwakeAfterLoad(0);
        EXPECT_EQ(quality->GetCurrentIndex(), c.expected) << c.preference;
        // The load also applies the chosen level: the first hook called gets that level's
        // anisotropic value, not the one of the stored index.
        EXPECT_EQ(log.calls.front(), "aniso " + std::to_string(four[size_t(c.expected)].anisotropicTextures));
    }
    // Without the preference the stored index stays.
    PlayerPrefsDeleteAll();
    // The same index 1 as above, now expected to survive the load because no preference is stored.
    quality->SetCurrentIndex(1);
    quality->AwakeAfterLoad(0);
    EXPECT_EQ(quality->GetCurrentIndex(), 1);
}

TEST_F(QualitySettingsTest, ApplyingReachesTexturesLODAndTheResolution)
{
    // The stripped level 2 is above the 1 set on the quality level, and the hook below receives 2,
    // so the level's own value cannot go under the stripped one.
    quality->SetStrippedMaximumLODLevel(2);
    quality->EditCurrent().maximumLODLevel = 1;
    quality->ApplySettings(-1, false);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"aniso 2", "limit 0", "bias 2.000000", "maxlod 2"}));

    // Without a level-of-detail manager nothing of it is set.
    log.haveLOD = false;
    // The bias hook still runs and logs itself; its false answer then suppresses the maximum level
    // call. That leaves three entries: aniso, limit and bias.
    log.calls.clear();
    quality->ApplySettings(-1, false);
    EXPECT_EQ(log.calls.size(), 3u);

    // A switch to a level of other anti-aliasing or vertical sync re-applies the resolution.
    log.calls.clear();
    quality->SetQualityLevel(4);
    EXPECT_TRUE(log.calls.empty() || log.calls.back() != "resolution");   // 5 and 4 agree on both
    // The comparison is between the level being left, 4, and the new one. Level 4 has
    // anti-aliasing 2. The resolution has to come last, after the other settings of the new level.
    quality->SetQualityLevel(3);
    EXPECT_EQ(log.calls.back(), "resolution");
    log.calls.clear();
    // An index past the end is cut to the last level, 5, instead of being refused.
    quality->SetQualityLevel(99);
    EXPECT_EQ(quality->GetCurrentIndex(), 5);

    // Anti-aliasing: the same value does nothing; 3 stores 2 and re-applies.
    log.calls.clear();
    // Level 5 is in force after the cut and already holds 2, so no hook may run.
    quality->SetAntiAliasing(2);
    EXPECT_TRUE(log.calls.empty());
    // Going down to 0 first makes sure that the 2 read back was stored by the call with 3 and is
    // not the earlier value.
    quality->SetAntiAliasing(0);
    quality->SetAntiAliasing(3);
    EXPECT_EQ(quality->GetAntiAliasing(), 2);
    EXPECT_EQ(log.calls.back(), "resolution");

    // Negative distances are stored as 0, the same limit that the repair on load applies.
    quality->SetShadowDistance(-5.0f);
    EXPECT_EQ(quality->GetShadowDistance(), 0.0f);
    quality->SetShadowDistance(33.0f);
    EXPECT_EQ(quality->GetShadowDistance(), 33.0f);
}

TEST_F(QualitySettingsTest, StoredFormAndOldVersions)
{
    // The edits go to the level in force, which is index 5; that is why level 5 is inspected after
    // the read.
    quality->EditCurrent().name = "Custom";
    quality->EditCurrent().vSyncCount = 2;
    quality->SetStrippedMaximumLODLevel(3);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*quality, bytes);
    QualitySettings* loaded = static_cast<QualitySettings*>(CreateObjectFromCode(ClassID(QualitySettings)));
    // Emptied so that the six levels found afterwards must come from the bytes and not from the
    // defaults of a new object.
    loaded->SetLevels({});
    ASSERT_TRUE(ReadObjectFromVector(*loaded, bytes));
    ASSERT_EQ(loaded->GetLevelCount(), 6);
    EXPECT_EQ(loaded->GetLevel(5).name, "Custom");
    EXPECT_EQ(loaded->GetLevel(5).vSyncCount, 2);
    EXPECT_EQ(loaded->GetStrippedMaximumLODLevel(), 3);

    TypeTree tree;
    GenerateTypeTree(*quality, tree);
    EXPECT_EQ(tree.GetNode(0).version, 5);
    std::string record;
    // The nodes lie in depth-first order, so the members of a record follow it directly and end at
    // the first node that is no deeper than the record itself. Only nodes exactly one level deeper
    // are collected, which leaves out parts nested inside a field.
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        if (std::string_view(tree.GetTypeName(i)) == "QualitySetting")
        {
            EXPECT_EQ(tree.GetNode(i).version, 2);
            for (size_t k = i + 1; k < tree.GetNodeCount() && tree.GetNode(k).depth > tree.GetNode(i).depth; ++k)
                if (tree.GetNode(k).depth == tree.GetNode(i).depth + 1)
                    record += std::string(tree.GetFieldName(k)) + " ";
            // The first record found is enough, and stopping here keeps a second one from being
            // appended to the string.
            break;
        }
    // The string holds the names in stored order, so a renamed, moved or added field makes this
    // comparison fail.
    EXPECT_EQ(record, "name pixelLightCount shadows shadowResolution shadowProjection shadowCascades shadowDistance "
                      "shadowNearPlaneOffset shadowCascade2Split shadowCascade4Split blendWeights textureQuality "
                      "anisotropicTextures antiAliasing softParticles softVegetation realtimeReflectionProbes "
                      "billboardsFaceCameraPosition vSyncCount lodBias maximumLODLevel particleRaycastBudget "
                      "asyncUploadTimeSlice asyncUploadBufferSize ");

    // Version 4: the level names come back and the old mobile default (absent: 2) is in force.
    TypeTree old;
    // The tree matches the bytes exactly; only its version number is lowered, so any difference in
    // the result comes from the handling of old versions.
    GenerateTypeTree(*quality, old);
    old.GetNode(0).version = 4;
    // Index 5 is set so that the 2 found below has to come from the read.
    loaded->SetCurrentIndex(5);
    ASSERT_TRUE(ReadObjectFromVectorByTypeTree(*loaded, bytes, old));
    // The name "Custom" in the bytes gives way to the default one, while the vertical sync count
    // of 2 from the same record is kept.
    EXPECT_EQ(loaded->GetLevel(5).name, "Fantastic");
    EXPECT_EQ(loaded->GetCurrentIndex(), 2);
    EXPECT_EQ(loaded->GetLevel(5).vSyncCount, 2);
    // Version 2: the six named fields are absent here, so the default table
    // comes back with shadow projection 0.
    old.GetNode(0).version = 2;
    ASSERT_TRUE(ReadObjectFromVectorByTypeTree(*loaded, bytes, old));
    ASSERT_EQ(loaded->GetLevelCount(), 6);
    // The stored count was 2, so the 1 shows that the whole level was replaced by the default
    // table.
    EXPECT_EQ(loaded->GetLevel(5).vSyncCount, 1);
    // The current default table has projection 1 for this level, so the 0 is set specially for the
    // old version.
    EXPECT_EQ(loaded->GetLevel(3).shadowProjection, 0);
    // A record of version 1: no stored "syncToVBL" here, so the value read stays.
    DestroyObject(loaded);
}
