// The routine assets are checked where they enter the bundle: the message
// classes, the enum members and the constant names the game can decode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Tools/orvan-databuild/GameDataChecks.h"

namespace
{
// Puts the payload in as the first task of a routine that is otherwise complete, so the field
// paths expected below start with routines[0].tasks[0].
std::string TutorialRoutineWith(const std::string& payload) { return R"({"routines": [{"name": "r", "tasks": [)" + payload + "]}]}"; }
} // namespace

// Every case here is judged without a data folder: the classes, enumerations and constants are
// known to the check itself. The later tests follow the same pattern of a JSON payload and the
// exact reason expected for it.
TEST(TutorialDataChecks, RoutinesNamingWhatTheGameCannotDecodeAreRefusedWithTheField)
{
    struct Case
    {
        std::string payload;
        const char* reason; // empty: accepted
    };
    // An enumeration value can be given in two ways: as an entry under enums, or as a text entry
    // whose key carries the enumeration after an @ and whose value is the stored number. Both must
    // name a member, so "Fighting" fails in the first form and "4" in the second. An integer entry
    // may also name a balance constant, which is checked even though a plain value stands beside
    // it.
    const Case cases[] = {
        {R"({"type": "Game.WaitSecondsTask", "floats": [{"key": "seconds", "value": 0.5}]})", ""},
        {R"({"type": "Game.WaitForFloorPhaseTask", "enums": [{"key": "phase", "enum": "Game.FloorPhase", "value": "Fight"}]})", ""},
        {R"({"type": "Game.NoSuchTask"})", "field routines[0].tasks[0].type: no message class is named Game.NoSuchTask"},
        {R"({"type": "Game.WaitForFloorPhaseTask", "enums": [{"key": "phase", "enum": "Game.FloorPhase", "value": "Fighting"}]})",
         "field routines[0].tasks[0].enums[0].value: Fighting is no member of Game.FloorPhase"},
        {R"({"type": "Game.WaitForFloorPhaseTask", "strings": [{"key": "phase@Game.FloorPhase", "value": "4"}]})",
         "field routines[0].tasks[0].strings[0].value: 4 is no member of Game.FloorPhase"},
        {R"({"type": "Game.WaitForMenuTask", "enums": [{"key": "menu", "enum": "Game.NoEnum", "value": "A"}]})",
         "field routines[0].tasks[0].enums[0].value: no enumeration of the tutorial messages is named Game.NoEnum"},
        {R"({"type": "Game.ButtonStepTask", "integers": [{"key": "clicks", "value": 1, "constant": "Fourth"}]})",
         "field routines[0].tasks[0].integers[0].constant: Fourth is no balance constant (Game.BalanceConstantKind)"},
        {R"({"type": "Game.ButtonStepTask", "integers": [{"key": "clicks", "value": 1, "constant": "Three"}]})", ""},
        {R"({"type": "Game.ButtonStepTask", "integers": [{"key": "clicks", "value": 1.5}]})",
         "field routines[0].tasks[0].integers[0].value: a 32-bit whole number is needed"},
        // A requirement among the tasks would be passed over by the game.
        {R"({"type": "Game.FloorRequirement", "integers": [{"key": "floor", "value": 1}]})",
         "field routines[0].tasks[0].type: Game.FloorRequirement is a requirement, not a task"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        // The routines' text is passed in directly, and the first argument only tells which
        // document it stands for. This test writes no files.
        const bool accepted = CheckGameData("Tutorial/IntroRoutines.json", TutorialRoutineWith(c.payload), reason);
        // An accepted case has an empty reason, so its first character is the terminating zero.
        // The flag and the reason are checked separately: a refusal without a message fails, and
        // so does a message on an accepted document.
        EXPECT_EQ(accepted, *c.reason == 0) << c.payload << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.payload;
    }
    std::string reason;
    // Written out by hand because the helper gives its routine a name, and here the name is what
    // is missing.
    EXPECT_FALSE(CheckGameData("Tutorial/OnDemandRoutines.json", R"({"routines": [{"tasks": []}]})", reason));
    EXPECT_EQ(reason, "field routines[0].name: a text is needed");
}

// A popup's text key must exist in each language table the test writes, and its detail, when
// given, must be the id of a character row. The tables are small ones made for this test in a
// folder of its own.
TEST(TutorialDataChecks, AMessageTaskIsRefusedForATextKeyALanguageTableLacksOrAPrototypeTheCharacterTableLacks)
{
    // The process id keeps two runs at the same time from sharing a folder, and the differing
    // prefixes do the same for the tests of one run.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("message-task-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Localization");
    std::filesystem::create_directories(root / "Config");
    // The Arabic table lacks "x", which the other two have. That makes it possible to tell a key
    // missing from one language from a key missing everywhere.
    for (const char* language : {"en", "tr", "ar"})
        std::ofstream(root / "Localization" / (std::string(language) + ".json")) << (std::string(language) == "ar" ? R"({"w": "W"})" : R"({"w": "W", "x": "X"})");
    // The ids stand in the first column. The first line is a heading that starts with #, and its
    // cell "# id" is tried below as an id.
    std::ofstream(root / "Config" / "Characters.tsv") << "# id\tname\ngolem_boss\tg\nrat\tr\n";
    // The text key is strings[0] and the detail strings[1], so the index in the expected message
    // tells which of the two was refused.
    const auto task = [](const std::string& key, const std::string& detail) {
        return R"({"type": "Game.ShowMessagePopupTask", "strings": [{"key": "textKey", "value": ")" + key + R"("}, {"key": "detail", "value": ")" + detail +
               R"("}], "booleans": [{"key": "closeMenusFirst", "value": true}]})";
    };
    struct Case
    {
        std::string payload;
        const char* reason; // empty: accepted
    };
    // An empty detail is accepted, as no character is named. "x" is reported against ar.json, the
    // one table without it, while "missing" is reported against en.json, so the English table is
    // tried before the Arabic. "golem" is refused although it begins golem_boss, so ids are
    // matched whole, and the heading does not count as a row.
    const Case cases[] = {
        {task("w", "golem_boss"), ""},
        {task("w", ""), ""},
        {task("x", "rat"), "field routines[0].tasks[0].strings[0].value: no text 'x' in Localization/ar.json"},
        {task("missing", "rat"), "field routines[0].tasks[0].strings[0].value: no text 'missing' in Localization/en.json"},
        {task("w", "golem"), "field routines[0].tasks[0].strings[1].value: no character prototype 'golem' in Config/Characters.tsv"},
        {task("w", "# id"), "field routines[0].tasks[0].strings[1].value: no character prototype '# id' in Config/Characters.tsv"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        // The last argument is the folder under which the check finds Localization and Config.
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", TutorialRoutineWith(c.payload), reason, root.string());
        EXPECT_EQ(accepted, *c.reason == 0) << c.payload << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.payload;
    }
    // Reached even when a case fails, because EXPECT records a failure and goes on. An ASSERT in
    // the loop would leave the folder behind.
    std::filesystem::remove_all(root);
}

// A marker task needs a material that exists under the data folder and a time within limits. The
// two halves are varied one at a time, so a case has a single reason to be refused.
TEST(TutorialDataChecks, AMarkerTaskIsRefusedForAMaterialResourcesLackOrAHoldOutsideAMinute)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("marker-task-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Materials");
    // The file has the .material ending, but the task names it without: the check adds the ending
    // to "Materials/Marker".
    std::ofstream(root / "Materials" / "Marker.material") << R"({"shader": "Unlit/Color"})";
    // Both arguments are pasted in as raw JSON, so a case can leave the strings list empty or give
    // a number in any form.
    const auto task = [](const std::string& strings, const std::string& seconds) {
        return R"({"type": "Game.MarkTargetTask", "strings": [)" + strings + R"(], "floats": [{"key": "seconds", "value": )" + seconds + "}]}";
    };
    const std::string marker = R"({"key": "material", "value": "Materials/Marker"})";
    struct Case
    {
        std::string payload;
        const char* reason; // empty: accepted
    };
    // The lower limit is excluded and the upper one included: 0 is refused and 60 accepted, with
    // 60.5 just past it. A path that climbs out with .. gets the same message as a material that
    // does not exist.
    const Case cases[] = {
        {task(marker, "4"), ""},
        {task(marker, "60"), ""},
        {task(marker, "0"), "field routines[0].tasks[0].floats: the marker's seconds must be above 0 and at most 60"},
        {task(marker, "-1"), "field routines[0].tasks[0].floats: the marker's seconds must be above 0 and at most 60"},
        {task(marker, "60.5"), "field routines[0].tasks[0].floats: the marker's seconds must be above 0 and at most 60"},
        {task("", "4"), "field routines[0].tasks[0].strings: a marker material is needed"},
        {task(R"({"key": "material", "value": "Materials/Missing"})", "4"), "field routines[0].tasks[0].strings: no material 'Materials/Missing' under Resources"},
        {task(R"({"key": "material", "value": "../Materials/Marker"})", "4"), "field routines[0].tasks[0].strings: no material '../Materials/Marker' under Resources"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", TutorialRoutineWith(c.payload), reason, root.string());
        EXPECT_EQ(accepted, *c.reason == 0) << c.payload << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.payload;
    }
    std::filesystem::remove_all(root);
}

