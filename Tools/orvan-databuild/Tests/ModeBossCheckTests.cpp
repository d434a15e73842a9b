// A special fighter and the mode stages' bosses are checked where they enter the
// bundle: a special kind the game has no fighter for, one without the AI that uses
// it or without its ability, and a boss that is no prototype are refused naming the cell.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Tools/orvan-databuild/GameDataChecks.h"

namespace
{
std::string ShippedFile(const std::string& relative)
{
    std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shipped warden's line with cells (counted from 0) replaced.
std::string WardenLine(const std::vector<std::pair<size_t, std::string>>& cells)
{
    std::istringstream lines(ShippedFile("Config/Characters.tsv"));
    std::string line;
    while (std::getline(lines, line) && line.rfind("skeleton_warden\t", 0) != 0)
    {
    }
    std::vector<std::string> parts;
    std::istringstream split(line);
    for (std::string part; std::getline(split, part, '\t');)
        parts.push_back(part);
    for (const auto& [at, value] : cells)
    {
        parts.resize(std::max(parts.size(), at + 1));
        parts[at] = value;
    }
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? "\t" : "") + parts[i];
    return "# id\n" + out + "\n";
}
} // namespace

TEST(ModeBossChecks, ASpecialKindNeedsAFighterItsAiAndItsAbility)
{
    struct Case
    {
        std::vector<std::pair<size_t, std::string>> cells;
        const char* reason; // empty: accepted
    };
    const Case cases[] = {
        {{}, ""},
        {{{27, "20"}}, ""},
        {{{27, ""}, {28, ""}, {26, "1"}}, ""},
        {{{27, "0"}, {26, "1"}}, ""},
        {{{27, "21"}}, "line 2, cell 28 (skeleton_warden): the special kind '21' is none the game has (19 or 20)"},
        {{{27, "-19"}}, "line 2, cell 28 (skeleton_warden): the special kind '-19' is none the game has (19 or 20)"},
        {{{27, "x"}}, "line 2, cell 28 (skeleton_warden): 'x' is not a whole number"},
        {{{26, "13"}}, "line 2, cell 27 (skeleton_warden): a special kind needs an AI type of 14 or more, which uses it"},
        {{{26, ""}}, "line 2, cell 27 (skeleton_warden): a special kind needs an AI type of 14 or more, which uses it"},
        {{{28, ""}}, "line 2, cell 29 (skeleton_warden): a special kind needs its ability kind as the first special parameter"},
        {{{28, ";Coins"}}, "line 2, cell 29 (skeleton_warden): a special kind needs its ability kind as the first special parameter"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        const std::string bytes = WardenLine(c.cells);
        EXPECT_EQ(CheckGameData("Config/Characters.tsv", bytes, reason), *c.reason == 0) << bytes;
        EXPECT_EQ(reason, c.reason) << bytes;
    }
}

TEST(ModeBossChecks, AStagesBossIsAPrototypeAndTheShippedTablesPass)
{
    const std::string resources = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    const std::string head = "# chapter\tsection\tmin\tmax\tcategories\tbosses\n";
    struct Case
    {
        std::string bosses;
        const char* reason; // empty: accepted
    };
    const Case cases[] = {
        {"skeleton_warden", ""},
        {"golem_boss;skeleton_warden", ""},
        {"golem_boss; skeleton_warden", ""},
        {"golem_king", "line 2, cell 6: the boss 'golem_king' is no character prototype of Config/Characters.tsv"},
        {"golem_boss;warden", "line 2, cell 6: the boss 'warden' is no character prototype of Config/Characters.tsv"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        const std::string bytes = head + "0\t0\t0\t0\t\t" + c.bosses + "\n";
        EXPECT_EQ(CheckGameData("Config/ModeStages.tsv", bytes, reason, resources), *c.reason == 0) << c.bosses;
        EXPECT_EQ(reason, c.reason) << c.bosses;
    }
    for (const char* shipped : {"Config/Characters.tsv", "Config/ModeStages.tsv"})
    {
        std::string reason;
        EXPECT_TRUE(CheckGameData(shipped, ShippedFile(shipped), reason, resources)) << shipped << ": " << reason;
    }
    // The sample's mode has a boss with a special kind, so its feature panel has an option to show.
    EXPECT_NE(ShippedFile("Config/ModeStages.tsv").find("\tskeleton_warden\t"), std::string::npos);
}
