#include <algorithm>
#include <cctype>
#include <cstring>

#include "Classes/EndToEnd/PlayerEndToEnd.h"
#include "Runtime/Animation/Avatar.h"

// The data builder's sample bundle through the player's own start-up: the
// global managers' preload data, the resource manager, the built-in resources,
// and script code that loads the second scene additively and asynchronously,
// reads resources by path and unloads what it no longer holds.
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Loading/Resources/ResourceManager.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/SceneManager.h"

namespace
{
    class SampleBundle : public ScriptingStartup
    {
    protected:
        void WriteMoreData(const std::string&) override
        {
#ifndef ORVAN_DATABUILD_TOOL
            GTEST_SKIP() << "no data builder";
#else
            const std::string command = std::string("'") + ORVAN_DATABUILD_TOOL + "' --assets '" + ORVAN_SOURCE_DIR + "/Assets' --out '" + bundlePath + "' > /dev/null";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
#endif
        }
    };

    std::vector<std::string> NamesOf(const OrvanEngine::ObjectArray<OrvanEngine::GameObject>& objects)
    {
        std::vector<std::string> names;
        for (const OrvanEngine::Ref<OrvanEngine::GameObject>& o : *objects)
            names.push_back(OrvanEngine::ToUTF8(o->get_name()));
        return names;
    }
}

