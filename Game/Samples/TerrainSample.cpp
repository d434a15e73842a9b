#include "Game/Samples/TerrainSample.h"

#include <cstdio>
#include <string>

#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Terrain.h"

namespace Game
{
void TerrainSample::Update()
{
    if (m_Logged)
        return;
    m_Logged = true;
    const OrvanEngine::Ref<OrvanEngine::Terrain> terrain = get_gameObject()->GetComponent<OrvanEngine::Terrain>();
    const OrvanEngine::Ref<OrvanEngine::TerrainData> data = terrain ? terrain->get_terrainData() : OrvanEngine::Ref<OrvanEngine::TerrainData>();
    if (!data)
    {
        OrvanEngine::Debug::Log("TerrainSample: no terrain data");
        return;
    }
    const int32_t width = data->get_heightmapWidth(), height = data->get_heightmapHeight();
    const OrvanEngine::Vector3 size = data->get_size();
    const OrvanEngine::Vector3 at = terrain->GetPosition();
    char text[200];
    std::snprintf(text, sizeof(text), "TerrainSample: %s is %d x %d samples, size (%.4f, %.4f, %.4f) at (%.2f, %.2f, %.2f)",
                  data->get_name()->ToUTF8().c_str(), static_cast<int>(width), static_cast<int>(height), static_cast<double>(size.x),
                  static_cast<double>(size.y), static_cast<double>(size.z), static_cast<double>(at.x), static_cast<double>(at.y),
                  static_cast<double>(at.z));
    OrvanEngine::Debug::Log(text);
    const OrvanEngine::Ref<OrvanEngine::ArrayBase> heights = data->GetHeights(0, 0, width, height);
    if (!heights)
        return;
    const float* values = static_cast<const float*>(heights->Data());
    // Rows of z, columns of x: element z * width + x.
    const int32_t step = width > 8 ? (width - 1) / 8 : 1;
    for (int32_t z = 0; z < height; z += step)
    {
        std::string line = "TerrainSample: heights at z " + std::to_string(z) + ":";
        for (int32_t x = 0; x < width; x += step)
        {
            std::snprintf(text, sizeof(text), " %.6f", static_cast<double>(values[static_cast<size_t>(z) * static_cast<size_t>(width) + static_cast<size_t>(x)]));
            line += text;
        }
        OrvanEngine::Debug::Log(line);
    }
}
} // namespace Game
