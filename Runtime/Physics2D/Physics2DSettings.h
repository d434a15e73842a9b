#pragma once
// Slot 16: the 2D world's gravity, solver iterations, tuning values, query rules
// and the layer collision matrix. Loading applies the gravity and the tuning.
#include <cstdint>
#include <vector>

#include "Runtime/Loading/Settings/SettingsTypes.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialize/PPtr.h"

struct PhysicsMaterial2DReferenceTarget
{
    static constexpr int32_t kClassID = 62;
    static const char* GetClassStringStatic() { return "PhysicsMaterial2D"; }
};

// The simulation's tuning values. This Box2D build keeps its own as compile-time
// constants, so the module keeps them here and applies what the library takes at
// run time (the velocity threshold goes on each fixture).
struct Physics2DTuning
{
    float velocityThreshold = 1.0f;
    float maxLinearCorrection = 0.2f;
    float maxAngularCorrection = 8.0f * 0.017453292f;
    float maxTranslation = 100.0f;
    float maxTranslationSquared = 100.0f * 100.0f;
    float maxRotation = 360.0f * 0.017453292f;
    float maxRotationSquared = (360.0f * 0.017453292f) * (360.0f * 0.017453292f);
    float baumgarte = 0.2f;
    float toiBaumgarte = 0.75f;
    float timeToSleep = 0.5f;
    float linearSleepTolerance = 0.01f;
    float angularSleepTolerance = 2.0f * 0.017453292f;
    float linearSlop = 0.01f;
};
Physics2DTuning& GetPhysics2DTuning();

class Physics2DSettings : public GlobalGameManager
{
    ORVAN_DECLARE_OBJECT(Physics2DSettings, GlobalGameManager)
    ORVAN_DECLARE_SERIALIZE(Physics2DSettings)
public:
    Physics2DSettings(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;

    void ApplyGravity();
    void ApplyTuning() const;
    // True when the two layers do not collide; a layer outside 0..31 logs and collides.
    bool GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const;

    SettingsVector2 m_Gravity;
    PPtr<PhysicsMaterial2DReferenceTarget> m_DefaultMaterial;
    int32_t m_VelocityIterations = 8;
    int32_t m_PositionIterations = 3;
    float m_VelocityThreshold = 1.0f;
    float m_MaxLinearCorrection = 0.2f;
    float m_MaxAngularCorrection = 8.0f;
    float m_MaxTranslationSpeed = 100.0f;
    float m_MaxRotationSpeed = 360.0f;
    float m_MinPenetrationForPenalty = 0.01f;
    float m_BaumgarteScale = 0.2f;
    float m_BaumgarteTimeOfImpactScale = 0.75f;
    float m_TimeToSleep = 0.5f;
    float m_LinearSleepTolerance = 0.01f;
    float m_AngularSleepTolerance = 2.0f;
    bool m_QueriesHitTriggers = true;
    bool m_QueriesStartInColliders = true;
    bool m_ChangeStopsCallbacks = false;
    std::vector<uint32_t> m_LayerCollisionMatrix;

protected:
    ~Physics2DSettings() override {}
};

// The manager of slot 16; without one (a build whose managers file has none) the
// defaults of a reset manager answer.
const Physics2DSettings& GetPhysics2DSettings();
Physics2DSettings* GetPhysics2DSettingsIfExists();