// A task that shows a prefab must give a path, and the path must lead to a prefab file under the
// data folder. A missing entry and a missing file have different messages.
TEST(TutorialDataChecks, AShownPrefabIsRefusedWithoutAPathOrForAPathResourcesLack)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("prefab-task-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Ui");
    // The path "Ui/Card" stands for this file; .prefab.json is added by the check.
    std::ofstream(root / "Ui" / "Card.prefab.json") << R"({"components": [{"class": "RectTransform"}]})";
    const auto task = [](const std::string& strings) { return R"({"type": "Game.ShowPrefabTask", "strings": [)" + strings + "]}"; };
    // The struct has no name, so the loop below has to take its elements with auto.
    const struct
    {
        std::string payload;
        const char* reason; // empty: accepted
    } cases[] = {
        {task(R"({"key": "path", "value": "Ui/Card"})"), ""},
        {task(""), "field routines[0].tasks[0].strings: a prefab path is needed"},
        {task(R"({"key": "path", "value": "Ui/Missing"})"), "field routines[0].tasks[0].strings: no prefab 'Ui/Missing' under Resources"},
        {task(R"({"key": "path", "value": "../Ui/Card"})"), "field routines[0].tasks[0].strings: no prefab '../Ui/Card' under Resources"},
    };
    for (const auto& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", TutorialRoutineWith(c.payload), reason, root.string());
        EXPECT_EQ(accepted, *c.reason == 0) << c.payload << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.payload;
    }
    std::filesystem::remove_all(root);
}

// Two tasks with opposite rules for a value left out: a progress floor must be given, while a
// floor name may be absent. A name that is given must be a character's id.
TEST(TutorialDataChecks, AProgressFloorBelowOneAndAFloorNameTheCharacterTableLacksAreRefused)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("floor-name-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Config");
    // The task names the id in the first column, golem_boss, and not the text key in the second.
    std::ofstream(root / "Config" / "Characters.tsv") << "# id\tname\ngolem_boss\tcharacter.golem.name\n";
    // The floor is taken as text so that the cases can write the lowest 32-bit number as plain
    // JSON digits.
    const auto progress = [](const std::string& floor) {
        return R"({"type": "Game.SetProgressFloorTask", "integers": [{"key": "floor", "value": )" + floor + R"(}], "booleans": [{"key": "main", "value": true}]})";
    };
    const auto name = [](const std::string& strings) { return R"({"type": "Game.SetFloorNameTask", "strings": [)" + strings + "]}"; };
    // Shared by the floors below 1 and by the task with no floor at all, since both get the same
    // answer.
    const std::string noFloor = "field routines[0].tasks[0].integers: the floor must be a floor number from 1";
    const struct
    {
        std::string payload;
        std::string reason; // empty: accepted
    } cases[] = {
        {progress("1"), ""},
        {progress("0"), noFloor},
        {progress("-2147483648"), noFloor},
        {R"({"type": "Game.SetProgressFloorTask"})", noFloor},
        {name(R"({"key": "name", "value": "golem_boss"})"), ""},
        {name(""), ""},
        {name(R"({"key": "name", "value": "dragon"})"), "field routines[0].tasks[0].strings: no character prototype 'dragon' in Config/Characters.tsv"},
    };
    for (const auto& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", TutorialRoutineWith(c.payload), reason, root.string());
        EXPECT_EQ(accepted, c.reason.empty()) << c.payload << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.payload;
    }
    std::filesystem::remove_all(root);
}

// The limit works in one direction. A requirement for too many entries is refused, while small and
// even negative values are left alone.
TEST(TutorialDataChecks, AnEntryCountAboveWhatFulfillingAddsIsRefused)
{
    // The requirement stands in the routine's requirements list, so the shared task helper does
    // not fit. The routine still gets an empty tasks list.
    const auto routine = [](const std::string& value) {
        return R"({"routines": [{"name": "r", "requirements": [{"type": "Game.EntryCountRequirement", "integers": [{"key": "value", "value": )" + value +
               R"(}]}], "tasks": []}]})";
    };
    const std::string refused = "field routines[0].requirements[0].integers: an entry count's value must be at most 1000";
    const struct
    {
        std::string value;
        std::string reason; // empty: accepted
    } cases[] = {{"3", ""}, {"1000", ""}, {"-5", ""}, {"1001", refused}, {"2147483647", refused}};
    for (const auto& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", routine(c.value), reason);
        EXPECT_EQ(accepted, c.reason.empty()) << c.value << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.value;
    }
}

// Two requirement classes share one rule but keep their number under different keys, "count" and
// "value". The message names the key that the class uses.
TEST(TutorialDataChecks, ALifetimeRecordRequirementBelowZeroFloorsIsRefused)
{
    // The type is given without its Game. prefix, which is added here. The key is an argument
    // because it changes with the class.
    const auto routine = [](const std::string& type, const std::string& key, const std::string& value) {
        return R"({"routines": [{"name": "r", "requirements": [{"type": "Game.)" + type + R"(", "integers": [{"key": ")" + key + R"(", "value": )" +
               value + R"(}]}], "tasks": []}]})";
    };
    // Only the path up to the list. The cases add the rest, which differs in the word for the key.
    const std::string field = "field routines[0].requirements[0].integers: ";
    const struct
    {
        std::string type, key, value;
        std::string reason; // empty: accepted
    } cases[] = {
        {"ProgressCountRequirement", "count", "0", ""},
        {"ProgressCountRequirement", "count", "12", ""},
        {"ProgressCountRequirement", "count", "-1", field + "the lifetime record's count must be a floor count from 0"},
        {"ProgressValueRequirement", "value", "7", ""},
        {"ProgressValueRequirement", "value", "-2147483648", field + "the lifetime record's value must be a floor count from 0"},
    };
    for (const auto& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", routine(c.type, c.key, c.value), reason);
        EXPECT_EQ(accepted, c.reason.empty()) << c.type << " " << c.value << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.type << " " << c.value;
    }
}

// The requirement names a product by its position in the product table, counted from 0, so what is
// valid depends on the table in the data folder.
TEST(TutorialDataChecks, AnAffordableProductOutsideTheProductTableIsRefused)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("product-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Config");
    // This table lies on its side: each column is a product and each line one of its properties.
    // Two columns over four lines therefore make 2 products. Counting lines would give 4 and would
    // wrongly let position 2 through.
    std::ofstream(root / "Config" / "Products.tsv") << "bonus.a\tbonus.b\n50\t80\nDamage\tHealth\n1\t2\n";
    const auto routine = [](const std::string& product) {
        return R"({"routines": [{"name": "r", "requirements": [{"type": "Game.AffordProductRequirement", "integers": [{"key": "product", "value": )" +
               product + R"(}]}], "tasks": []}]})";
    };
    // The message repeats the refused position and gives the number of products found, so it also
    // proves how the table was counted.
    const auto refused = [](const std::string& product) {
        return "field routines[0].requirements[0].integers: product " + product + " is not one of the 2 products of Config/Products.tsv";
    };
    const struct
    {
        std::string product;
        std::string reason; // empty: accepted
    } cases[] = {{"0", ""}, {"1", ""}, {"2", refused("2")}, {"-1", refused("-1")}};
    for (const auto& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", routine(c.product), reason, root.string());
        EXPECT_EQ(accepted, c.reason.empty()) << c.product << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.product;
    }
    std::filesystem::remove_all(root);
}

