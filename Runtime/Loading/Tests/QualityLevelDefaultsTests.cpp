/*
 * Pins the field values of a default-constructed quality level and the class identity of the
 * settings manager. The first test needs no manager object, and the second only asks the class
 * registry.
 */
#include <gtest/gtest.h>

#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Objects/ClassRegistry.h"

TEST(QualityLevelDefaults, ANewLevelIsTheFastestLevelsValues)
{
    const QualitySetting q;
    EXPECT_EQ(q.name, "Fastest");
    EXPECT_EQ(q.pixelLightCount, 0);
    EXPECT_EQ(q.shadows, 0);
    EXPECT_EQ(q.shadowResolution, 0);
    EXPECT_EQ(q.shadowProjection, 1);
    EXPECT_EQ(q.shadowCascades, 1);
    EXPECT_EQ(q.shadowDistance, 15.0f);
    EXPECT_EQ(q.shadowNearPlaneOffset, 2.0f);
    // The splits are compared exactly, not within a tolerance, so the defaults must be the same
    // float values as these quotients, such as 1.0f / 15.0f.
    EXPECT_EQ(q.shadowCascade2Split, 1.0f / 3.0f);
    EXPECT_EQ(q.shadowCascade4Split.x, 1.0f / 15.0f);
    EXPECT_EQ(q.shadowCascade4Split.y, 0.2f);
    EXPECT_EQ(q.shadowCascade4Split.z, 7.0f / 15.0f);
    EXPECT_EQ(q.blendWeights, 1);
    EXPECT_EQ(q.textureQuality, 1);
    EXPECT_EQ(q.anisotropicTextures, 0);
    EXPECT_EQ(q.antiAliasing, 0);
    EXPECT_EQ(q.vSyncCount, 0);
    EXPECT_FALSE(q.softParticles);
    EXPECT_FALSE(q.softVegetation);
    EXPECT_FALSE(q.realtimeReflectionProbes);
    EXPECT_FALSE(q.billboardsFaceCameraPosition);
    EXPECT_EQ(q.lodBias, 0.3f);
    EXPECT_EQ(q.maximumLODLevel, 0);
    EXPECT_EQ(q.particleRaycastBudget, 4);
    EXPECT_EQ(q.asyncUploadTimeSlice, 2);
    EXPECT_EQ(q.asyncUploadBufferSize, 4);
}

TEST(QualityLevelDefaults, TheManagerIsRegisteredUnderItsNameAfterItsBase)
{
    EXPECT_EQ(ClassID(QualitySettings), 47);
    // The lookup by name must lead to the same identifier as the type does; the next check needs
    // the base class registered too.
    EXPECT_EQ(ClassNameToIDFromChars("QualitySettings"), 47);
    EXPECT_TRUE(IsDerivedFrom(47, ClassNameToIDFromChars("GlobalGameManager")));
}