TEST_F(SampleBundle, StartsFromTheBuiltDataAndScriptCodeLoadsTheSecondSceneAndResources)
{
    namespace oe = OrvanEngine;
    namespace sm = OrvanEngine::SceneManagement;
    Start();
    EXPECT_EQ(PlayerFirstSceneLoaded(), "level0");
    ASSERT_NE(GetResourceManagerIfExists(), nullptr) << "the remaining managers come with the preload data";
    EXPECT_NE(GetBuiltinResourceManager().GetResource(ClassID(MonoScript), "GUISkin"), nullptr);

    // Resources by path: any case, either separator, typed.
    oe::Ref<oe::TextAsset> balance = oe::Resources::Load<oe::TextAsset>("Config/Balance");
    ASSERT_TRUE(balance);
    EXPECT_NE(oe::ToUTF8(balance->get_text()).find("\"heroHealth\": 120"), std::string::npos);
    oe::Ref<oe::Object> welcome = oe::Resources::Load("TEXTS\\Welcome");
    ASSERT_TRUE(welcome);
    const int32_t welcomeID = welcome->GetInstanceID();
    // The balance, the game configuration, the kind, skill, perk and runestone
    // tables, the skills, perk and runestone settings assets, the three item
    // tables, the character and companion tables, the product and bundle tables and the
    // player record's template; the floor and stage tables; the modifier table; the weekday bonus and level threshold tables;
    // the dungeon block pool; the AI configuration; the survival mode's hero and configuration; the challenge table;
    // the unlockable, run start and starting item tables; the perk triggers' modifier settings; the collection catalogue;
    // the scenery's spawn configuration; the promotion event records; the service settings; the floors' rewards;
    // the store catalogue; the shop settings; the audio table; the tutorial's highlight configurations and start settings;
    // the mode's introduction; the HUD's alert settings and the screens' timings.
    // The effect table; the achievements and the cheat profiles; the card offers; the sound groups data; the kill splash settings;
    // the event catalogue; the loading view's tips; the bonus groups; the notification settings; the reward looks; the language fonts; the rivals' milestones; the item catalogue; the speech bubbles' lines;
    // the boss hunt's stages; the flights' grouped reward types.
    EXPECT_EQ(oe::Resources::LoadAll("config")->Length(), 61);
    // The text ones (the bundle table among them), the welcome text, the three language tables, the two prototype
    // texts, the three environment presets, the build information, the two bonus tables, the
    // two layouts of the fight's spot decorations, the JSON tree sample's document and the promotion event records,
    // the service settings, the word filter, the floors' rewards, the store catalogue, the shop settings, the audio table
    // the two tutorial routine sets, the highlight configurations, the start settings and the mode's introduction;
    // the effect table; the HUD's alert settings; the achievements and the cheat profiles; the scene effects' pool table, buff effects, palette,
    // action effects and effects played by id; the card offers; the sound groups data; the event catalogue; the bonus groups; the effect configuration;
    // the notification settings; the reward looks; the language fonts; the rivals' milestones; the item catalogue; the views'
    // shared settings; the boss hunt's stages; the flights' grouped reward types.
    EXPECT_EQ(oe::Resources::LoadAll<oe::TextAsset>("")->Length(), 71);
    EXPECT_FALSE(oe::Resources::Load("Config"));
    // The sample avatar comes with the resources (script code has no avatar class yet), a
    // humanoid read whole into its own block.
    const auto& resources = GetResourceManagerIfExists()->GetContainer();
    const auto mannequin = resources.find(core::string("avatars/mannequin"));
    ASSERT_NE(mannequin, resources.end());
    Avatar* avatar = dynamic_cast<Avatar*>(FindObjectOrLoad(mannequin->second.GetInstanceID()));
    ASSERT_NE(avatar, nullptr);
    EXPECT_TRUE(avatar->IsHuman());
    EXPECT_EQ(avatar->GetAllocator().GetBlockCount(), 1u);

    // The second scene, additively and through the loading thread.
    oe::Ref<oe::AsyncOperation> op = sm::SceneManager::LoadSceneAsync("Dungeon", sm::LoadSceneMode::Additive);
    ASSERT_TRUE(op);
    for (int i = 0; i < 5000 && !op->get_isDone(); ++i)
    {
        app().AdvanceDisplayFrames(1);
        Thread::Sleep(0.001);
    }
    ASSERT_TRUE(op->get_isDone());
    EXPECT_EQ(op->get_progress(), 1.0f);
    EXPECT_EQ(sm::SceneManager::get_sceneCount(), 2);
    const sm::Scene first = sm::SceneManager::GetActiveScene();
    EXPECT_EQ(oe::ToUTF8(first.get_name()), "Boot");
    // The app bootstrap's object is kept across scene loads, outside the scene; the overlay banner builds no canvas unasked; the
    // boot cameras, the loading view it shows and the spinner prefab its slot loads, the gameplay root, the block prefabs the
    // block pool loaded above, each character kind's look (the companions' wolf too), the decoration prop the floor's
    // points draw from, the spot decorations' marker, the floor effects' two effects and the scene effects' ten, the fallen fighter's wisp popup, the floor map's three map pieces, the health bars' pool and bar, the fighters' shadow, the network sample's crate, the reward indicator, the menus' preview camera, the optimized knight, the mannequin and the sample knight keeping its bones (prefabs) the resources' load of everything
    // brought (and the terrain sample's two tree prefabs) and the scenery prefab the altar's marker placed are roots of the scene;
    // so are the screens' 28 window and 75 content prefabs, the hero screens' two row prefabs, perk row, runestone cell, ability slot cell, item card and compact item row, the shop's three cell prefabs, its event item row, its event row, its run reward row and its
    // edge strip, the floor map's cell and its level cells' visual, the spawn slot panel's cell, the floor banner, the competition ticker's panel and card, the achievements' and the rankings' rows, the friend picker's cell, the item catalogue's cell and row, the rivals' row and milestone cell, the 48 named sounds' prefabs (the fight's 26 cues among them), the tutorial's highlighter, target marker and seven lesson cards, the HUD's seven (its flying icon, buff icon and icon layers too) and its frame counter, its item button and upgrade level cell, the reward cells of three kinds, the screen curtain, the status
    // bar, the tooltip sandbox's canvas and the seven weapon, armour and charm pieces the same load brought.
    std::vector<std::string> roots = NamesOf(first.GetRootGameObjects());
    const auto isMenuPrefab = [](const std::string& name) {
        for (const char* prefix : {"Window", "Content"})
            if (name.rfind(prefix, 0) == 0 && name.size() > std::strlen(prefix) && std::isdigit(static_cast<unsigned char>(name[std::strlen(prefix)])))
                return true;
        return false;
    };
    EXPECT_EQ(std::count_if(roots.begin(), roots.end(), isMenuPrefab), 103);
    roots.erase(std::remove_if(roots.begin(), roots.end(), isMenuPrefab), roots.end());
    EXPECT_EQ(roots,
              (std::vector<std::string>{"BootCameras", "World", "Overlay", "LoadingView", "LoadingSpinner", "CryptAltar", "CryptHall", "CryptTrap", "golem",
                                        "imp", "knight", "ranger", "rat", "skeleton", "swarm", "wolf", "Urn", "Crystal", "Marker", "Statue", "DeathPuff", "HitSparks", "ActionBurst", "AreaGlow", "Arrival", "BodyBlast", "BoltImpact", "BoltTrail", "CastGlow", "CompanionBurst", "CompanionSpark", "FloorMotes", "FollowerMarkA", "FollowerMarkB", "FollowerMarkC", "FrontBlast", "FrontMark", "FrontSweep", "GolemArrival", "GroundMark", "HaltMarker", "Hastened", "HeldMarker", "HeroDefeat", "HeroStrikeA", "HeroStrikeB", "HeroStrikeC", "HeroStrikeD", "Poisoned", "ScreenBurst", "SkillAura", "SkillBurst", "SkillFlare", "SkillFlash", "SkillSpark", "SpinAura", "Strike", "TargetMark", "TimedAura", "VolleyBurst", "SoulWisp", "BoneHall", "CryptGate", "DeepCrypt", "CharacterPreviewCamera", "DungeonLevelButton", "DungeonLevelCellVisual", "AbilityCell", "AbilitySlotCell", "AbilitySlotItem", "CharacterSelectCell", "IconCell", "InventoryItemCell", "ItemCard", "ItemRow", "PerkRow", "RunestoneCell", "RunestoneRow", "RunestoneSection", "SkillPairCell", "SkillRow", "StatRow", "AugmentCell", "EventItemRow", "EventRow", "MilestoneRow", "RunRewardRow", "ShopCell", "AchievementRow", "FriendCell", "ItemCatalogCell", "ItemCatalogRow", "RankingRow", "RankMilestoneCell", "RivalRow", "SpawnSlotCell", "BannerStamp", "ButtonClick", "ButtonClickAlt", "CavernsAmbience", "Celebration", "ChestOpen", "CompanionDown", "CountdownTick", "CryptAmbience", "EnemyDeath", "EnemyGrunt",
                                        "FightCue11", "FightCue119", "FightCue12", "FightCue120", "FightCue121", "FightCue122", "FightCue123", "FightCue129", "FightCue130", "FightCue136", "FightCue14", "FightCue143", "FightCue144", "FightCue16", "FightCue17", "FightCue18", "FightCue43", "FightCue51", "FightCue64", "FightCue66", "FightCue67", "FightCue68", "FightCue69", "FightCue70", "FightCue9", "FightCue98",
                                        "FloorAmbience", "FlyOut", "FootstepLeft", "FootstepRight", "HeroDown", "HeroSpecialHit", "HeroStrike", "HeroSwing", "HeroSwingHigh", "HeroSwingLow", "LevelUp", "NoticeChime", "RewardViewOpen", "WhooshIn", "WhooshOut", "BlobShadow", "FightSoundSource", "FloatingHealthBar", "GameplayRoot", "HealthBars", "HillsLODTree", "HillsTree", "Moth", "MusicSource", "NetworkCrate", "RewardIndicator", "SceneCamera", "SpeechBubble", "SpeechBubbles", "TorchGlow", "TutorialMarker", "knight", "KnightOptimized", "Mannequin", "CryptUrn", "Banner", "CombatText",
                                        "FeedTicker", "FeedTickerCard", "FlyingIcon", "FrameCounter", "Highlighter", "Hud", "HudAbilityButton", "HudBadge", "HudBuffIcon", "HudIcons", "ItemButton", "RewardBurst", "RewardBurst62", "RewardBurst63", "RewardCardCell", "RewardCell", "RewardLargeCell", "ScreenFader", "ShopEdge", "StatusBar", "TooltipSample", "TutorialCard", "TutorialChestCard", "TutorialKeysCard", "TutorialReplayCard", "TutorialSkillCard", "TutorialSurvivalCard", "TutorialUpgradeCard", "UpgradeLevelCell", "AxeEmber", "CharmEmber", "CharmMoon", "HelmIron", "PauldronIron", "PauldronScale", "SwordIron"}));
    const sm::Scene second = sm::SceneManager::GetSceneByName("Dungeon");
    EXPECT_EQ(second.get_buildIndex(), 1);
    EXPECT_EQ(NamesOf(second.GetRootGameObjects()), (std::vector<std::string>{"Dungeon", "Torch"}));

    // What script code still holds stays; the rest goes.
    welcome = nullptr;
    oe::Ref<oe::AsyncOperation> unload = oe::Resources::UnloadUnusedAssets();
    for (int i = 0; i < 5000 && !unload->get_isDone(); ++i)
    {
        app().AdvanceDisplayFrames(1);
        Thread::Sleep(0.001);
    }
    ASSERT_TRUE(unload->get_isDone());
    EXPECT_TRUE(balance);
    EXPECT_NE(oe::ToUTF8(balance->get_text()).find("floorsPerDungeon"), std::string::npos);
    EXPECT_EQ(FindObjectByInstanceID(welcomeID), nullptr);
    EXPECT_EQ(NamesOf(second.GetRootGameObjects()), (std::vector<std::string>{"Dungeon", "Torch"}));
    // An unloaded resource loads again from its file.
    oe::Ref<oe::TextAsset> again = oe::Resources::Load<oe::TextAsset>("texts/welcome");
    ASSERT_TRUE(again);
    EXPECT_EQ(oe::ToUTF8(again->get_text()), "Welcome to the tower.\n");
}