// An equip lesson needs both a slot other than None and an item id that stands in one of the item
// tables.
TEST(TutorialDataChecks, AnEquipLessonIsRefusedWithoutOneOfTheThreeSlotsOrForAnItemTheTablesLack)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("equip-task-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Config");
    // Only the first and third item tables are written. The accepted cases show that a lesson can
    // pass while Items2.tsv is absent.
    std::ofstream(root / "Config" / "Items1.tsv") << "# id\tname\nsword_iron\titem.sword_iron.name\n";
    std::ofstream(root / "Config" / "Items3.tsv") << "# id\tname\nring_jade\titem.ring_jade.name\n";
    // The slot goes into enums and the item into strings, so the list named in a message tells
    // which half was refused.
    const auto task = [](const std::string& slot, const std::string& item) {
        return R"({"type": "Game.EquipItemTask", "enums": [{"key": "slot", "enum": "Game.EquipmentSlot", "value": ")" + slot +
               R"("}], "strings": [{"key": "itemId", "value": ")" + item + R"("}]})";
    };
    struct Case
    {
        std::string payload;
        const char* reason; // empty: accepted
    };
    // sword_iron is found in the first table and ring_jade in the third, so the search does not
    // stop at a table without the id. "None" is a member of the enumeration, which is why it gets
    // the lesson's own message and not the one about unknown members. The heading cell "# id" is
    // again no item.
    const Case cases[] = {
        {task("Weapon", "sword_iron"), ""},
        {task("Charm", "ring_jade"), ""},
        {task("None", "sword_iron"), "field routines[0].tasks[0].enums: the lesson needs a slot Weapon, Armour or Charm (Game.EquipmentSlot)"},
        {task("Weapon", ""), "field routines[0].tasks[0].strings: the lesson needs an itemId"},
        {task("Weapon", "sword_gold"), "field routines[0].tasks[0].strings: no item 'sword_gold' in Config/Items1.tsv, Items2.tsv or Items3.tsv"},
        {task("Weapon", "# id"), "field routines[0].tasks[0].strings: no item '# id' in Config/Items1.tsv, Items2.tsv or Items3.tsv"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", TutorialRoutineWith(c.payload), reason, root.string());
        EXPECT_EQ(accepted, *c.reason == 0) << c.payload << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.payload;
    }
    std::filesystem::remove_all(root);
}

// Here an item id or a slot is enough, in contrast to the equip lesson, which needs both. An item
// that is named must still exist.
TEST(TutorialDataChecks, ABagRequirementIsRefusedWithNeitherAnItemNorASlotOrForAnItemTheTablesLack)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("bag-item-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Config");
    // The second table is the only one written, so the item is found without the first or the
    // third.
    std::ofstream(root / "Config" / "Items2.tsv") << "# id\tname\nmail_scale\titem.mail_scale.name\n";
    // The entries follow directly after the type, so each piece made by the two helpers below
    // begins with its own comma. That allows item and slot to be joined in one payload, or both to
    // be left out.
    const auto routine = [](const std::string& entries) {
        return R"({"routines": [{"name": "r", "requirements": [{"type": "Game.BagItemRequirement")" + entries + R"(}], "tasks": []}]})";
    };
    const auto slot = [](const std::string& value) { return R"(, "enums": [{"key": "slot", "enum": "Game.EquipmentSlot", "value": ")" + value + R"("}])"; };
    const auto item = [](const std::string& value) { return R"(, "strings": [{"key": "itemId", "value": ")" + value + R"("}])"; };
    struct Case
    {
        std::string payload;
        const char* reason; // empty: accepted
    };
    // The item together with slot None is accepted, since the item alone satisfies the rule. Slot
    // None alone is refused with the same message as no entry at all, so None counts as no slot.
    // An unknown item is reported under strings, the missing choice under enums.
    const Case cases[] = {
        {routine(item("mail_scale")), ""},
        {routine(slot("Armour")), ""},
        {routine(item("mail_scale") + slot("None")), ""},
        {routine(""), "field routines[0].requirements[0].enums: the requirement needs an itemId or a slot Weapon, Armour or Charm (Game.EquipmentSlot)"},
        {routine(slot("None")), "field routines[0].requirements[0].enums: the requirement needs an itemId or a slot Weapon, Armour or Charm (Game.EquipmentSlot)"},
        {routine(item("mail_gold")), "field routines[0].requirements[0].strings: no item 'mail_gold' in Config/Items1.tsv, Items2.tsv or Items3.tsv"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", c.payload, reason, root.string());
        EXPECT_EQ(accepted, *c.reason == 0) << c.payload << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.payload;
    }
    std::filesystem::remove_all(root);
}

// The character must be given and listed in the table. The distance ahead may be left out, but it
// cannot be negative.
TEST(TutorialDataChecks, AFloorEntryRequirementIsRefusedWithoutACharacterTheTableListsOrLookingBack)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("floor-entry-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Config");
    std::ofstream(root / "Config" / "Characters.tsv") << "# id\tname\ngolem_boss\tcharacter.golem_boss.name\n";
    // As with the bag requirement, the pieces bring their own leading comma, so a case can drop
    // either of them.
    const auto routine = [](const std::string& entries) {
        return R"({"routines": [{"name": "r", "requirements": [{"type": "Game.FloorEntryRequirement")" + entries + R"(}], "tasks": []}]})";
    };
    const auto character = [](const std::string& value) { return R"(, "strings": [{"key": "character", "value": ")" + value + R"("}])"; };
    const auto ahead = [](const std::string& value) { return R"(, "integers": [{"key": "ahead", "value": )" + value + "}]"; };
    struct Case
    {
        std::string payload;
        const char* reason; // empty: accepted
    };
    // Leaving out "ahead" is accepted and leaving out the character is not. In the -1 case the
    // character is valid, and in the golem_king case the distance is, so each refusal has one
    // cause.
    const Case cases[] = {
        {routine(character("golem_boss") + ahead("1")), ""},
        {routine(character("golem_boss")), ""},
        {routine(ahead("1")), "field routines[0].requirements[0].strings: the requirement needs a character"},
        {routine(character("golem_boss") + ahead("-1")), "field routines[0].requirements[0].integers: ahead must be a floor count of 0 or more"},
        {routine(character("golem_king") + ahead("1")), "field routines[0].requirements[0].strings: no character prototype 'golem_king' in Config/Characters.tsv"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", c.payload, reason, root.string());
        EXPECT_EQ(accepted, *c.reason == 0) << c.payload << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.payload;
    }
    std::filesystem::remove_all(root);
}

// The slot and the level are judged from the message alone, so no table is written. An item starts
// at level 1, which makes 2 the lowest level that an upgrade can reach.
TEST(TutorialDataChecks, AnUpgradeLessonIsRefusedWithoutOneOfTheThreeSlotsOrBelowLevelTwo)
{
    // The level is pasted in as a bare JSON number, and the slot as the name of a member.
    const auto task = [](const std::string& slot, const std::string& level) {
        return R"({"type": "Game.UpgradeItemGuidedTask", "enums": [{"key": "slot", "enum": "Game.EquipmentSlot", "value": ")" + slot +
               R"("}], "integers": [{"key": "level", "value": )" + level + "}]}";
    };
    struct Case
    {
        std::string payload;
        const char* reason; // empty: accepted
    };
    // Level 2 is the lowest accepted and level 1 the first refused. The refused levels use a valid
    // slot and the refused slot a valid level, so the two rules do not cover for each other.
    const Case cases[] = {
        {task("Weapon", "2"), ""},
        {task("Charm", "40"), ""},
        {task("None", "2"), "field routines[0].tasks[0].enums: the lesson needs a slot Weapon, Armour or Charm (Game.EquipmentSlot)"},
        {task("Armour", "1"), "field routines[0].tasks[0].integers: the lesson's level must be 2 or more (an item starts at level 1)"},
        {task("Armour", "-3"), "field routines[0].tasks[0].integers: the lesson's level must be 2 or more (an item starts at level 1)"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", TutorialRoutineWith(c.payload), reason, std::string());
        EXPECT_EQ(accepted, *c.reason == 0) << c.payload << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.payload;
    }
}

