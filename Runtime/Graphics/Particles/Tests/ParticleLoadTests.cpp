// Stored particle systems and renderers, whole and damaged, through the three readers and
// then one update and one geometry job, as the fuzz target runs them: whatever the bytes
// hold, the load repairs or refuses it and the update and the quads stay within bounds.
#include <gtest/gtest.h>

#include "Runtime/Graphics/Particles/Fuzz/ParticleBytesCheck.h"
#include "Runtime/Graphics/Particles/ParticlesModule.h"

namespace
{
void WriteSample(dynamic_array<uint8_t>& systemBytes, dynamic_array<uint8_t>& rendererBytes)
{
    ParticleSystem* s = CreateObjectFromCode<ParticleSystem>();
    s->GetSettings().autoRandomSeed = false;
    s->GetSettings().randomSeed = 9;
    s->Emission().rate = MinMaxCurve(200.0f);
    s->Emission().m_BurstCount = 2;
    s->Emission().burstMinCount[0] = 5;
    s->Emission().burstMaxCount[0] = 12;
    s->Shape().type = kShapeHemisphere;
    s->Size().enabled = true;
    s->Color().enabled = true;
    s->UV().enabled = true;
    s->UV().tilesX = s->UV().tilesY = 2;
    s->Velocity().enabled = true;
    s->Rotation().enabled = true;
    s->Force().enabled = true;
    s->Initial().gravityModifier = 1.0f;
    s->Initial().size3D = true;
    WriteObjectToVector(*s, systemBytes);
    DestroyObject(s);
    ParticleSystemRenderer* r = CreateObjectFromCode<ParticleSystemRenderer>();
    r->GetRenderSettingsForWrite().renderMode = kParticleStretch;
    r->GetRenderSettingsForWrite().sortMode = 1;
    WriteObjectToVector(*r, rendererBytes);
    DestroyObject(r);
}
} // namespace

TEST(ParticleLoad, StoredAndDamagedRecordsLoadCleanlyAndRunOneUpdateAndOneGeometryJob)
{
    dynamic_array<uint8_t> systemBytes(kMemTempAlloc), rendererBytes(kMemTempAlloc);
    WriteSample(systemBytes, rendererBytes);
    ASSERT_FALSE(systemBytes.empty());
    for (int reader = 0; reader < 3; ++reader)
    {
        const size_t left = particle_bytes_check::ReadAndRun(systemBytes, rendererBytes, reader);
        // Reading the stored bytes swapped or by their own tree gives a copy that still emits.
        if (reader != 1)
        {
            EXPECT_GT(left, 0u) << "reader " << reader;
        }
    }
    // Damage: a few bytes flipped at places a fixed generator picks, many rounds.
    ParticleRandomState damage;
    damage.Seed(2024);
    for (int round = 0; round < 300; ++round)
    {
        dynamic_array<uint8_t> s = systemBytes, r = rendererBytes;
        const int flips = 1 + static_cast<int>(damage.Next() % 6);
        for (int f = 0; f < flips; ++f)
        {
            s[damage.Next() % s.size()] ^= static_cast<uint8_t>(1 + damage.Next() % 255);
            r[damage.Next() % r.size()] ^= static_cast<uint8_t>(1 + damage.Next() % 255);
        }
        // Cut records too: a count stored at the end refers past the data.
        if (round % 7 == 0)
            s.resize(s.size() - 1 - damage.Next() % (s.size() / 2));
        for (int reader = 0; reader < 3; ++reader)
            EXPECT_LE(particle_bytes_check::ReadAndRun(s, r, reader), static_cast<size_t>(kMaxParticlesPerSystem)) << "round " << round;
    }
}
