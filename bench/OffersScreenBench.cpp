// bench-deps: OrvanShell OrvanShaderBlob GTest::gtest
// The offers screen (window 9 with content 30: the player's offer slots, the augments not yet owned,
// the featured entries and the store's gem packs, every cell from the offer-cell pool):
//   - opened through the menu manager, frame by frame until the manager is idle, against taking the
//     same number of cells from the same pool, binding them with the records the screen built and
//     drawing one frame;
//   - one refresh of the open screen (the window's title, the section titles, the slots' countdown,
//     every cell's price and affordability), against a plain loop computing the same prices (the
//     balance's scaled price of each augment, each offer's own price) and writing the same labels,
//     button states and materials.
// One run of the real start-up on the built sample bundle (the data builder beside this program),
// headless, on the virtual clock and with llvmpipe on the calling thread; CPU time of the process.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/EndToEnd/PlayerEndToEnd.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "Game/Shop/BundleOfferMenu.h"
#include "Game/Shop/ShopCell.h"
#include "Game/Shop/ShopOffer.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/Text.h"
#include "bench/BenchPair.h"
#include "bench/PlayerRunHarness.h"
#include "bench/SampleBundleGame.h"

namespace
{
// The started game with the offers screen shown in window 9; null (and the error set) otherwise.
Game::BundleOfferMenu* OpenOffers(benchmark::State& state, OrvanEngine::Ref<Game::MenuManager>& manager)
{
    if (!samplegame::Start(state))
        return nullptr;
    manager = Game::Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
    {
        state.SkipWithError("the started game has no menu manager");
        return nullptr;
    }
    manager->CloseAllMenus();
    samplegame::FramesUntilIdle(*manager);
    manager->OpenMenu(Game::BundleOfferMenu::kWindow, Game::BundleOfferMenu::kMenuId);
    const OrvanEngine::Ref<Game::CanvasMenuBase> window = manager->GetMenu(Game::BundleOfferMenu::kWindow);
    if (!samplegame::FramesUntilIdle(*manager) || !window || window->ShownContentId() != Game::BundleOfferMenu::kMenuId)
    {
        state.SkipWithError("window 9 did not show the offers screen");
        return nullptr;
    }
    const OrvanEngine::Ref<Game::MenuBase> content = window->CurrentContent();
    auto* screen = content ? content->get_gameObject()->GetComponent<Game::BundleOfferMenu>().Get() : nullptr;
    if (!screen)
        state.SkipWithError("window 9's content is not the offers screen");
    return screen;
}

std::vector<OrvanEngine::Ref<Game::ShopCell>> AllCells(const Game::BundleOfferMenu& screen)
{
    std::vector<OrvanEngine::Ref<Game::ShopCell>> cells;
    for (const auto* list : {&screen.get_OfferCells(), &screen.get_ProductCells(), &screen.get_FeaturedCells(), &screen.get_StoreCells()})
        cells.insert(cells.end(), list->begin(), list->end());
    return cells;
}

void OffersScreenOpenAgainstBindingItsPooledCells(benchmark::State& state)
{
    OrvanEngine::Ref<Game::MenuManager> manager;
    Game::BundleOfferMenu* screen = OpenOffers(state, manager);
    if (!screen)
        return;
    // The records the screen built: the direct side binds these.
    std::vector<OrvanEngine::Ref<Game::ShopCellData>> records;
    for (const OrvanEngine::Ref<Game::ShopCell>& cell : AllCells(*screen))
        records.push_back(cell->get_Data());
    manager->CloseMenu(true);
    samplegame::FramesUntilIdle(*manager);
    const std::shared_ptr<Game::Ui::CellPool> pool = Game::Ui::ServiceRegistry::Get<Game::Ui::CellPool>(Game::Ui::UiService::OfferCellPool);
    if (records.empty() || !pool)
    {
        state.SkipWithError("the offers screen showed no cells, or the game has no offer-cell pool");
        return;
    }
    const OrvanEngine::Ref<OrvanEngine::GameObject> canvas = OrvanEngine::New<OrvanEngine::GameObject>("OffersBenchCanvas");
    canvas->AddComponent<OrvanEngine::RectTransform>();
    canvas->AddComponent<OrvanEngine::Canvas>()->set_renderMode(OrvanEngine::RenderMode::ScreenSpaceOverlay);

    bool ok = true;
    int64_t openFrames = 0, openings = 0;
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> taken;
    benchpair::RunTimedPair(
        state, 2,
        [&](benchpair::Stopwatch& watch) {
            watch.Start();
            manager->OpenMenu(Game::BundleOfferMenu::kWindow, Game::BundleOfferMenu::kMenuId);
            int frames = 0;
            while (frames < samplegame::kMaxFrames && (frames == 0 || manager->get_IsBusy()))
            {
                samplegame::Frames(1);
                ++frames;
            }
            watch.Stop();
            ok = ok && manager->GetTopMenuId() == Game::BundleOfferMenu::kWindow;
            openFrames += frames;
            ++openings;
            manager->CloseMenu(true);
            ok = samplegame::FramesUntilIdle(*manager) && ok;
        },
        [&](benchpair::Stopwatch& watch) {
            watch.Start();
            for (size_t i = 0; i < records.size(); ++i)
            {
                const OrvanEngine::Ref<OrvanEngine::GameObject> go = pool->Get();
                const OrvanEngine::Ref<Game::ShopCell> cell = go ? go->GetComponent<Game::ShopCell>() : nullptr;
                if (!cell)
                {
                    ok = false;
                    break;
                }
                cell->Awake();
                go->get_transform()->SetParent(canvas->get_transform(), false);
                // Each cell in its own place of a grid, as the sections place them (a cell stretched over the
                // whole canvas would draw 15 screens of pixels).
                if (auto* rect = dynamic_cast<OrvanEngine::RectTransform*>(go->get_transform().Get()))
                {
                    const float col = float(i % 3), row = float(i / 3), rows = float((records.size() + 2) / 3);
                    rect->set_anchorMin(OrvanEngine::Vector2(col / 3.0f, 1.0f - (row + 1) / rows));
                    rect->set_anchorMax(OrvanEngine::Vector2((col + 1) / 3.0f, 1.0f - row / rows));
                    rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
                    rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
                }
                cell->Bind(records[i], [](Game::ShopCell*) {});
                go->SetActive(true);
                taken.push_back(go);
            }
            samplegame::Frames(1);
            watch.Stop();
            for (const auto& go : taken)
                pool->Release(go);
            taken.clear();
        },
        benchpair::Timing::ProcessCpu);
    OrvanEngine::Object::DestroyImmediate(canvas);
    state.counters["cells"] = double(records.size());
    if (openings > 0)
        state.counters["open_frames"] = double(openFrames) / double(openings);
    if (!ok)
        state.SkipWithError("an opening did not show window 9, or a pooled cell had no shop cell");
}
BENCHMARK(OffersScreenOpenAgainstBindingItsPooledCells)->Unit(benchmark::kMillisecond);

void SetLabelText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

void OffersRefreshAgainstAPlainLoop(benchmark::State& state)
{
    OrvanEngine::Ref<Game::MenuManager> manager;
    Game::BundleOfferMenu* screen = OpenOffers(state, manager);
    if (!screen)
        return;
    Game::IGameModel* model = Game::ServiceRegistry::get_Game();
    Game::Player* player = model ? model->get_Player() : nullptr;
    if (!player)
    {
        state.SkipWithError("the started game has no player");
        return;
    }
    const Game::BalanceConfig& balance = Game::Core::ServiceRegistry::get_Balance();
    const OrvanEngine::Ref<OrvanEngine::Material>& grey = Game::Ui::ServiceRegistry::get_DisabledMaterial();
    // The plain side's inputs: each augment's id, each offer's currency and the countdown's end.
    struct Plain
    {
        OrvanEngine::Ref<Game::ShopCell> cell;
        std::string productId;
        Game::ShopOffer* offer = nullptr;
    };
    std::vector<Plain> plain;
    for (const OrvanEngine::Ref<Game::ShopCell>& cell : AllCells(*screen))
    {
        const auto& data = cell->get_Data();
        Plain p;
        p.cell = cell;
        if (auto* product = data ? dynamic_cast<Game::ShopProductPayload*>(data->Payload.Get()) : nullptr)
            p.productId = product->Entry ? product->Entry->id : std::string();
        p.offer = data ? dynamic_cast<Game::ShopOffer*>(data->Payload.Get()) : nullptr;
        plain.push_back(p);
    }
    const int64_t period = Game::ShopSettings::Current().offers.refreshPeriod;
    const int32_t before = screen->get_Refreshes();
    int64_t plainCount = 0;
    benchpair::RunPair(
        state, 10, [&] { screen->OnRefresh(); },
        [&] {
            SetLabelText(screen->SlotTitle, "SLOTS");
            SetLabelText(screen->ProductTitle, "AUGMENTS");
            SetLabelText(screen->StoreTitle, "STORE");
            SetLabelText(screen->FeaturedTitle, "FEATURED");
            SetLabelText(screen->SlotTimer, Game::BundleOfferMenu::FormatTimeLeft(period));
            for (const Plain& p : plain)
            {
                double price = 0;
                std::optional<Game::CurrencyKind> currency;
                if (!p.productId.empty())
                {
                    price = balance.GetScaledPrice(p.productId);
                    currency = Game::ProductOps::kPriceKind;
                }
                else if (p.offer)
                {
                    price = p.offer->Price;
                    currency = p.offer->Currency;
                }
                const bool affordable = !currency || player->GetCurrency(*currency) >= price;
                SetLabelText(p.cell->AmountLabel, Game::MenuHelper::FormatNumber(price));
                if (p.cell->Button)
                    p.cell->Button->set_interactable(affordable);
                if (p.cell->Icon)
                    p.cell->Icon->set_material(affordable ? nullptr : grey);
                ++plainCount;
            }
        },
        benchpair::Timing::ProcessCpu);
    state.counters["cells"] = double(plain.size());
    const bool refreshed = screen->get_Refreshes() > before;
    manager->CloseMenu(true);
    samplegame::FramesUntilIdle(*manager);
    if (plain.empty() || !refreshed || plainCount == 0)
        state.SkipWithError("the offers screen showed no cells or did not refresh");
}
BENCHMARK(OffersRefreshAgainstAPlainLoop)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv) { return samplegame::RunBenchmarksThenEnd(argc, argv); }