// The amount is limited on both sides and has no default that would pass: a task without the value
// is refused just like one out of range.
TEST(TutorialDataChecks, ARewardTaskIsRefusedWithoutAValueFromOneTo100000Coins)
{
    // Takes the whole content of the list, because some cases need two entries, another key or
    // nothing at all.
    const auto task = [](const std::string& integers) { return R"({"type": "Game.OpenRewardMenuTask", "integers": [)" + integers + "]}"; };
    const std::string refused = "field routines[0].tasks[0].integers: the reward's value must be from 1 to 100000 coins";
    struct Case
    {
        std::string payload;
        std::string reason; // empty: accepted
    };
    // The game reads the first entry of a key; another key is no value.
    const Case cases[] = {
        {task(R"({"key": "value", "value": 25})"), ""},
        {task(R"({"key": "value", "value": 1})"), ""},
        {task(R"({"key": "value", "value": 100000})"), ""},
        {task(R"({"key": "value", "value": 0})"), refused},
        {task(R"({"key": "value", "value": -5})"), refused},
        {task(R"({"key": "value", "value": 100001})"), refused},
        {task(R"({"key": "value", "value": 25}, {"key": "value", "value": 0})"), ""},
        {task(R"({"key": "amount", "value": 25})"), refused},
        {task(""), refused},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", TutorialRoutineWith(c.payload), reason);
        EXPECT_EQ(accepted, c.reason.empty()) << c.payload << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.payload;
    }
}

// The step names whom it acts on, an animator state with its layer path, and a layer index that
// may be left out. The builder below can drop any of the three.
TEST(TutorialDataChecks, AnAnimatorStepIsRefusedWithoutATargetKindAStatePathOrWithANegativeLayer)
{
    // An empty argument leaves the entire list out of the payload. It does not write an entry with
    // an empty text, so these cases test an absent value.
    const auto step = [](const std::string& kind, const std::string& state, const std::string& layer) {
        std::string p = R"({"type": "Game.AnimatorStateStep")";
        if (!kind.empty())
            p += R"(, "enums": [{"key": "targetKind", "enum": "Game.AnimatedTargetKind", "value": ")" + kind + R"("}])";
        if (!state.empty())
            p += R"(, "strings": [{"key": "stateName", "value": ")" + state + R"("}])";
        if (!layer.empty())
            p += R"(, "integers": [{"key": "layer", "value": )" + layer + "}]";
        // The closing brace comes last, after whichever lists were added.
        return p + "}";
    };
    const std::string noKind = "field routines[0].tasks[0].enums: the step needs a target kind other than None (Game.AnimatedTargetKind)";
    // The message covers a missing state name as well as one without a proper path, as the cases
    // below show.
    const std::string noPath = "field routines[0].tasks[0].strings: the step needs a stateName with its layer path, as 'Base.Hit'";
    struct Case
    {
        std::string payload;
        std::string reason; // empty: accepted
    };
    // A state path needs text on both sides of a dot: "Base.Hit" passes, while "Hit", ".Hit" and
    // "Base." each lack one part. Without a layer the step is accepted, but -1 is refused. "None"
    // is a known kind that the step does not allow, whereas "Hero" is no member at all, so the
    // general enumeration check answers with its longer field path.
    const Case cases[] = {
        {step("ActiveHero", "Base.Hit", "0"), ""},
        {step("NearestEnemy", "Base.Attack", "2"), ""},
        {step("ActiveHero", "Base.Hit", ""), ""},
        {step("", "Base.Hit", "0"), noKind},
        {step("None", "Base.Hit", "0"), noKind},
        // The kind given as a text entry in the stored form counts the same.
        {R"({"type": "Game.AnimatorStateStep", "strings": [{"key": "targetKind@Game.AnimatedTargetKind", "value": "ActiveHero"},
             {"key": "stateName", "value": "Base.Hit"}]})", ""},
        {step("ActiveHero", "", "0"), noPath},
        {step("ActiveHero", "Hit", "0"), noPath},
        {step("ActiveHero", ".Hit", "0"), noPath},
        {step("ActiveHero", "Base.", "0"), noPath},
        {step("ActiveHero", "Base.Hit", "-1"), "field routines[0].tasks[0].integers: the step's layer must be 0 or more"},
        {step("Hero", "Base.Hit", "0"), "field routines[0].tasks[0].enums[0].value: Hero is no member of Game.AnimatedTargetKind"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", TutorialRoutineWith(c.payload), reason);
        EXPECT_EQ(accepted, c.reason.empty()) << c.payload << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.payload;
    }
}

// Two unrelated steps share this test. The wait needs a range factor above 0, and the pointer
// needs an element, though only while it is being shown.
TEST(TutorialDataChecks, AReachWaitWithoutAPositiveFactorAndAShownPointerWithoutAnElementAreRefused)
{
    const std::string noFactor = "field routines[0].tasks[0].floats: the range factor must be above 0";
    const std::string noElement = "field routines[0].tasks[0].enums: the step needs an element other than None (Game.UiElementId)";
    // Fixed to show the pointer, since that is when the element matters. The case that clears it
    // is written out in full.
    const auto pointer = [](const std::string& element) {
        return R"({"type": "Game.PointAtElementTask", "booleans": [{"key": "show", "value": true}], "enums": [{"key": "element", "enum": "Game.UiElementId", "value": ")" +
               element + R"("}]})";
    };
    struct Case
    {
        std::string payload;
        std::string reason; // empty: accepted
    };
    // A factor of 0, a negative one and none at all give the same message. For the pointer, None
    // and a missing entry are treated alike. The last case gives the element as a text entry with
    // the enumeration after the @, here by its name instead of a number, and that satisfies the
    // rule too.
    const Case cases[] = {
        {R"({"type": "Game.WaitForTargetInRangeTask", "floats": [{"key": "rangeFactor", "value": 1.5}]})", ""},
        {R"({"type": "Game.WaitForTargetInRangeTask", "floats": [{"key": "rangeFactor", "value": 0}]})", noFactor},
        {R"({"type": "Game.WaitForTargetInRangeTask", "floats": [{"key": "rangeFactor", "value": -2}]})", noFactor},
        {R"({"type": "Game.WaitForTargetInRangeTask"})", noFactor},
        {pointer("ProgressPanel"), ""},
        {pointer("None"), noElement},
        {R"({"type": "Game.PointAtElementTask", "booleans": [{"key": "show", "value": true}]})", noElement},
        // Clearing the pointer needs no element.
        {R"({"type": "Game.PointAtElementTask", "booleans": [{"key": "show", "value": false}]})", ""},
        {R"({"type": "Game.PointAtElementTask", "booleans": [{"key": "show", "value": true}],
             "strings": [{"key": "element@Game.UiElementId", "value": "AbilityButtonZero"}]})", ""},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Tutorial/IntroRoutines.json", TutorialRoutineWith(c.payload), reason);
        EXPECT_EQ(accepted, c.reason.empty()) << c.payload << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.payload;
    }
}

// Three small range rules in one table: the side button, the two times of the overlay, and the
// phase to enter.
TEST(TutorialDataChecks, ASideButtonHoldOutsideAToEAnOverlayTimeOutsideZeroToTenAndAPhaseStepWithoutAPhaseAreRefused)
{
    const std::string noPhase = "field routines[0].tasks[0].enums: the step needs a phase other than None (Game.FloorPhase)";
    // The message gives the numbers and the letters together: 0 is A and 4 is E.
    const std::string noButton = "field routines[0].tasks[0].integers: the side button must be 0 to 4 (A to E)";
    const auto hold = [](const std::string& button) {
        return R"({"type": "Game.SetHudButtonFlagTask", "integers": [{"key": "button", "value": )" + button + R"(}], "booleans": [{"key": "flag", "value": true}]})";
    };
    // Both times are arguments, so one can stay valid while the other is out of range. The message
    // must then name the right one.
    const auto overlay = [](const std::string& fade, const std::string& wait) {
        return R"({"type": "Game.ScreenOverlayTask", "floats": [{"key": "fadeSeconds", "value": )" + fade + R"(}, {"key": "waitSeconds", "value": )" + wait + "}]}";
    };
    const struct
    {
        std::string payload;
        std::string reason; // empty: accepted
    } cases[] = {
        {hold("0"), ""},
        {hold("4"), ""},
        {hold("5"), noButton},
        {hold("-1"), noButton},
        {overlay("0.3", "0"), ""},
        {overlay("10", "10"), ""},
        {overlay("-0.1", "0"), "field routines[0].tasks[0].floats: the fadeSeconds must be from 0 to 10"},
        {overlay("0.3", "11"), "field routines[0].tasks[0].floats: the waitSeconds must be from 0 to 10"},
        {R"({"type": "Game.EnterFloorPhaseTask", "enums": [{"key": "phase", "enum": "Game.FloorPhase", "value": "Pause"}]})", ""},
        {R"({"type": "Game.EnterFloorPhaseTask", "enums": [{"key": "phase", "enum": "Game.FloorPhase", "value": "None"}]})", noPhase},
        {R"({"type": "Game.EnterFloorPhaseTask"})", noPhase},
    };
    for (const auto& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Tutorial/IntroRoutines.json", TutorialRoutineWith(c.payload), reason);
        EXPECT_EQ(accepted, c.reason.empty()) << c.payload << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.payload;
    }
}

