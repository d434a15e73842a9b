/*
 * Keeps the 2D physics settings, reads and writes them by name, clamps them to usable ranges and
 * hands them to the running simulation. InitializeClass creates the world before any settings are
 * applied to it, because ApplyGravity has no effect without a world. After a load, AwakeAfterLoad
 * sends gravity to Physics2DWorld and copies the tuning values into the shared record behind
 * GetPhysics2DTuning. Angles are kept in degrees in the settings and become radians on that copy.
 * Code that needs settings when no manager exists gets a lazily made default record.
 */
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <algorithm>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// Pi divided by 180, so 360 degrees becomes about 6.2832 radians.
constexpr float kPhysics2DDegreesToRadians = 0.017453292f;

// The floor of 1e-4 turns zero and negative inputs into a small positive value. With a high of
// 1e6, 0 becomes 0.0001 and 2e6 becomes 1e6.
float ClampTuning(float v, float high) { return std::min(std::max(v, 1e-4f), high); }

// The two unload callbacks differ in signature, hence two wrappers around one action. They are
// named functions so that CleanupClass can unregister the same pointers.
void Physics2DRecreateWorldAfterUnload() { Physics2DWorld::RecreateIfEmpty(); }
void Physics2DRecreateWorldAfterSceneUnload(int) { Physics2DWorld::RecreateIfEmpty(); }
} // namespace

// The record is built on the first call with the defaults of its struct. Callers share this one
// mutable instance, so a write through the reference is seen by all of them.
Physics2DTuning& GetPhysics2DTuning()
{
    static Physics2DTuning s_Tuning;
    return s_Tuning;
}

Physics2DSettings::Physics2DSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_Gravity.x = 0.0f;
    m_Gravity.y = -9.81f;
    // One row of 32 bits per layer; with all bits set, every pair of layers collides.
    m_LayerCollisionMatrix.assign(32, 0xffffffffu);
}

template <class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Raising this number goes together with the StoredVersionAtMost check below, which picks the
    // field names for older data.
    transfer.SetVersion(2);
    transfer.Transfer(m_Gravity, "m_Gravity", 0x200000);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    bool readOldNames = false;
    // The compile-time test means that only transfer types reading by type tree need to offer
    // StoredVersionAtMost. For the others readOldNames stays false and the current names are used.
    if constexpr (TransferFunction::kIsReadingByTypeTree)
        readOldNames = transfer.StoredVersionAtMost(1);
    if (readOldNames)
    {
        // Data of version 1 holds these two flags under their Raycasts names. They land in the
        // same members, so the rest of the code sees no difference.
        transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
        transfer.Transfer(m_QueriesStartInColliders, "m_RaycastsStartInColliders");
    }
    else
    {
        transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
        transfer.Transfer(m_QueriesStartInColliders, "m_QueriesStartInColliders");
    }
    transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks", 0x4000);
    // Alignment follows the run of bools and comes before the array, so moving a field across this
    // call changes the stored layout.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
}

ORVAN_IMPLEMENT_SERIALIZE(Physics2DSettings)

void Physics2DSettings::InitializeClass()
{
    // The rename of m_DeleteStopsCallbacks is in the shared rename table.
    GetEngineCallbacks().oldScenesUnloaded.Register(&Physics2DRecreateWorldAfterUnload);
    GetEngineCallbacks().sceneUnloaded.Register(&Physics2DRecreateWorldAfterSceneUnload);
    // The world starts with a built-in gravity; the value from the settings replaces it when
    // AwakeAfterLoad runs.
    Physics2DWorld::Create();
}

void Physics2DSettings::CleanupClass()
{
    // The callbacks are removed before the world goes, so a later scene unload no longer calls
    // into this module.
    GetEngineCallbacks().oldScenesUnloaded.Unregister(&Physics2DRecreateWorldAfterUnload);
    GetEngineCallbacks().sceneUnloaded.Unregister(&Physics2DRecreateWorldAfterSceneUnload);
    Physics2DWorld::Destroy();
}

void Physics2DSettings::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    ApplyGravity();
    ApplyTuning();
}

void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // The solver gets at least one iteration of each kind: a stored 0 or -5 becomes 1. There is no
    // upper limit here.
    m_VelocityIterations = std::max(m_VelocityIterations, 1);
    m_PositionIterations = std::max(m_PositionIterations, 1);
    m_VelocityThreshold = ClampTuning(m_VelocityThreshold, 1e6f);
    m_MaxLinearCorrection = ClampTuning(m_MaxLinearCorrection, 1e6f);
    m_MaxAngularCorrection = ClampTuning(m_MaxAngularCorrection, 1e6f);
    m_MaxTranslationSpeed = ClampTuning(m_MaxTranslationSpeed, 1e6f);
    m_MaxRotationSpeed = ClampTuning(m_MaxRotationSpeed, 1e6f);
    // The cap is 1 here instead of 1e6; ApplyTuning passes this value on as linearSlop.
    m_MinPenetrationForPenalty = ClampTuning(m_MinPenetrationForPenalty, 1.0f);
    m_BaumgarteScale = ClampTuning(m_BaumgarteScale, 1e6f);
    m_BaumgarteTimeOfImpactScale = ClampTuning(m_BaumgarteTimeOfImpactScale, 1e6f);
    m_TimeToSleep = ClampTuning(m_TimeToSleep, 1e6f);
    m_LinearSleepTolerance = ClampTuning(m_LinearSleepTolerance, 1e6f);
    m_AngularSleepTolerance = ClampTuning(m_AngularSleepTolerance, 1e6f);
    // A short stored matrix would leave layers without a row: pad with colliding rows.
    if (m_LayerCollisionMatrix.size() < 32)
        m_LayerCollisionMatrix.resize(32, 0xffffffffu);
}