// The built data's meshes reach script code through the resources, and script code makes
// materials of the shaders the engine loaded from its built-in resource file.
// Once a scene's lists have reached their sizes, the cameras' culling and drawing take nothing
// from the heap: the cull results, render node queues and their working lists are kept from one
// render to the next, and a node's material slots live in the node.
TEST_F(SampleBundle, ASteadyRenderOfTheCamerasMakesNoHeapAllocation)
{
    Start();
    for (int i = 0; i < 20; ++i)
        app().AdvanceDisplayFrames(1);
    CameraManager& cameras = GetCameraManager();
    ASSERT_FALSE(cameras.GetOnscreenCameras().empty());
    cameras.RenderCameras(0);
    const uint64_t before = MemoryManager::GetThreadHeapAllocationCount();
    cameras.RenderCameras(0);
    cameras.RenderCameras(0);
    EXPECT_EQ(MemoryManager::GetThreadHeapAllocationCount() - before, 0u);
}

TEST_F(SampleBundle, ScriptCodeReadsTheBuiltMeshesAndMakesMaterialsOfLoadedShaders)
{
    namespace oe = OrvanEngine;
    Start();
    oe::Ref<oe::Mesh> quad = oe::Resources::Load<oe::Mesh>("Meshes/Quad");
    ASSERT_TRUE(quad);
    EXPECT_EQ(oe::ToUTF8(quad->get_name()), "Quad");
    EXPECT_EQ(quad->get_vertices()->Length(), 4);
    EXPECT_EQ(quad->get_triangles()->Length(), 6);
    EXPECT_EQ(oe::Resources::Load<oe::Mesh>("meshes/cube")->get_normals()->Length(), 24);
    oe::Ref<oe::Mesh> strip = oe::Resources::Load<oe::Mesh>("meshes/skinnedstrip");
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->get_boneWeights()->Length(), 6);
    EXPECT_EQ(strip->get_bindposes()->Length(), 2);
    EXPECT_FALSE(oe::Resources::Load<oe::TextAsset>("meshes/quad")) << "a mesh, not a text";

    ASSERT_NE(Shader::GetScreenClearShader(), nullptr);
    oe::Ref<oe::Shader> clear = oe::Shader::Find("Hidden/InternalClear");
    ASSERT_TRUE(clear);
    EXPECT_TRUE(clear->get_isSupported());
    oe::Ref<oe::Material> material = oe::New<oe::Material>(clear);
    EXPECT_EQ(oe::ToUTF8(material->get_name()), "Hidden/InternalClear");
    EXPECT_GE(material->get_passCount(), 1);
    EXPECT_FALSE(oe::Shader::Find("Unlit/Nothing"));
    oe::Object::DestroyImmediate(material);
}

#include "Game/Config/ConfigValidation.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/KindCatalog.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/PromotionEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Generic/JsonHelper.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "Game/Menus/MenuHelper.h"

#include <set>
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Player/ChallengeBoard.h"
#include "Game/Gameplay/Operations/LootOps.h"
#include "Game/Gameplay/Operations/ModeRunOps.h"
#include "Game/Gameplay/Operations/UnlockableOps.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Player/PlayerLoader.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/UpgradeCards.h"
#include "Game/Gameplay/Rewards/Reward.h"