// Grants take the modifier as a number, so it has to be checked against the enumeration by value.
// The rule is tried on several message classes.
TEST(TutorialDataChecks, AModifierGrantNamesAModifierOtherThanNoneAndAStoredValueAFloatHolds)
{
    // Despite its name this holds only the field path. The cases add the ending, either for a
    // number that is no modifier or for a grant that has none.
    const std::string noModifier = "field routines[0].tasks[0].integers: ";
    struct Case
    {
        std::string payload;
        std::string reason; // empty: accepted
    };
    // A modifier of 0 and a missing modifier get different messages, so the check tells an absent
    // entry from a zero. The optional pairId follows the same rule, and 99999 is refused there
    // though the modifier itself is valid. 1e300 is a fine JSON number and fits a double, but a
    // float ends near 3.4e38, so it is refused in both signs.
    const Case cases[] = {
        {R"({"type": "Game.ModifierGrantMessage", "integers": [{"key": "modifier", "value": 1}]})", ""},
        {R"({"type": "Game.ModifierGrantMessage", "integers": [{"key": "modifier", "value": 1}, {"key": "pairId", "value": 2}],
             "floats": [{"key": "pairValue", "value": 0.25}]})", ""},
        {R"({"type": "Game.ModifierGrantMessage", "integers": [{"key": "modifier", "value": 0}]})",
         noModifier + "0 is no modifier (a member of Game.PerkType other than None)"},
        {R"({"type": "Game.ModifierGrantMessage", "integers": [{"key": "modifier", "value": 1}, {"key": "pairId", "value": 99999}]})",
         noModifier + "99999 is no modifier (a member of Game.PerkType other than None)"},
        {R"({"type": "Game.ModifierGrantMessage"})", noModifier + "the grant needs its modifier"},
        {R"({"type": "Game.ModifierGrantMessage", "integers": [{"key": "modifier", "value": 1}], "floats": [{"key": "pairValue", "value": 1e300}]})",
         "field routines[0].tasks[0].floats: the value is no number a float holds"},
        {R"({"type": "Game.BattlefieldModifierTask", "integers": [{"key": "modifier", "value": 1}], "floats": [{"key": "value", "value": 0.05}]})", ""},
        {R"({"type": "Game.BattlefieldModifierTask", "integers": [{"key": "modifier", "value": 0}]})",
         noModifier + "0 is no modifier (a member of Game.PerkType other than None)"},
        {R"({"type": "Game.ConfigFloatTask"})", noModifier + "the grant needs its modifier"},
        {R"({"type": "Game.BattlefieldModifierTask", "integers": [{"key": "modifier", "value": 1}], "floats": [{"key": "value", "value": -1e300}]})",
         "field routines[0].tasks[0].floats: the value is no number a float holds"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", TutorialRoutineWith(c.payload), reason);
        EXPECT_EQ(accepted, c.reason.empty()) << c.payload << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.payload;
    }
}

// This document is a plain object and no routine, so its field paths start at its own keys. It is
// judged on its form and on the texts that its keys name.
TEST(TutorialDataChecks, TheModesIntroductionIsRefusedForAKeyMissingFromALanguageTableOrMoreEntriesThanTheDialogShows)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("mode-intro-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Localization");
    // Used for English and Arabic. The Turkish table leaves out "b", so a key present in the first
    // table can still be refused.
    const std::string full = R"({"t": "T", "x": "X", "a": "A", "b": "B"})";
    for (const char* language : {"en", "tr", "ar"})
        std::ofstream(root / "Localization" / (std::string(language) + ".json")) << (std::string(language) == "tr" ? R"({"t": "T", "x": "X", "a": "A"})" : full);
    struct Case
    {
        std::string json;
        const char* reason; // empty: accepted
    };
    // Using the same key twice is accepted, and so is an empty list, but a missing list is not.
    // Four entries are the most the dialog shows, so the fifth is refused although the key "a"
    // exists everywhere. "missing" is reported against English and "b" against Turkish. A document
    // that is an array is reported under titleKey, the first field expected.
    const Case cases[] = {
        {R"({"titleKey": "t", "textKey": "x", "entryKeys": ["a", "a"]})", ""},
        {R"({"titleKey": "t", "textKey": "x", "entryKeys": []})", ""},
        {R"({"textKey": "x", "entryKeys": []})", "field titleKey: a localisation key is needed"},
        {R"({"titleKey": "t", "textKey": 3, "entryKeys": []})", "field textKey: a localisation key is needed"},
        {R"({"titleKey": "t", "textKey": "x"})", "field entryKeys: a list of localisation keys is needed"},
        {R"({"titleKey": "t", "textKey": "x", "entryKeys": ["a", ""]})", "field entryKeys[1]: a localisation key is needed"},
        {R"({"titleKey": "t", "textKey": "x", "entryKeys": ["a", "a", "a", "a", "a"]})", "field entryKeys: 5 keys, the dialog shows at most 4"},
        {R"({"titleKey": "missing", "textKey": "x", "entryKeys": []})", "field titleKey: no text 'missing' in Localization/en.json"},
        {R"({"titleKey": "t", "textKey": "x", "entryKeys": ["a", "b"]})", "field entryKeys[1]: no text 'b' in Localization/tr.json"},
        {R"([1])", "field titleKey: an object is needed"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        // The path is that of the introduction, so its own rules apply and the text is passed
        // without a routine around it.
        const bool accepted = CheckGameData("Config/ModeIntro.json", c.json, reason, root.string());
        EXPECT_EQ(accepted, *c.reason == 0) << c.json << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.json;
    }
    std::filesystem::remove_all(root);
}

// The tips are an asset with a class and a fields object, and the check accepts one class, one
// field in it, and keys that all languages translate.
TEST(TutorialDataChecks, TheLoadingTipsAreRefusedForAWrongClassAnEmptyListAnEntryNoKeyOrAKeyALanguageLacks)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("loading-tips-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Localization");
    // "tip.2" is missing from the Turkish table alone, and "tip.9" from all three. The expected
    // messages name the Turkish and the English file accordingly.
    for (const char* language : {"en", "tr", "ar"})
        std::ofstream(root / "Localization" / (std::string(language) + ".json")) << (std::string(language) == "tr" ? R"({"tip.1": "A"})" : R"({"tip.1": "A", "tip.2": "B"})");
    // Builds the asset around a class and the raw content of its fields, so a case can rename the
    // list, empty it or add to it.
    const auto asset = [](const std::string& cls, const std::string& fields) { return R"({"class": ")" + cls + R"(", "fields": {)" + fields + "}}"; };
    struct Case
    {
        std::string json;
        const char* reason; // empty: accepted
    };
    // The position in the list is part of the path: a bad second key is list[1]. An empty key and
    // a number both count as no key. With the list under the name "keys" the message asks for the
    // list and does not complain of the stray field, so the list is looked for first. The last
    // case has a good list but the wrong class.
    const Case cases[] = {
        {asset("Game.ListDataAsset", R"("list": ["tip.1"])"), ""},
        {asset("Game.ListDataAsset", R"("list": ["tip.1", "tip.2"])"), "field fields.list[1]: no text 'tip.2' in Localization/tr.json"},
        {asset("Game.ListDataAsset", R"("list": ["tip.1", "tip.9"])"), "field fields.list[1]: no text 'tip.9' in Localization/en.json"},
        {asset("Game.ListDataAsset", R"("list": ["tip.1", ""])"), "field fields.list[1]: a localisation key is needed"},
        {asset("Game.ListDataAsset", R"("list": [3])"), "field fields.list[0]: a localisation key is needed"},
        {asset("Game.ListDataAsset", R"("list": [])"), "field fields.list: a list of tip keys is needed"},
        {asset("Game.ListDataAsset", R"("keys": ["tip.1"])"), "field fields.list: a list of tip keys is needed"},
        {asset("Game.ListDataAsset", R"("list": ["tip.1"], "extra": 1)"), "field fields.extra: the asset holds only its list"},
        {asset("Game.UiTimingConfig", R"("list": ["tip.1"])"), "field class: Game.ListDataAsset is needed"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Config/LoadingTips.asset.json", c.json, reason, root.string());
        EXPECT_EQ(accepted, *c.reason == 0) << c.json << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.json;
    }
    std::filesystem::remove_all(root);
}

