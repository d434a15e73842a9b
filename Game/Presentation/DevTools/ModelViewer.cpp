/*
 * Keeps a category and item selection over eight prefab lists and shows the selected prefab as a
 * single live instance. Start makes the first selection, Update turns arrow keys into Step calls,
 * and both end in ShowSelection, which brings the selection into range and swaps the instance.
 * OnGUI only reads the result.
 */
#include "Game/Presentation/DevTools/ModelViewer.h"

#include "Game/Base/GameLog.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
namespace
{
// C++'s remainder keeps the sign, so -1 % 8 is -1; adding 8 and taking the remainder again gives
// 7, while 8 gives 0.
int32_t ViewerWrap(int32_t k) { return ((k % ModelViewer::kCategories) + ModelViewer::kCategories) % ModelViewer::kCategories; }
} // namespace

int32_t ModelViewer::CountOf(int32_t k) const
{
    // The order here must match kCategoryNames and the same table in PrefabOf, or counts, names
    // and models would disagree.
    const PrefabList* lists[kCategories] = {&heroes, &enemies, &bosses, &effects, &props, &scenery, &pets, &other};
    const PrefabList& list = *lists[ViewerWrap(k)];
    return list == nullptr ? 0 : list->Length();
}

OrvanEngine::Ref<OrvanEngine::GameObject> ModelViewer::PrefabOf(int32_t k, int32_t item) const
{
    const PrefabList* lists[kCategories] = {&heroes, &enemies, &bosses, &effects, &props, &scenery, &pets, &other};
    const PrefabList& list = *lists[ViewerWrap(k)];
    // An item out of range gives null rather than an error, and so does an unassigned slot within
    // the list.
    return list == nullptr || item < 0 || item >= list->Length() ? nullptr : (*list)[item];
}

void ModelViewer::Start()
{
    // Only checks that some category has a prefab; ShowSelection then moves from category 0 to the
    // first filled one. With none, the selection stays at -1 and Update and Step do nothing.
    for (int32_t k = 0; k < kCategories; ++k)
        if (CountOf(k) > 0)
        {
            m_Category = 0;
            m_Item = 0;
            ShowSelection(1);
            return;
        }
}

void ModelViewer::Update()
{
    if (m_Category < 0 || m_Item < 0)
        return;
    using OrvanEngine::Input;
    using OrvanEngine::KeyCode;
    // The else chain allows one step per frame, taken when a key is released.
    if (Input::GetKeyUp(KeyCode::UpArrow))
        Step(1, 0);
    else if (Input::GetKeyUp(KeyCode::DownArrow))
        Step(-1, 0);
    else if (Input::GetKeyUp(KeyCode::LeftArrow))
        Step(0, -1);
    else if (Input::GetKeyUp(KeyCode::RightArrow))
        Step(0, 1);
}

void ModelViewer::Step(int32_t categoryStep, int32_t itemStep)
{
    if (m_Category < 0 || m_Item < 0)
        return;
    if (categoryStep != 0)
    {
        m_Category += categoryStep;
        // The old item index means nothing in another category's list.
        m_Item = 0;
    }
    m_Item += itemStep;
    // The sign tells ShowSelection which way to pass empty categories, so a step down keeps going
    // down.
    ShowSelection(categoryStep < 0 ? -1 : 1);
}

void ModelViewer::ShowSelection(int32_t direction)
{
    // Wrapped into range, past empty categories the way the step went (one always has a prefab).
    for (int32_t tries = 0; tries < kCategories; ++tries)
    {
        // Stepping down from category 0 gives -1, wrapped to 7; if that is empty, the next try is
        // 6.
        m_Category = ViewerWrap(m_Category);
        if (CountOf(m_Category) > 0)
            break;
        m_Category += direction;
        m_Item = 0;
    }
    const int32_t n = CountOf(m_Category);
    if (n == 0)
        return;
    // With 3 items, index 3 returns to 0 and index -1 goes to 2. Any overshoot lands on the end
    // item, not on a remainder.
    if (m_Item >= n)
        m_Item = 0;
    if (m_Item < 0)
        m_Item = n - 1;
    const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = PrefabOf(m_Category, m_Item);
    m_ItemName = prefab == nullptr ? std::string() : OrvanEngine::ToUTF8(prefab->get_name());
    // The previous instance goes first so that only one model is shown; on the first selection
    // there is none.
    if (m_Instance != nullptr)
        OrvanEngine::Object::Destroy(m_Instance);
    // An empty slot in a list still counts as an item: nothing is shown and its name is blank.
    m_Instance = prefab == nullptr ? nullptr : OrvanEngine::Object::Instantiate<OrvanEngine::GameObject>(prefab);
    Log("ModelViewer: " + SelectionText() + " " + m_ItemName);
}

std::string ModelViewer::SelectionText() const
{
    if (m_Category < 0)
        return std::string();
    // Items are shown counting from 1, so index 0 of 12 heroes reads "Heroes 1 / 12".
    return std::string(kCategoryNames[m_Category]) + " " + std::to_string(m_Item + 1) + " / " +
           std::to_string(CountOf(m_Category));
}

void ModelViewer::OnGUI()
{
    using OrvanEngine::GUI;
    using OrvanEngine::Rect;
    // Read on each pass, so the windows follow a resized screen. At width 1920 they span 1660 to
    // 1910, leaving a margin of 10.
    const float w = static_cast<float>(OrvanEngine::Screen::get_width()), h = static_cast<float>(OrvanEngine::Screen::get_height());
    GUI::Window(
        1, Rect(w - 260, 5, 250, 80),
        [this](int32_t) {
            GUI::Label(Rect(12, 25, 280, 20), "Showing " + SelectionText());
            GUI::Label(Rect(12, 50, 280, 20), "Model " + m_ItemName);
        },
        "Model viewer");
    GUI::Window(
        2, Rect(w - 260, h - 85, 250, 80),
        [](int32_t) {
            GUI::Label(Rect(15, 25, 240, 20), "Up, down: category");
            GUI::Label(Rect(15, 50, 240, 20), "Left, right: model");
        },
        "Keys");
}
} // namespace Game