// The game's data as the data builder packed it: the configuration, the kind and
// skill tables read through the resources, and every cross-reference between them
// holds; the balance is not degenerate.
TEST_F(SampleBundle, TheGameDataReadsBackAndItsCrossReferencesHold)
{
    namespace oe = OrvanEngine;
    Start();
    const Game::GameConfig config = Game::GameConfig::Load();
    EXPECT_EQ(config.Version, 1);
    const Game::KindCatalog kinds;
    const Game::SkillTable skills;
    EXPECT_GE(kinds.Count(), 5);
    EXPECT_EQ(skills.Count(), 8);
    EXPECT_EQ(Game::ConfigValidation::CheckGameData(config, kinds, skills), std::vector<std::string>{});
    const Game::PerkTable perks;
    Game::PerkCatalog::SetDefinitions(std::make_shared<Game::PerkTable>(perks));
    const Game::RunestoneTable runestones;
    EXPECT_EQ(Game::ConfigValidation::CheckPerks(perks, runestones), std::vector<std::string>{});
    EXPECT_EQ(runestones.Count(), 4) << "a row not stored is left out";
    EXPECT_EQ(Game::ConfigValidation::CheckContent(), std::vector<std::string>{});
    // The product catalogue: four rows, one column per product, each bonus a perk of the table.
    const Game::Products products;
    EXPECT_EQ(products.get_All().size(), 12u);
    EXPECT_EQ(products.get_BonusKinds().size(), 7u) << "the last product carries no bonus";
    EXPECT_EQ(Game::ConfigValidation::CheckProducts(products, perks), std::vector<std::string>{});
    // The challenge board: a pool for every slot, each entry a challenge of the table.
    Game::ChallengeDefinitions::Initialize();
    EXPECT_EQ(Game::ChallengeDefinitions::All().Count(), 7);
    EXPECT_EQ(config.Balance.ChallengeSlotCount, 3);
    EXPECT_EQ(Game::ConfigValidation::CheckChallenges(config.Layouts, config.Balance.ChallengeSlotCount), std::vector<std::string>{});
    // The unlockables: each a runestone of the table, opened at a level of its own.
    Game::UnlockableDefinitions::Initialize();
    EXPECT_EQ(Game::UnlockableDefinitions::All().size(), 3u);
    EXPECT_EQ(Game::UnlockableDefinitions::Check(runestones), std::vector<std::string>{});
    Game::UnlockableDefinitions::Clear();
    // The player record's slot definitions, deal pool and goals.
    EXPECT_EQ(Game::ConfigValidation::CheckRecordOffers(config.Balance), std::vector<std::string>{});
    EXPECT_EQ(Game::ConfigValidation::CheckDealValues(config.Balance), std::vector<std::string>{});
    EXPECT_EQ(config.Balance.GoalDefinitions.Count(), 4);
    EXPECT_EQ(Game::ConfigValidation::CheckGoals(config.Balance), std::vector<std::string>{});
    // The daily goals: one fixed objective, four named ones, the reward table's one definition.
    EXPECT_EQ(config.Balance.Setting183.size(), 1u);
    EXPECT_EQ(config.Balance.CycleTableByName.Count(), 4);
    ASSERT_TRUE(config.Layouts.SpecialTable2);
    EXPECT_EQ(config.Layouts.SpecialTable2->Entries.size(), 1u);
    EXPECT_EQ(Game::ConfigValidation::CheckDailyGoals(config.Balance, config.Layouts), std::vector<std::string>{});
    // The delivered promotion events: each goal a stat with a target.
    Game::PromotionEventRegistry::Initialize();
    const auto* events = dynamic_cast<const Game::PromotionEventRegistry*>(Game::Core::ServiceRegistry::get_MissionProvider());
    ASSERT_TRUE(events);
    EXPECT_EQ(events->All().Count(), 2);
    EXPECT_EQ(events->Check(), std::vector<std::string>{});
    Game::Core::ServiceRegistry::set_MissionProvider(nullptr);
    // The progress rules' values are the sample's own, not the members' defaults (a misspelt key would keep those).
    EXPECT_EQ(config.Balance.DailyLimit, 5000);
    EXPECT_EQ(config.Balance.OfferInterval, 3600);
    EXPECT_EQ(config.Balance.ProgressUseCost, 30);
    EXPECT_EQ(config.Balance.ProgressRewardedUses, 480);
    EXPECT_EQ(config.Balance.ProgressFloorPasses, 5);
    EXPECT_EQ(config.Balance.ProgressItemAmountPerFloor, 1);
    EXPECT_TRUE(config.Balance.LevelRecordFeature);
    EXPECT_FALSE(config.Balance.LevelRecordFeatureAlways);
    ASSERT_TRUE(config.Balance.FloorFactorRows);
    EXPECT_EQ(config.Balance.FloorFactorRows->Count(), 2);
    EXPECT_EQ(config.Balance.FloorFactorRows->Get(10), 1.5);
    EXPECT_EQ(config.Balance.KillRewardFactor, 0.4);
    EXPECT_FALSE(config.Balance.RewardItemFlag);
    // The progress rules' item values, counters, gates, bounds and limits.
    ASSERT_TRUE(config.Balance.ItemBaseValues);
    EXPECT_EQ(config.Balance.ItemBaseValues->Count(), 3);
    EXPECT_EQ(config.Balance.ItemBaseValues->Get("axe_ember"), 5.0);
    EXPECT_EQ(config.Balance.ItemValueStep, 0.25);
    EXPECT_EQ(config.Balance.ItemValueMinimum, 1.0);
    ASSERT_EQ(config.Balance.CounterDefinitions.Count(), 1);
    EXPECT_EQ(config.Balance.CounterDefinitions.Get("chest.daily").base, 5);
    EXPECT_EQ(config.Balance.CounterDefinitions.Get("chest.daily").offset, 2);
    EXPECT_FALSE(config.Balance.PinCounters);
    EXPECT_EQ(config.Balance.RequiredCappedLevel, 10);
    EXPECT_EQ(config.Balance.ItemTypeMinimumCappedLevel.Get(2), 5);
    EXPECT_EQ(config.Balance.ItemTypeFloorLimit.Get(3), 60);
    EXPECT_EQ(config.Balance.GatedItemMinimumFloor, 4);
    ASSERT_EQ(config.Balance.FloorBounds.Count(), 2);
    EXPECT_EQ(config.Balance.FloorBounds.Get(2), (Game::IntRange{1, 20}));
    EXPECT_EQ((std::vector<int32_t>{config.Balance.CharacterLimit1, config.Balance.CharacterLimit2, config.Balance.CharacterLimit3,
                                    config.Balance.CharacterLimit4}),
              (std::vector<int32_t>{3, 5, 2, 1}));
    EXPECT_TRUE(config.Balance.PromptEnabled);
    EXPECT_EQ(config.Balance.PromptMinimumFloor, 8);
    ASSERT_TRUE(config.Balance.ProgressKeyValues);
    EXPECT_TRUE(config.Balance.ProgressKeyValues->ContainsKey("progress.arena"));
    EXPECT_TRUE(config.Balance.OptionReferenceSwitch);
    EXPECT_EQ(config.Balance.SocialInt1, 25);
    // The name test's list: the flagged upgrade card only.
    EXPECT_TRUE(config.Balance.IsFlaggedEntryName("wolf"));
    EXPECT_FALSE(config.Balance.IsFlaggedEntryName("wisp"));

    // The skills settings asset, its fields set by the builder through the
    // transfer, its sections read back with their defaults.
    Game::TuningConfig::LoadSettings();
    ASSERT_TRUE(Game::TuningConfig::Settings());
    const OrvanEngine::Ref<OrvanEngine::List<int32_t>> order = Game::TuningConfig::get_SkillOrder();
    ASSERT_TRUE(order);
    std::vector<int32_t> skillKinds;
    for (int32_t i = 0; i < order->Count(); ++i)
        skillKinds.push_back((*order)[i]);
    EXPECT_EQ(skillKinds, (std::vector<int32_t>{2, 1, 14, 11, 10, 13, 16}));
    EXPECT_FLOAT_EQ(Game::TuningConfig::get_Section01().value1, 0.6f);
    EXPECT_FLOAT_EQ(Game::TuningConfig::get_Section20().value1, 45.0f) << "the asset's own value, not the default 60";
    EXPECT_EQ(Game::TuningConfig::get_BehaviourSection().FindEntry(23).mode, 1);
    Game::TuningConfig::Settings() = nullptr;

    // The perk and runestone settings assets: the asset's own values over the
    // defaults, and the data check of both against the perk table.
    Game::PerkSetup::Run();
    ASSERT_TRUE(Game::PerkCatalog::Settings());
    ASSERT_TRUE(Game::RunestoneCatalog::Settings());
    EXPECT_FLOAT_EQ(Game::PerkCatalog::GetChanceHitMultiplier().max, 2.0f);
    EXPECT_EQ(Game::PerkCatalog::GetSplitCount().get_Range(), Game::IntRange(1, 2));
    EXPECT_FLOAT_EQ(Game::PerkCatalog::GetRadius4().value, 8.0f);
    EXPECT_FLOAT_EQ(Game::PerkCatalog::GetRadius6().value, 10.0f) << "not in the asset: the default";
    EXPECT_EQ(Game::PerkCatalog::GetFirstCategory().get_Category().get_Value(), Game::PerkCategory::Fury);
    EXPECT_EQ(Game::RunestoneCatalog::GetSprites().GetSprite(2).Value, Game::SpriteRef("MainSheet", "rune_kind_bow"));
    EXPECT_FALSE(Game::RunestoneCatalog::GetSprites().GetSprite(14).Value) << "the asset's table replaces the default one";
    EXPECT_EQ(Game::RunestoneCatalog::GetKinds()->Count(), 4);
    EXPECT_EQ(Game::ConfigValidation::CheckPerkSettings(*Game::PerkCatalog::Settings(), *Game::RunestoneCatalog::Settings(), perks),
              std::vector<std::string>{});
    for (const Game::RunestoneDefinition* stone : {Game::RunestoneCatalog::FindEntry("Ember"), Game::RunestoneCatalog::FindEntry("Gale")})
        EXPECT_TRUE(stone && Game::RunestoneCatalog::GetSprites().GetSprite(stone->Kind).Value) << "every runestone kind has its sprite";
    OrvanEngine::Object::DestroyImmediate(Game::PerkCatalog::Settings());
    OrvanEngine::Object::DestroyImmediate(Game::RunestoneCatalog::Settings());
    Game::PerkCatalog::Settings() = nullptr;
    Game::RunestoneCatalog::Settings() = nullptr;

    // The gameplay tables: the item catalogue and the character prototypes of the
    // character and companion tables and the prototype texts, checked against the perks.
    {
        Game::ModifierDefinitions::Initialize();
        EXPECT_EQ(Game::ModifierDefinitions::All().Count(), 23);
        Game::Inventory items;
        items.Initialize();
        EXPECT_EQ(items.Count(), 10);
        const Game::CharacterPrototypeRegistry prototypes;
        EXPECT_EQ(prototypes.Count(), 14);
        EXPECT_TRUE(prototypes.Has("training_dummy")) << "the prototype texts are read";
        ASSERT_TRUE(prototypes.Has("hero_warden"));
        EXPECT_EQ(prototypes.Get("hero_warden")->AiType, 8) << "the hero of the prototype texts has its behaviour";
        EXPECT_EQ(Game::ConfigValidation::CheckGameplayTables(items, prototypes, perks), std::vector<std::string>{});
        // The item-line table: an entry for each item-line definition, each a companion's card with its count range.
        ASSERT_TRUE(config.Layouts.NamedSet);
        EXPECT_EQ(config.Layouts.NamedSet->Count(), 4);
        EXPECT_EQ(Game::ConfigValidation::CheckItemLines(config.Layouts, config.Balance, prototypes), std::vector<std::string>{});
        // What the content words and the layout sets drop resolves to something granted.
        EXPECT_EQ(Game::LootOps::CheckDropTables(config.Layouts, &items, &prototypes), std::vector<std::string>{});
        // The mode runs' starting items: kinds 30 to 35, each an item of the catalogue.
        Game::StartingItems::Initialize();
        EXPECT_EQ(Game::StartingItems::Check(items), std::vector<std::string>{});
        Game::StartingItems::Clear();
        // The enemies with a special ability: the table's two further columns, checked against the skills.
        ASSERT_TRUE(prototypes.Has("skeleton_warden") && prototypes.Has("imp_caller"));
        EXPECT_EQ(prototypes.Get("skeleton_warden")->SpecialKind, 19);
        EXPECT_EQ(prototypes.Get("imp_caller")->SpecialParameters, (std::vector<std::string>{"Totem", "Poison"})) << "its blows poison";
        Game::TuningConfig::LoadSettings();
        ASSERT_TRUE(Game::TuningConfig::Settings());
        EXPECT_EQ(Game::TuningConfig::get_BehaviourSection().FindEntry(2).mode, 1) << "the warden's trigger";
        EXPECT_EQ(Game::ConfigValidation::CheckSpecialFighters(prototypes, skills, skillKinds, Game::TuningConfig::get_BehaviourSection()),
                  std::vector<std::string>{});
        Game::TuningConfig::Settings() = nullptr;
        // The floors' categories, entries and presets, and the stages' enemies and bosses.
        std::set<std::string> presets;
        for (const oe::Ref<oe::TextAsset>& preset : Game::ResourceUtil::LoadAll<oe::TextAsset>("Environments"))
            presets.insert(oe::ToUTF8(preset->get_name()));
        EXPECT_EQ(presets, (std::set<std::string>{"arena", "crypt", "crypt_deep"})) << "the first floors' preset, the third's and the built-in floor's";
        const Game::TextTable floors("Config/Floors");
        EXPECT_EQ(floors.GetRows().size(), 5u) << "three numbered floors, the survival mode's special one and the intro level";
        EXPECT_EQ(Game::ConfigValidation::CheckFloors(floors, prototypes, presets), std::vector<std::string>{});
        // Every floor's scene is one of the bundle's scenes.
        const BuildSettings* build = GetBuildSettingsIfExists();
        ASSERT_TRUE(build);
        EXPECT_EQ(Game::ConfigValidation::CheckFloorScenes(
                      floors, [build](const std::string& scene) { return build->FindSceneIndex(core::string(scene.c_str())) >= 0; }),
                  std::vector<std::string>{});
        EXPECT_EQ(build->FindSceneIndex("Floor1"), 2);
        // The block pool serves every floor's block set from prefabs that exist.
        const oe::Ref<Game::DungeonBlockPool> pool = Game::ResourceUtil::LoadCopy<Game::DungeonBlockPool>(Game::DungeonBlockPool::kResourcePath);
        ASSERT_TRUE(pool);
        EXPECT_EQ(Game::ConfigValidation::CheckBlockPool(*pool, floors), std::vector<std::string>{});
        // The decoration prefabs of the floors' block sets are props.
        EXPECT_EQ(Game::ConfigValidation::CheckDecorations(floors), std::vector<std::string>{});
        oe::Object::DestroyImmediate(pool);
        const Game::TextTable stages("Config/ModeStages");
        EXPECT_EQ(stages.GetRows().size(), 6u);
        EXPECT_EQ(Game::ConfigValidation::CheckStages(stages, prototypes), std::vector<std::string>{});
        EXPECT_EQ(Game::ConfigValidation::CheckModeRewards(stages, config.Layouts, config.Balance), std::vector<std::string>{});
        ASSERT_TRUE(config.Layouts.ModeTablesByName);
        EXPECT_EQ(config.Layouts.ModeTablesByName->Count(), 1) << "the boss stages' reward";
        // The survival mode: every chapter's goal items resolve, its preset hero is
        // a prototype under its own name, and its configuration asset loads.
        {
            const Game::ModeStageTable modeTable;
            EXPECT_EQ(Game::ModeChapterGoalList(modeTable).Count(), 2);
            const Game::CharacterRef modeHero = Game::ModeHeroSwitcher::ReadPresetHero();
            EXPECT_EQ(modeHero->PrototypeName, Game::ModeHeroSwitcher::kPresetHeroId);
            EXPECT_TRUE(prototypes.Has(modeHero->PrototypeName));
            EXPECT_TRUE(Game::PlayerSaveLoader::LoadTemplate()->HasCharacter(Game::ModeHeroSwitcher::kStandardHeroId))
                << "leaving a run makes the template's hero active again";
            const oe::Ref<Game::SurvivalModeConfig> modeConfig = Game::ResourceUtil::LoadCopy<Game::SurvivalModeConfig>(Game::SurvivalModeConfig::kResourcePath);
            ASSERT_TRUE(modeConfig);
            EXPECT_FLOAT_EQ(modeConfig->engageDistance, 12.0f);
            oe::Object::DestroyImmediate(modeConfig);
            // A cycle's growth is the balance's: a misspelt key would leave a flat 1, 0, 0.
            EXPECT_EQ(config.Balance.ModeScaleBase, 1.0);
            EXPECT_EQ(config.Balance.ModeScalePerCycle, 0.5);
            EXPECT_EQ(config.Balance.ModeScalePerCycleSquared, 0.1);
        }
        // The template a new player starts on: its heroes, items and currencies exist.
        const Game::PlayerRef first = Game::PlayerSaveLoader::LoadTemplate();
        EXPECT_TRUE(first) << "the template record ships";
        if (first)
        {
            EXPECT_EQ(Game::PlayerSaveLoader::CheckRecord(*first, items, prototypes), std::vector<std::string>{});
        }
        // A fresh record takes the default name from the language table, and the
        // save keeps it: every shipped language has that text.
        std::vector<std::string> shipped;
        const std::filesystem::path languages = std::filesystem::path(ORVAN_SOURCE_DIR) / "Assets/Resources/Localization";
        for (const std::filesystem::directory_entry& file : std::filesystem::directory_iterator(languages))
        {
            if (file.path().extension() != ".json")
                continue;
            const std::string code = file.path().stem().string();
            shipped.push_back(code);
            const oe::Ref<oe::TextAsset> table = Game::SoftCast<oe::TextAsset>(oe::Resources::Load(Game::TextLocalizer::kResourceFolder + code));
            ASSERT_TRUE(table) << code;
            const oe::Ref<oe::Array<uint8_t>> bytes = table->get_bytes();
            const std::string json(reinterpret_cast<const char*>(bytes->begin()), static_cast<size_t>(bytes->Length()));
            const Game::LocalizedTextTable texts(
                std::make_shared<Game::LocalizedTextTable::Texts>(Game::JsonHelper::Deserialize<Game::LocalizedTextTable::Texts>(json, true)), false);
            const std::string name = texts.Resolve(Game::Player::kDefaultNameKey, nullptr, true);
            EXPECT_NE(name, Game::Player::kDefaultNameKey) << code;
            EXPECT_FALSE(name.empty()) << code;
            // The unit words of the menus' duration texts: a missing one would show its key.
            for (const char* unit : {Game::MenuHelper::kDaysKey, Game::MenuHelper::kHoursKey, Game::MenuHelper::kMinutesKey, Game::MenuHelper::kSecondsKey})
            {
                const std::string word = texts.Resolve(unit, nullptr, true);
                EXPECT_NE(word, unit) << code;
                EXPECT_FALSE(word.empty()) << code << " " << unit;
            }
        }
        EXPECT_GE(shipped.size(), 2u);
    }
    Game::RunestoneCatalog::SetDefinitions(nullptr);
    Game::PerkCatalog::SetDefinitions(nullptr);
}