// The asset must hold five durations and nothing else, each a number from 0 to 60 seconds. No text
// or table is involved, so no folder is prepared.
TEST(TutorialDataChecks, TheScreensTimingsAreRefusedForAMissingOrOutOfRangeDurationAWrongClassOrAStrayField)
{
    const auto asset = [](const std::string& cls, const std::string& fields) { return R"({"class": ")" + cls + R"(", "fields": {)" + fields + "}}"; };
    // Four of the five durations, all valid. A case adds CelebrationSeconds to it, so that the
    // fifth value is the one under test.
    const std::string four = R"("PoseSecondsA": 1.2, "PoseSecondsB": 0.8, "TurnSecondsA": 1, "TurnSecondsB": 0.6)";
    struct Case
    {
        std::string json;
        const char* reason; // empty: accepted
    };
    // Both limits are accepted, 0 as well as 60. A duration written as the text "1.5" gets the
    // same message as a missing one, while 61 and -0.5 are numbers and are quoted in a message
    // about the range. The misspelt CelebrationSecond stands beside a complete set, so it is
    // refused as a stray field and not for something missing.
    const Case cases[] = {
        {asset("Game.UiTimingConfig", four + R"(, "CelebrationSeconds": 1.6)"), ""},
        {asset("Game.UiTimingConfig", four + R"(, "CelebrationSeconds": 0)"), ""},
        {asset("Game.UiTimingConfig", four + R"(, "CelebrationSeconds": 60)"), ""},
        {asset("Game.UiTimingConfig", four), "field fields.CelebrationSeconds: a duration in seconds is needed"},
        {asset("Game.UiTimingConfig", four + R"(, "CelebrationSeconds": "1.5")"), "field fields.CelebrationSeconds: a duration in seconds is needed"},
        {asset("Game.UiTimingConfig", four + R"(, "CelebrationSeconds": 61)"), "field fields.CelebrationSeconds: 61 s is outside 0..60 s"},
        {asset("Game.UiTimingConfig", R"("PoseSecondsA": -0.5, "PoseSecondsB": 0.8, "TurnSecondsA": 1, "TurnSecondsB": 0.6, "CelebrationSeconds": 1)"),
         "field fields.PoseSecondsA: -0.5 s is outside 0..60 s"},
        {asset("Game.UiTimingConfig", four + R"(, "CelebrationSeconds": 1, "CelebrationSecond": 2)"), "field fields.CelebrationSecond: not one of the five durations"},
        {asset("Game.AiConfig", four + R"(, "CelebrationSeconds": 1)"), "field class: Game.UiTimingConfig is needed"},
        {R"({"class": "Game.UiTimingConfig"})", "field fields: an object of the five durations is needed"},
        {R"([1])", "field class: Game.UiTimingConfig is needed"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        // The JSON is complete in itself. The file name selects the rules for the timings.
        const bool accepted = CheckGameData("Config/UiTiming.asset.json", c.json, reason, std::string());
        EXPECT_EQ(accepted, *c.reason == 0) << c.json << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.json;
    }
}

// One task puts a deal into a slot and the other shows an offer. Their limits come from two
// different settings files, and the offer's text must exist in the language tables.
TEST(TutorialDataChecks, ALessonsDealAndShownOfferAreRefusedOutsideTheSlotsOrWithoutTheirTextsOrDeal)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("offer-task-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Config");
    std::filesystem::create_directories(root / "Localization");
    // The number of slots and the pool are separate: DealCount gives 2 slots, while the pool holds
    // a single deal. Slot 1 is accepted below, so the limit is the count and not the size of the
    // pool.
    std::ofstream(root / "Config" / "GameConfig9.json") << R"({"Balance": {"DealCount": 2, "DealPool": [{"id": "gems.offer1", "amount": 40}]}})";
    // The offers have their own limit of 3 shown slots, which makes 2 the last valid index.
    std::ofstream(root / "Config" / "ShopSettings.json") << R"({"offers": {"shownSlots": 3}})";
    for (const char* language : {"en", "tr"})
        std::ofstream(root / "Localization" / (std::string(language) + ".json")) << R"({"offer.title": "T", "offer.text": "X"})";
    // Arabic gets the title without the text, so "offer.text" is missing from this table alone.
    std::ofstream(root / "Localization" / "ar.json") << R"({"offer.title": "T"})";
    const auto slot = [](const std::string& key, const std::string& slot) {
        return R"({"type": "Game.SetPlayerSlotEntryTask", "strings": [{"key": "key", "value": ")" + key + R"("}], "integers": [{"key": "slot", "value": )" + slot +
               "}]}";
    };
    // The title key is fixed to one that every table has. A refusal for a text can then come only
    // from the entry under "text".
    const auto offer = [](const std::string& index, const std::string& amount, const std::string& text) {
        return R"({"type": "Game.ShowOfferTask", "integers": [{"key": "index", "value": )" + index + R"(}], "floats": [{"key": "amount", "value": )" + amount +
               R"(}], "strings": [{"key": "text", "value": ")" + text + R"("}, {"key": "titleKey", "value": "offer.title"}]})";
    };
    // Short because the lists differ: the cases go on with integers, floats or strings.
    const std::string at = "field routines[0].tasks[0].";
    const struct
    {
        std::string payload;
        std::string reason; // empty: accepted
    } cases[] = {
        {slot("gems.offer1", "0"), ""},
        {slot("gems.offer1", "1"), ""},
        {slot("gems.offer1", "2"), at + "integers: slot 2 is not one of the 2 deal slots of Config/GameConfig9.json"},
        {slot("gems.offer1", "-1"), at + "integers: slot -1 is not one of the 2 deal slots of Config/GameConfig9.json"},
        {slot("gems.offer1", "1.5"), at + "integers[0].value: a 32-bit whole number is needed"},
        {slot("boost.9", "0"), at + "strings: no deal 'boost.9' in the deal pool of Config/GameConfig9.json"},
        {slot("", "0"), at + "strings: a deal key is needed"},
        {offer("2", "40", "offer.title"), ""},
        {offer("3", "40", "offer.title"), at + "integers: index 3 is not one of the 3 offer slots the offers screen shows (Config/ShopSettings.json)"},
        {offer("-1", "40", "offer.title"), at + "integers: index -1 is not one of the 3 offer slots the offers screen shows (Config/ShopSettings.json)"},
        {offer("0", "-1", "offer.title"), at + "floats: the amount must be a number from 0 to 1e9"},
        {offer("0", "1e300", "offer.title"), at + "floats: the amount must be a number from 0 to 1e9"},
        {offer("0", "40", ""), at + "strings: a text key is needed under text"},
        {offer("0", "40", "offer.text"), at + "strings: no text 'offer.text' in Localization/ar.json"},
    };
    for (const auto& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", TutorialRoutineWith(c.payload), reason, root.string());
        EXPECT_EQ(accepted, c.reason.empty()) << c.payload << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.payload;
    }
    std::filesystem::remove_all(root);
}

