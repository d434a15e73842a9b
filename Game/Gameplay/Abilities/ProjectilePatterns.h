#pragma once
// Behaviours on a character that shower the area around it with projectiles on
// a timer: a random scatter (rain), growing rings and a growing cone. Each
// launch takes a projectile from the gameplay pool and launches it upwards
// from the point with a copy of the behaviour's settings (tests replace it).
#include <cstdint>
#include <functional>
#include <memory>

#include "Game/Gameplay/Combat/Projectile.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class Character;

class ProjectilePattern : public OrvanEngine::MonoBehaviour
{
public:
    // Launches one projectile of the owner from the point, heading up.
    using Launcher = std::function<void(Character* owner, const ProjectileSettings& settings, OrvanEngine::Vector3 point)>;
    static Launcher& Launch();
    // From the pool, active, launched straight up.
    static void LaunchFromPool(Character* owner, const ProjectileSettings& settings, OrvanEngine::Vector3 point);

    Character* Owner = nullptr;
    // What every launched projectile carries; none is the null-reference error at the launch.
    std::shared_ptr<ProjectileSettings> Settings;

    virtual int32_t get_Kind() const = 0;
    void Start();
    void Update();
    // Armed again: the next update fires at once.
    virtual void Rearm();
    virtual void Tick(float elapsed) = 0;

protected:
    OrvanEngine::Vector3 Centre() const;
    void LaunchAt(OrvanEngine::Vector3 point) const;
    virtual float Interval() const = 0;

    CountdownTimer m_Interval;
};

class ProjectileRain final : public ProjectilePattern
{
public:
    int32_t get_Kind() const override { return 1; }
    void Tick(float elapsed) override;

protected:
    float Interval() const override;
};

class ProjectileRingWaves final : public ProjectilePattern
{
public:
    int32_t get_Kind() const override { return 2; }
    void Rearm() override;
    void Tick(float elapsed) override;
    int32_t get_WavesFired() const { return m_Waves; }

protected:
    float Interval() const override;

private:
    int32_t m_Waves = 0;
};

class ProjectileConeWaves final : public ProjectilePattern
{
public:
    int32_t get_Kind() const override { return 3; }
    void Rearm() override;
    void Tick(float elapsed) override;

protected:
    float Interval() const override;

private:
    OrvanEngine::Vector3 m_Base{0, 0, 1};
    int32_t m_Waves = 0;
};

void RegisterProjectilePatternClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