#include "Game/Bootstrap/GameBootstrap.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "ScriptApi/TypedLookups.h"

// The gameplay set-up as the sample game's start runs it: its ten steps in the
// start-up's frames, one line each with the registry's services and the
// prototypes and items of the sample tables; a restart's set-up runs seven steps
// and keeps the pools the first start made.
TEST_F(SampleBundle, TheGameplaySetUpRunsTenStepsInItsFramesAndARestartSeven)
{
    namespace oe = OrvanEngine;
    LogCapture log;
    Start();
    for (int frame = 0; frame < 20; ++frame)
        app().AdvanceDisplayFrames(1);
    auto steps = [&log] {
        std::vector<std::string> lines;
        for (const std::string& m : log.Messages())
            if (m.rfind("Gameplay set-up step", 0) == 0)
                lines.push_back(m);
        return lines;
    };
    std::vector<std::string> first = steps();
    ASSERT_EQ(first.size(), 10u) << ::testing::PrintToString(first);
    EXPECT_EQ(first[9], "Gameplay set-up step 9: 38 of 42 services, 14 prototypes, 10 items");
    const oe::Ref<Game::GameBootstrap> gameplay = oe::Object::FindObjectOfType<Game::GameBootstrap>();
    ASSERT_TRUE(gameplay);
    const std::shared_ptr<void> characters = Game::ServiceRegistry::GetObject(Game::GameService::CharacterPool);
    ASSERT_TRUE(characters);

    log.Clear();
    gameplay->DisposeRegistrations();
    gameplay->TeardownServices();
    EXPECT_EQ(Game::ServiceRegistry::CountSet(), 7);
    gameplay->StartCoroutine(gameplay->Initialize(false));
    for (int frame = 0; frame < 10; ++frame)
        app().AdvanceDisplayFrames(1);
    const std::vector<std::string> second = steps();
    ASSERT_EQ(second.size(), 7u) << ::testing::PrintToString(second);
    EXPECT_EQ(second.front(), "Gameplay set-up step 0: 10 of 42 services, 0 prototypes, 0 items") << "the kept ones, the bootstrap twice and the coroutines";
    EXPECT_EQ(second.back(), "Gameplay set-up step 9: 38 of 42 services, 14 prototypes, 10 items");
    EXPECT_EQ(Game::ServiceRegistry::GetObject(Game::GameService::CharacterPool), characters);
}