// The ability is given as a number, which must be a skill kind and must also have a row in the
// skill table. The character is an index for which only the lower limit is tested.
TEST(TutorialDataChecks, ALessonsAbilityUseIsRefusedForANegativeIndexOrAKindTheSkillTableLacks)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("action-task-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Config");
    // Rows are found by the name of the kind, and just two kinds have one here. The table is short
    // on purpose, so that a real kind can be missing from it.
    std::ofstream(root / "Config" / "Skills.tsv") << "# kind\tunlock\nWhirl\t0\nCleave\t0\n";
    const auto task = [](const std::string& character, const std::string& value) {
        return R"({"type": "Game.CharacterActionTask", "integers": [{"key": "character", "value": )" + character + R"(}, {"key": "value", "value": )" + value +
               "}]}";
    };
    const std::string at = "field routines[0].tasks[0].integers: ";
    const struct
    {
        std::string payload;
        std::string reason; // empty: accepted
    } cases[] = {
        {task("0", "2"), ""},
        {task("3", "1"), ""},
        {task("-1", "2"), at + "the character must be an index from 0"},
        {task("0", "14"), at + "the skill Totem has no row in Config/Skills.tsv"},
        {task("0", "0"), at + "ability 0 is no skill kind"},
        {task("0", "99"), at + "ability 99 is no skill kind"},
        {R"({"type": "Game.CharacterActionTask"})", at + "ability 0 is no skill kind"},
    };
    for (const auto& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", TutorialRoutineWith(c.payload), reason, root.string());
        EXPECT_EQ(accepted, c.reason.empty()) << c.payload << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.payload;
    }
    std::filesystem::remove_all(root);
}

// The activated choice must be a member of the enumeration other than None. Being absent and being
// None come to the same refusal.
TEST(TutorialDataChecks, AChoiceToActivateIsRefusedWithoutAnEntryOrAsNone)
{
    // The cases give the complete entry, so the list can also be empty.
    const auto task = [](const std::string& enums) { return R"({"type": "Game.ActivateMenuSelectionTask", "enums": [)" + enums + "]}"; };
    const std::string refused = "field routines[0].tasks[0].enums: a choice other than None is needed";
    const struct
    {
        std::string payload;
        std::string reason; // empty: accepted
    } cases[] = {
        {task(R"({"key": "unlock", "enum": "Game.UnlockId", "value": "Runes"})"), ""},
        {task(R"({"key": "unlock", "enum": "Game.UnlockId", "value": "None"})"), refused},
        {task(""), refused},
        {task(R"({"key": "unlock", "enum": "Game.UnlockId", "value": "Totem"})"), "field routines[0].tasks[0].enums[0].value: Totem is no member of Game.UnlockId"},
    };
    for (const auto& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", TutorialRoutineWith(c.payload), reason);
        EXPECT_EQ(accepted, c.reason.empty()) << c.payload << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.payload;
    }
}

// A composite holds further messages under "nested", each with a key and a value. The check has to
// go down into them, apply the rules for the message found there, and extend the field path on the
// way. It also checks that the keys are those under which the game looks.
TEST(TutorialDataChecks, ACompositesMessagesAreCheckedAsThoseStandingAloneAndKeyedAsTheGameReadsThem)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("composite-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Ui");
    std::ofstream(root / "Ui" / "Card.prefab.json") << R"({"components": [{"class": "RectTransform"}]})";
    // One nested entry. The key is written as text even for the lists, where it is an index such
    // as "0".
    const auto entry = [](const std::string& key, const std::string& payload) { return R"({"key": ")" + key + R"(", "value": )" + payload + "}"; };
    // The entries are joined by the caller with commas, so an empty string gives a composite with
    // nothing in it.
    const auto composite = [](const std::string& type, const std::string& entries) { return R"({"type": ")" + type + R"(", "nested": [)" + entries + "]}"; };
    // The tier step needs a text beside its nested task, so the plain composite helper does not do
    // for it.
    const auto tier = [](const std::string& name, const std::string& entries) {
        return R"({"type": "Game.UpgradeToTierTask", "strings": [{"key": "tier", "value": ")" + name + R"("}], "nested": [)" + entries + "]}";
    };
    // Two valid tasks and two valid requirements serve as building blocks. A case that mixes the
    // kinds is then refused for the mixture and not for the message itself.
    const std::string card = R"({"type": "Game.ShowPrefabTask", "strings": [{"key": "path", "value": "Ui/Card"}]})";
    const std::string wait = R"({"type": "Game.WaitForActiveCharacterTask"})";
    const std::string marker = R"({"type": "Game.PlayerMarkerRequirement", "strings": [{"key": "marker", "value": "tutorial.completed"}]})";
    const std::string level3 = R"({"type": "Game.PlayerLevelRequirement", "integers": [{"key": "level", "value": 3}]})";
    // Nesting shows in the path: a prefab missing inside a sequence inside a condition is reported
    // at nested[0].value.nested[0].value.strings. In a sequence the entry at position 1 must have
    // the key 1, so the keys 0 and 2 are refused at nested[1]. Two entries that both use the key
    // "task" are refused for their number, as the condition holds one. A composite without
    // "nested" gets the same answer as one with an empty list.
    const struct
    {
        bool requirements;   // the payload stands among the routine's requirements
        std::string payload;
        const char* reason;  // empty: accepted
    } cases[] = {
        {false, composite("Game.TaskSequence", entry("0", wait) + "," + entry("1", card)), ""},
        {false, composite("Game.ConditionalTask", entry("task", card)), ""},
        {true, composite("Game.RequirementSet", entry("0", marker) + "," + entry("1", level3)), ""},
        {true, composite("Game.RequirementList", entry("0", composite("Game.RequirementSet", entry("0", marker)))), ""},
        // What a message standing alone is refused for, it is refused for inside a composite.
        {false, composite("Game.TaskSequence", entry("0", R"({"type": "Game.ShowPrefabTask", "strings": [{"key": "path", "value": "Ui/Missing"}]})")),
         "field routines[0].tasks[0].nested[0].value.strings: no prefab 'Ui/Missing' under Resources"},
        {false, composite("Game.ConditionalTask", entry("task", composite("Game.TaskSequence", entry("0", R"({"type": "Game.ShowPrefabTask"})")))),
         "field routines[0].tasks[0].nested[0].value.nested[0].value.strings: a prefab path is needed"},
        // The list's kind is its messages' kind: the game would pass a stray one over.
        {false, composite("Game.TaskSequence", entry("0", marker)), "field routines[0].tasks[0].nested[0].value.type: Game.PlayerMarkerRequirement is a requirement, not a task"},
        {true, composite("Game.RequirementSet", entry("0", marker) + "," + entry("1", wait)),
         "field routines[0].requirements[0].nested[1].value.type: Game.WaitForActiveCharacterTask is no requirement"},
        // Read by index from 0 (the conditional task's under "task"), so a gap or another key reads nothing.
        {false, composite("Game.TaskSequence", entry("0", wait) + "," + entry("2", card)), "field routines[0].tasks[0].nested[1].key: the key must be 1"},
        {false, composite("Game.ConditionalTask", entry("0", card)), "field routines[0].tasks[0].nested[0].key: the key must be task"},
        {false, composite("Game.UpgradeAffordableTask", entry("task", card)), ""},
        {false, composite("Game.UpgradeAffordableTask", entry("0", card)), "field routines[0].tasks[0].nested[0].key: the key must be task"},
        {false, composite("Game.ConditionalTask", entry("task", card) + "," + entry("task", wait)), "field routines[0].tasks[0].nested: the conditional task holds one task"},
        {false, composite("Game.TaskSequence", ""), "field routines[0].tasks[0].nested: the list needs at least one message"},
        {true, R"({"type": "Game.RequirementList"})", "field routines[0].requirements[0].nested: the list needs at least one message"},
        {false, R"({"type": "Game.ConditionalTask"})", "field routines[0].tasks[0].nested: the conditional task needs its task"},
        // The foe count: 1 to 1000.
        {false, R"({"type": "Game.CountOpponentEventsTask", "integers": [{"key": "required", "value": 3}]})", ""},
        {false, R"({"type": "Game.CountOpponentEventsTask", "integers": [{"key": "required", "value": 0}]})",
         "field routines[0].tasks[0].integers: the step needs a count of 1 to 1000 foes"},
        {false, R"({"type": "Game.CountOpponentEventsTask", "integers": [{"key": "required", "value": 1001}]})",
         "field routines[0].tasks[0].integers: the step needs a count of 1 to 1000 foes"},
        {false, composite("Game.TaskSequence", entry("0", R"({"type": "Game.CountOpponentEventsTask"})")),
         "field routines[0].tasks[0].nested[0].value.integers: the step needs a count of 1 to 1000 foes"},
        {true, R"({"type": "Game.FloorIndexRequirement", "integers": [{"key": "floor", "value": 2}]})", ""},
        // The tier step: a rating label as its tier, its fallback under "fallback", checked as a task.
        {false, tier("rating.fair", entry("fallback", card)), ""},
        {false, tier("rating.deadly", entry("fallback", wait)), ""},
        {false, tier("rating.hardest", entry("fallback", card)), "field routines[0].tasks[0].strings: the tier must be one of rating.easy, rating.fair, rating.hard or rating.deadly"},
        // The floor grade: a rating label.
        {true, R"({"type": "Game.FloorGradeRequirement", "strings": [{"key": "grade", "value": "rating.hard"}], "enums": [{"key": "comparison", "enum": "Game.ComparisonKind", "value": "AtMost"}]})", ""},
        {true, R"({"type": "Game.FloorGradeRequirement", "strings": [{"key": "grade", "value": "hard"}]})",
         "field routines[0].requirements[0].strings: the grade must be one of rating.easy, rating.fair, rating.hard or rating.deadly"},
        {true, R"({"type": "Game.FloorGradeRequirement"})", "field routines[0].requirements[0].strings: the grade must be one of rating.easy, rating.fair, rating.hard or rating.deadly"},
        {false, R"({"type": "Game.UpgradeToTierTask", "nested": [{"key": "fallback", "value": {"type": "Game.WaitForActiveCharacterTask"}}]})",
         "field routines[0].tasks[0].strings: the tier must be one of rating.easy, rating.fair, rating.hard or rating.deadly"},
        {false, tier("rating.easy", ""), "field routines[0].tasks[0].nested: the tier step needs its fallback task"},
        {false, tier("rating.easy", entry("task", card)), "field routines[0].tasks[0].nested[0].key: the key must be fallback"},
        {false, tier("rating.easy", entry("fallback", marker)), "field routines[0].tasks[0].nested[0].value.type: Game.PlayerMarkerRequirement is a requirement, not a task"},
        {false, tier("rating.easy", entry("fallback", R"({"type": "Game.ShowPrefabTask", "strings": [{"key": "path", "value": "Ui/Missing"}]})")),
         "field routines[0].tasks[0].nested[0].value.strings: no prefab 'Ui/Missing' under Resources"},
        // The player requirements' values.
        {true, R"({"type": "Game.PlayerMarkerRequirement", "strings": [{"key": "marker", "value": ""}]})",
         "field routines[0].requirements[0].strings: the requirement needs a marker (a flag of the player record)"},
        {true, R"({"type": "Game.PlayerMarkerRequirement"})", "field routines[0].requirements[0].strings: the requirement needs a marker (a flag of the player record)"},
        {true, composite("Game.RequirementSet", entry("0", R"({"type": "Game.PlayerLevelRequirement", "integers": [{"key": "level", "value": 0}]})")),
         "field routines[0].requirements[0].nested[0].value.integers: the requirement needs a level of 1 or more"},
        {true, R"({"type": "Game.PlayerLevelRequirement"})", "field routines[0].requirements[0].integers: the requirement needs a level of 1 or more"},
    };
    for (const auto& c : cases)
    {
        // The flag puts the payload in the routine's requirements or in its tasks. The same list
        // name then begins the expected path, and the other list is left out of the routine.
        const std::string routine = std::string(R"({"routines": [{"name": "r", ")") + (c.requirements ? "requirements" : "tasks") + R"(": [)" + c.payload + "]}]}";
        std::string reason;
        // The folder is needed because some of the nested tasks name a prefab, which is looked up
        // as it is for a task standing alone.
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", routine, reason, root.string());
        EXPECT_EQ(accepted, *c.reason == 0) << c.payload << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.payload;
    }
    std::filesystem::remove_all(root);
}