void Physics2DSettings::Reset()
{
    Super::Reset();
    m_Gravity.x = 0.0f;
    m_Gravity.y = -9.81f;
    m_DefaultMaterial = PPtr<PhysicsMaterial2DReferenceTarget>();
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_MinPenetrationForPenalty = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_QueriesHitTriggers = true;
    m_QueriesStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    // This has to follow the assignments above, since ApplyTuning copies the members as they are
    // at the call. The layer matrix is not part of the tuning record, so it may be filled
    // afterwards.
    ApplyTuning();
    m_LayerCollisionMatrix.assign(32, 0xffffffffu);
}

void Physics2DSettings::ApplyGravity() { Physics2DWorld::SetGravity(Vector2f(m_Gravity.x, m_Gravity.y)); }

void Physics2DSettings::ApplyTuning() const
{
    Physics2DTuning& t = GetPhysics2DTuning();
    t.velocityThreshold = m_VelocityThreshold;
    t.maxLinearCorrection = m_MaxLinearCorrection;
    // The default of 8 degrees is stored as about 0.1396 radians.
    t.maxAngularCorrection = m_MaxAngularCorrection * kPhysics2DDegreesToRadians;
    t.maxTranslation = m_MaxTranslationSpeed;
    t.maxTranslationSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    t.maxRotation = m_MaxRotationSpeed * kPhysics2DDegreesToRadians;
    // Squares the converted value, so the result is in radians squared: 360 degrees gives 6.2832
    // and then about 39.478. Squaring the degrees first would give a limit in the wrong unit.
    t.maxRotationSquared = t.maxRotation * t.maxRotation;
    t.baumgarte = m_BaumgarteScale;
    t.toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    t.timeToSleep = m_TimeToSleep;
    t.linearSleepTolerance = m_LinearSleepTolerance;
    t.angularSleepTolerance = m_AngularSleepTolerance * kPhysics2DDegreesToRadians;
    t.linearSlop = m_MinPenetrationForPenalty;
}

// Bit layerB of row layerA is set when the two collide, so a clear bit means ignore. With row 3
// equal to 0xffffffdf, bit 5 is clear: the pair (3, 5) returns true and (3, 4) returns false. Only
// the row of layerA is read, so the answer for swapped arguments comes from another row.
bool Physics2DSettings::GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const
{
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31)
    {
        ErrorString(FormatString("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", 31).c_str());
        return false;
    }
    // The matrix can be shorter than 32 rows until CheckConsistency has padded it; a missing row
    // counts as colliding, the same as the padding.
    if (static_cast<size_t>(layerA) >= m_LayerCollisionMatrix.size())
        return false;
    return (m_LayerCollisionMatrix[static_cast<size_t>(layerA)] & (1u << layerB)) == 0;
}

Physics2DSettings* GetPhysics2DSettingsIfExists() { return static_cast<Physics2DSettings*>(GetManagerIfExists(kPhysics2DSettings)); }

// The manager is looked up on every call, so one that appears later takes over from the defaults.
// The static initializer below runs once, on the first call that finds no manager.
const Physics2DSettings& GetPhysics2DSettings()
{
    if (Physics2DSettings* s = GetPhysics2DSettingsIfExists())
        return *s;
    // Defaults without a stored manager: one record, made once. Where the class has
    // no factory (its module was added after the classes were set up) the record is
    // made directly, outside the object table: it is only read.
    static Physics2DSettings* s_Defaults = [] {
        auto* d = static_cast<Physics2DSettings*>(CreateObjectFromCode(ClassID(Physics2DSettings)));
        // Nothing refers to the record, so unloading unused assets (after a single-mode
        // scene load) would free it while the world still reads it.
        constexpr uint32_t kDontUnloadUnusedAsset = 32;
        // The flag is added to those already set, so other hide flags are kept.
        if (d)
            d->SetHideFlags(d->GetHideFlags() | kDontUnloadUnusedAsset);
        if (!d)
            d = static_cast<Physics2DSettings*>(ProduceHelper<Physics2DSettings>(kMemBaseObject, kCreateObjectFromNonMainThread));
        return d;
    }();
    return *s_Defaults;
}