// An item-line definition of the sample configuration, granted to the started
// game's player, adds its count range's points to the companion card its
// item-line entry names.
TEST_F(SampleBundle, AnItemLineRewardAddsPointsToTheCardItsTableEntryNames)
{
    Start();
    // The start-up, the menu side's 30-step set-up included.
    for (int frame = 0; frame < 50; ++frame)
        app().AdvanceDisplayFrames(1);
    Game::IGameModel* model = Game::ServiceRegistry::get_Game();
    ASSERT_TRUE(model && model->get_Player());
    Game::Player& player = *model->get_Player();
    const Game::UpgradeCard* before = player.upgradeCards.Find("wolf");
    const int32_t had = before ? before->points : 0;
    Game::Reward reward;
    reward.AddItem(&player, "emote.4");
    ASSERT_EQ(reward.itemLines.size(), 1u);
    EXPECT_EQ(reward.itemLines[0]->id, "wolf");
    const int32_t count = reward.itemLines[0]->count;
    EXPECT_TRUE(count >= 2 && count <= 4) << count;
    Game::RewardOps::Grant(&player, &reward, false, "test", nullptr);
    const Game::UpgradeCard* card = player.upgradeCards.Find("wolf");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->points, had + count);
}

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuIds.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/StubMenus.h"