// The count must be at least 1, and a missing count is no way round that: it gets the same message
// as 0.
TEST(TutorialDataChecks, AReplayedFloorRequirementBelowOneFloorIsRefused)
{
    // Takes the raw content of the list, so the last case can leave the count out.
    const auto requirement = [](const std::string& integers) { return R"({"type": "Game.FloorProgressRequirement", "integers": [)" + integers + "]}"; };
    const struct
    {
        std::string payload;
        const char* reason; // empty: accepted
    } cases[] = {
        {requirement(R"({"key": "count", "value": 1})"), ""},
        {requirement(R"({"key": "count", "value": 0})"), "field routines[0].requirements[0].integers: the requirement needs a count of 1 or more floors"},
        {requirement(R"({"key": "count", "value": -2147483648})"), "field routines[0].requirements[0].integers: the requirement needs a count of 1 or more floors"},
        {requirement(""), "field routines[0].requirements[0].integers: the requirement needs a count of 1 or more floors"},
    };
    for (const auto& c : cases)
    {
        std::string reason;
        // The routine is written without a tasks list, and the first case is still accepted, so a
        // routine may do without one.
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", R"({"routines": [{"name": "r", "requirements": [)" + c.payload + "]}]}", reason);
        EXPECT_EQ(accepted, *c.reason == 0) << c.payload << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.payload;
    }
}

// Three rules about where a message may stand and what it may hold: follow-ups obey the rules for
// tasks, click requirements belong directly to the routine, and the HUD task knows one layout.
TEST(TutorialDataChecks, AFollowUpIsCheckedAsATaskAClickRequirementStandsInTheRoutinesOwnListAndTheHudLayoutIsTheFullOne)
{
    // A valid click requirement. It is used once in its proper place and twice where it may not
    // stand, so its content is never the cause of the refusal.
    const std::string click = R"({"type": "Game.ButtonClickedRequirement", "enums": [{"key": "element", "enum": "Game.UiElementId", "value": "AbilityButtonZero"}]})";
    struct Case
    {
        // Holds whatever follows the routine's name, so a case chooses which lists the routine
        // has.
        std::string routine;
        const char* reason; // empty: accepted
    };
    // The click requirement passes in the routine's own list but not inside a RequirementList,
    // although other requirements may be nested there. As a follow-up it is refused for not being
    // a task. An object in place of the followUps list is reported on the field itself. "Reduced"
    // gets the layout task's own message, not the one for unknown members, and a click requirement
    // without an element is refused under enums.
    const Case cases[] = {
        {R"("requirements": [)" + click + R"(], "followUps": [{"type": "Game.RefreshHudTask"}])", ""},
        {R"("followUps": [)" + click + "]", "field routines[0].followUps[0].type: Game.ButtonClickedRequirement is a requirement, not a task"},
        {R"("followUps": [{"type": "Game.NoSuchTask"}])", "field routines[0].followUps[0].type: no message class is named Game.NoSuchTask"},
        {R"("followUps": {})", "field routines[0].followUps: a list is needed"},
        {R"("tasks": [{"type": "Game.HudFullLayoutTask", "enums": [{"key": "layout", "enum": "Game.HudLayout", "value": "Full"}]}])", ""},
        {R"("tasks": [{"type": "Game.HudFullLayoutTask", "enums": [{"key": "layout", "enum": "Game.HudLayout", "value": "Reduced"}]}])",
         "field routines[0].tasks[0].enums: the HUD has only its Full layout"},
        {R"("requirements": [{"type": "Game.ButtonClickedRequirement"}])", "field routines[0].requirements[0].enums: the requirement needs a screen element other than None"},
        {R"("requirements": [{"type": "Game.RequirementList", "nested": [{"key": "0", "value": )" + click + "}]}]",
         "field routines[0].requirements[0].nested[0].value.type: a click requirement must stand in the routine's own requirements"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        // No folder is passed, because none of these rules looks anything up in a table.
        const bool accepted = CheckGameData("Tutorial/OnDemandRoutines.json", R"({"routines": [{"name": "r", )" + c.routine + "}]}", reason);
        EXPECT_EQ(accepted, *c.reason == 0) << c.routine << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.routine;
    }
}
