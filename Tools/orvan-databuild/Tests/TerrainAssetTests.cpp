// Terrains described in the assets: the builder's checks of a description, each
// refusal naming its field, and the heights a description gives.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Testing/LogCapture.h"
#include "Tools/orvan-databuild/DataBuilder.h"
#include "Tools/orvan-databuild/TerrainAssets.h"

TEST(TerrainAssets, DescriptionsAreCheckedFieldByField)
{
    InitializeDataBuildClasses();
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
    struct Case
    {
        std::string json;
        const char* error;   // null: accepted
    };
    const std::string flat = R"("size": [10, 5, 10], "heights": {"base": 0.5})";
    const Case table[] = {
        {"[1]", "not a JSON object"},
        {R"({"resolution": 17, "size": [10, 5, 10], "heights": {}, "trees": []})", "field trees: not a field of a terrain"},
        {"{\"resolution\": 16, " + flat + "}", "field resolution: 16 is not 16 x 2^n + 1 between 17 and 4097"},
        {"{\"resolution\": 8193, " + flat + "}", "field resolution: 8193 is not 16 x 2^n + 1 between 17 and 4097"},
        {R"({"resolution": 17, "size": [10, 0, 10], "heights": {}})", "field size: three finite positive numbers up to 1000000 (width, full height, length)"},
        {R"({"resolution": 17, "size": [10, 5], "heights": {}})", "field size: three finite positive numbers up to 1000000 (width, full height, length)"},
        {R"({"resolution": 17, "size": [10, 5, 10], "heights": {"base": 1.5}})", "field heights.base: a number from 0 to 1"},
        {R"({"resolution": 17, "size": [10, 5, 10], "heights": {"sines": [{"amplitude": "x"}]}})",
         "field heights.sines[0].amplitude: a finite number"},
        {R"({"resolution": 17, "size": [10, 5, 10], "heights": {"sines": [{"frequency": [1]}]}})",
         "field heights.sines[0].frequency: two finite numbers (along x and z, per world unit)"},
        {R"({"resolution": 17, "size": [10, 5, 10], "heights": {"rows": [[0.5]]}})", "field heights.rows: 17 rows"},
        {R"({"resolution": 17, "size": [10, 5, 10], "heights": {"rows": [], "base": 0}})", "field heights.rows: listed rows take no base or sines"},
        {R"({"resolution": 17, "size": [10, 5, 10], "heights": {"slope": 1}})", "field heights.slope: not a field of the heights"},
        {"{\"resolution\": 17, " + flat + "}", nullptr},
    };
    for (const Case& c : table)
    {
        SerializedFileBuilder file("terraincases.assets");
        std::string error;
        LogCapture quiet;
        int64_t local = 1;
        TerrainData* data = BuildTerrainDataFromDescription(file, local, "Case", c.json, nullptr, error);
        if (c.error)
        {
            EXPECT_EQ(data, nullptr) << c.json;
            EXPECT_EQ(error, c.error) << c.json;
        }
        else
        {
            ASSERT_NE(data, nullptr) << c.json << ": " << error;
            const Heightmap& map = data->GetHeightmap();
            EXPECT_EQ(map.GetWidth(), 17);
            EXPECT_FLOAT_EQ(map.GetScale().x, 10.0f / 16.0f);
            EXPECT_FLOAT_EQ(map.GetScale().y, 5.0f);
            EXPECT_EQ(map.GetRawHeights()[40], 16383);   // 0.5 of 32766
            EXPECT_FLOAT_EQ(map.SampleHeight(3, 4), 16383.0f * 5.0f / 32766.0f);
            EXPECT_TRUE(quiet.ExpectNothing());
        }
        file.DestroyObjects();
    }
}