// The menus as the started game holds them: a window or a content is loaded at its first
// use, so the start holds only those it showed; every window id of the table then loads as a
// window answering that id and its stacking, and every content id of the directory as one
// instance, named by its id, inactive under the directory, answering that id.
TEST_F(SampleBundle, EveryWindowAndEveryDirectoryContentAnswersItsOwnIdOnceFirstAskedFor)
{
    namespace oe = OrvanEngine;
    Start();
    for (int frame = 0; frame < 60; ++frame)
        app().AdvanceDisplayFrames(1);
    const oe::Ref<Game::MenuManager>& manager = Game::Ui::ServiceRegistry::get_MenuManager();
    ASSERT_TRUE(manager);
    const oe::Ref<Game::MenuDirectory>& directory = Game::Ui::ServiceRegistry::get_MenuDirectory();
    ASSERT_TRUE(directory);
    std::vector<int32_t> loadedWindows, loadedContents;
    for (const auto& menu : manager->get_Menus())
        loadedWindows.push_back(menu->MenuId());
    for (const auto& entry : directory->get_Contents())
        loadedContents.push_back(entry.first);
    EXPECT_EQ(loadedWindows, (std::vector<int32_t>(Game::MenuManager::LoadedAtStart().begin(), Game::MenuManager::LoadedAtStart().end())))
        << "only the windows loaded with the manager";
    EXPECT_EQ(loadedContents, std::vector<int32_t>{}) << "no content is asked for in the first 60 refreshes";
    for (const Game::WindowInfo& info : Game::MenuIds::Windows())
    {
        const oe::Ref<Game::CanvasMenuBase> window = manager->GetMenu(info.id);
        ASSERT_TRUE(window) << "window " << info.id;
        EXPECT_TRUE(manager->IsMenuLoaded(info.id));
        EXPECT_EQ(window->MenuId(), info.id);
        EXPECT_EQ(window->StacksOnTop(), info.stacksOnTop) << "window " << info.id;
        EXPECT_FALSE(window->get_Canvas()->get_enabled() && !manager->IsMenuOpen(info.id)) << "window " << info.id << " shows while closed";
        EXPECT_EQ(manager->GetMenu(info.id), window) << "window " << info.id << " is loaded once";
    }
    EXPECT_EQ(manager->get_Menus().size(), Game::MenuIds::Windows().size());
    std::vector<int32_t> expected(Game::MenuIds::DirectoryContents().begin(), Game::MenuIds::DirectoryContents().end());
    expected.insert(expected.end(), Game::MenuIds::FurtherDirectoryContents().begin(), Game::MenuIds::FurtherDirectoryContents().end());
    for (int32_t id : expected)
        EXPECT_TRUE(directory->HasContent(id)) << "content " << id << " is known before it is loaded";
    // A content a window in front shows is under that window and active.
    const oe::Ref<Game::CanvasMenuBase> top = manager->GetTopMenu();
    const oe::Ref<Game::MenuBase> shown = top ? top->CurrentContent() : nullptr;
    for (int32_t id : expected)
    {
        const oe::Ref<oe::GameObject> content = directory->GetPrefab(id);
        ASSERT_TRUE(content) << "content " << id;
        EXPECT_EQ(directory->GetPrefab(id), content) << "content " << id << " is loaded once";
        EXPECT_EQ(oe::ToUTF8(content->get_name()), std::to_string(id));
        const oe::Ref<Game::MenuBase> menu = content->GetComponent<Game::MenuBase>();
        ASSERT_TRUE(menu) << "content " << id << " has no content class";
        EXPECT_EQ(menu->MenuId(), id) << "the content held under " << id;
        if (id == Game::LinksMenu::kId)
        {
            EXPECT_TRUE(content->GetComponent<Game::LinksMenu>()) << "content 60 is the links content";
        }
        if (menu == shown)
            continue;
        EXPECT_FALSE(content->get_activeSelf()) << "content " << id;
        EXPECT_EQ(content->get_transform()->get_parent(), directory->get_transform()) << "content " << id;
    }
}

#include "Game/Config/ContentDefinitions.h"
#include "Game/Config/DebugHelpers.h"
#include "Game/Config/KindCatalog.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/PerkSettings.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Config/PresentationTables.h"
#include "Game/Config/StatDescriptors.h"
#include "Game/Config/UiStyle.h"
#include "Game/Screens/SpriteCache.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"

// The sprites the game's own tables name by sheet and sprite must be in the built
// sheets: the data builder sees the sheets but not the names in code (the data tables'
// names it checks itself), and a missing one answers none in the running game with no
// word in the log.
TEST_F(SampleBundle, EverySpriteTheGameNamesIsInItsBuiltSheet)
{
    Start();
    std::vector<std::pair<Game::SpriteRef, std::string>> named;
    auto add = [&named](const Game::SpriteRef& ref, const std::string& where) { named.emplace_back(ref, where); };
    auto addOptional = [&add](const Game::OptionalSprite& ref, const std::string& where) {
        if (ref)
            add(*ref, where);
    };
    for (const auto& [kind, style] : Game::UiStyle::KindStyles())
        add(style.Icon, "kind style " + std::to_string(kind));
    for (const auto& [id, icon] : Game::UiStyle::RewardIcons())
        addOptional(icon, "reward icon " + std::to_string(id));
    for (const auto& [id, icon] : Game::UiStyle::RewardIconsAlt())
        addOptional(icon, "second reward icon " + std::to_string(id));
    for (const auto& [id, icon] : Game::UiStyle::LevelIcons())
        addOptional(icon, "level icon " + std::to_string(id));
    for (const auto& [id, icon] : Game::UiStyle::TypeIconsA())
        add(icon, "type icon " + std::to_string(id));
    for (const auto& [id, icon] : Game::UiStyle::TypeIconsB())
        add(icon, "second type icon " + std::to_string(id));
    add(Game::UiStyle::FrameIcon(), "frame icon");
    add(Game::UiStyle::SecondFrameIcon(), "second frame icon");
    for (const Game::ContentDefinition& d : Game::RewardBuilder::Products())
        addOptional(d.Display, "product " + d.Id);
    for (const Game::ContentDefinition& d : Game::RewardBuilder::Definitions())
        addOptional(d.Display, "definition " + d.Id);
    for (const auto& [kind, effect] : Game::TimedEffectTable::Effects())
        add(effect.Icon, "timed effect " + std::to_string(static_cast<int32_t>(kind)));
    for (const auto& [id, icon] : Game::FeatureSettings::LabelledIcons())
        add(icon.Icon, "labelled icon " + std::to_string(id));
    for (int32_t number = 1; number <= Game::PopupPresets::kCount; ++number)
        addOptional(Game::PopupPresets::Get(number).Image, "popup preset " + std::to_string(number));
    add(Game::SpriteRef(Game::UiConstants::ArrowSheet, Game::UiConstants::LowerArrowSprite), "lower comparison arrow");
    add(Game::SpriteRef(Game::UiConstants::ArrowSheet, Game::UiConstants::HigherArrowSprite), "higher comparison arrow");
    for (size_t i = 0; i < Game::PopupContents::kCount; ++i)
    {
        addOptional(Game::PopupContents::At(i).Icon, "popup content " + std::to_string(i));
        addOptional(Game::PopupContents::At(i).ButtonIcon, "popup content button " + std::to_string(i));
    }
    add(Game::StatDescriptorTable::DefaultIcon(), "default goal icon");
    add(Game::StatDescriptorTable::DefaultSmallIcon(), "default small goal icon");
    const auto& descriptors = Game::StatDescriptorTable::DescriptorsByKey();
    for (int32_t i = 0; i < descriptors.Count(); ++i)
    {
        const auto& [key, descriptor] = descriptors.EntryAt(i);
        add(descriptor->Icon, "goal " + key);
        add(descriptor->SmallIcon, "small goal " + key);
    }
    // The data tables' icons: the perks, the runestones and the sprites of their kinds,
    // the kind catalogue, and the character prototypes (on the character icon sheet).
    for (const auto& [type, perk] : Game::PerkCatalog::Definitions())
        addOptional(perk.Icon, "perk " + Game::EnumText(type));
    for (const auto& [name, stone] : Game::RunestoneCatalog::Definitions())
        addOptional(stone.Icon, "runestone " + name);
    if (!Game::RunestoneCatalog::Settings())
        Game::PerkSetup::Run();
    const auto& runeKinds = Game::RunestoneCatalog::GetSprites().entries;
    ASSERT_TRUE(runeKinds);
    for (int32_t i = 0; i < runeKinds->Count(); ++i)
    {
        const auto& entry = (*runeKinds)[i];
        add(Game::SpriteRef(OrvanEngine::ToUTF8(entry->Sheet), OrvanEngine::ToUTF8(entry->Sprite)), "runestone kind " + std::to_string(entry->Kind));
    }
    const Game::KindCatalog kinds;
    for (const auto& [kind, entry] : kinds)
    {
        const std::string where = "kind " + Game::EnumText(kind);
        addOptional(entry.Info.Icon, where);
        addOptional(entry.Info.SecondIcon, where + " second icon");
        addOptional(entry.Info.ThirdIcon, where + " third icon");
    }
    const Game::CharacterPrototypeRegistry prototypes;
    for (const auto& [id, prototype] : prototypes)
        if (prototype)
            addOptional(prototype->get_AssetRef(), "character " + id);
    ASSERT_GT(named.size(), 40u);

    Game::SpriteCache cache;
    std::vector<std::string> missing;
    for (const auto& [ref, where] : named)
    {
        if (!cache.IsSheetLoaded(ref.Sheet()))
            cache.LoadSheet(ref.Sheet());
        if (!cache.GetLoadedSprite(ref.Sheet(), ref.Sprite()))
            missing.push_back(ref.Sheet() + "/" + ref.Sprite() + " (" + where + ")");
    }
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    std::string listed;
    for (const std::string& line : missing)
        listed += "\n  " + line;
    EXPECT_TRUE(missing.empty()) << missing.size() << " sprites named by the game are in no built sheet:" << listed;
}

#include "Game/Heroes/CharacterPreviewWindows.h"
#include "Game/Heroes/EquipmentOverviewMenu.h"
#include "Game/Hud/MainScreen/SideMenuScreen.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "Game/Tutorials/UiQueries.h"

// The tutorial finder on the windows the game makes from the sample's prefabs (made once at the
// start, open or not): the shop's four buttons, the side menu's buttons by the content each opens
// (named by their label keys), the overview's leave button and the preview's control.
TEST_F(SampleBundle, TheTutorialFinderAnswersTheButtonsOfTheShopTheSideMenuTheOverviewAndThePreview)
{
    namespace oe = OrvanEngine;
    Start();
    for (int frame = 0; frame < 60; ++frame)
        app().AdvanceDisplayFrames(1);
    const oe::Ref<Game::MenuManager>& manager = Game::Ui::ServiceRegistry::get_MenuManager();
    ASSERT_TRUE(manager);
    const oe::Ref<Game::AugmentTabMenu> shop = manager->GetMenu(Game::AugmentTabMenu::kMenuId).As<Game::AugmentTabMenu>();
    const oe::Ref<Game::SideMenuScreen> side = manager->GetMenu(Game::SideMenuScreen::kMenuId).As<Game::SideMenuScreen>();
    const oe::Ref<Game::TabbedOverviewMenu> overview = manager->GetMenu(Game::TabbedOverviewMenu::kMenuId).As<Game::TabbedOverviewMenu>();
    const oe::Ref<Game::CharacterPreviewMenu> preview = manager->GetMenu(Game::CharacterPreviewMenu::kMenuId).As<Game::CharacterPreviewMenu>();
    ASSERT_TRUE(shop && side && overview && preview);
    ASSERT_TRUE(shop->HeaderAction && shop->ActionStart && !shop->get_ShopCells().empty());
    const Game::UiQueries queries;
    using E = Game::UiElementId;
    const std::pair<E, oe::Ref<oe::UI::Button>> buttons[] = {
        {E::ShopCostRow, shop->HeaderAction->FirstButton},
        {E::ShopTabFive, shop->ActionStart->FirstButton},
        {E::ShopTabSix, shop->SubTab2},
        {E::ShopTabSeven, shop->get_ShopCells().front()->Button},
        {E::OverviewAction, overview->CloseButton},
        {E::MenuEightAction, preview->CloseControl},
    };
    for (const auto& [element, expected] : buttons)
    {
        ASSERT_TRUE(expected) << Game::EnumText(element) << ": the prefab has no such button";
        EXPECT_EQ(queries.FindButton(element, false), expected) << Game::EnumText(element);
    }
    // The side menu's buttons by their label keys: the spawns open content 65, the heroes 23, the ranking 29.
    const auto labelled = [&side](const std::string& key) -> oe::Ref<oe::RectTransform> {
        const auto all = side->get_gameObject()->GetComponentsInChildren<Game::SideMenuButton>(true);
        for (int32_t i = 0; i < all.Length(); ++i)
            if (all[i]->LabelKey && oe::ToUTF8(all[i]->LabelKey) == key && all[i]->Button)
                return all[i]->Button->get_transform().As<oe::RectTransform>();
        return nullptr;
    };
    const std::pair<E, const char*> rects[] = {{E::BaseScreenMenu65, "sidemenu.spawns"}, {E::BaseScreenMenu23, "sidemenu.heroes"}, {E::BaseScreenMenu29, "sidemenu.ranking"}};
    for (const auto& [element, key] : rects)
    {
        const oe::Ref<oe::RectTransform> expected = labelled(key);
        ASSERT_TRUE(expected) << key;
        EXPECT_EQ(queries.FindRect(element, false), expected) << Game::EnumText(element);
    }
    EXPECT_EQ(queries.FindButton(E::BaseScreenMenu29, false)->get_transform(), labelled("sidemenu.ranking"));
}
