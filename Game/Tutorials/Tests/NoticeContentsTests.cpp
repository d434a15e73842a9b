// The defeat screens' two notices: content 10 by its mode, content 8 by its
// title source (a default title without one); parameters of another class are
// the cast error.
#include <gtest/gtest.h>

#include <string>

#include "Game/Base/Text.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/NoticeContents.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// Converts the label's script string to UTF-8 so it can be compared with plain std::string values.
std::string TextOf(const Ref<OrvanEngine::UI::Text>& label) { return OrvanEngine::ToUTF8(label->get_text()); }

// Builds a text label as a child of the given object. The RectTransform is added before
// get_transform is called, so the transform that gets parented is the one the label keeps, and the
// CanvasRenderer is in place before the Text that draws through it.
Ref<OrvanEngine::UI::Text> Label(const Ref<OrvanEngine::GameObject>& parent, const char* name)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    go->AddComponent(OrvanEngine::TypeOf<OrvanEngine::RectTransform>());
    go->get_transform()->SetParent(parent->get_transform(), false);
    go->AddComponent<OrvanEngine::CanvasRenderer>();
    return go->AddComponent<OrvanEngine::UI::Text>();
}

// Adds nothing to the base world; it gives these tests a suite name of their own.
struct NoticeWorld : GameWorld
{
};

TEST_F(NoticeWorld, ContentTenTellsItsModesMessageAndNothingForAnotherMode)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Content10");
    go->AddComponent(OrvanEngine::TypeOf<OrvanEngine::RectTransform>());
    const Ref<NoticeContent> content = go->AddComponent<NoticeContent>();
    // Both labels are children of the content's object, so destroying that object at the end takes
    // them along.
    content->Title = Label(go, "Title");
    content->Detail = Label(go, "Detail");
    // What is handed to OnOpened and what should come of it; boxed false means a null parameter is
    // passed instead of a boxed mode.
    struct Case
    {
        bool boxed;
        int32_t mode;
        int32_t shown; // the mode whose texts show; -1: the texts stay as they were
    };
    // Null counts as mode 0, so the third row shows the same texts as the second. Modes 2 and -1
    // are still stored and returned by get_Mode, but have no texts, so the title stays at
    // "before".
    const Case cases[] = {{true, 1, 1}, {true, 0, 0}, {false, 0, 0}, {true, 2, -1}, {true, -1, -1}};
    for (const Case& c : cases)
    {
        // Written anew for every case, so a title left alone can be told from one set by the
        // previous row.
        content->Title->set_text(OrvanEngine::String::New("before"));
        content->OnOpened(c.boxed ? OrvanEngine::BoxValue<int32_t>(c.mode) : Ref<OrvanEngine::ScriptObject>());
        EXPECT_EQ(content->get_Mode(), c.mode);
        if (c.shown < 0)
            EXPECT_EQ(TextOf(content->Title), "before") << c.mode;
        else
        {
            EXPECT_EQ(TextOf(content->Title), ToUpperInvariant(LocalizedText::Get(NoticeContent::kTitleKeys[c.shown]))) << c.mode;
            EXPECT_EQ(TextOf(content->Detail), LocalizedText::Get(NoticeContent::kDetailKeys[c.shown])) << c.mode;
        }
    }
    // Parameters of the other notice's class are refused, and so is a boxed double: unboxing needs
    // the exact type and does not convert 1.0 to a mode.
    EXPECT_THROW(content->OnOpened(OrvanEngine::New<TitleNoticeContent::InputParameters>()), OrvanEngine::InvalidCastException);
    EXPECT_THROW(content->OnOpened(OrvanEngine::BoxValue<double>(1.0)), OrvanEngine::InvalidCastException);
    OrvanEngine::Object::DestroyImmediate(go);
}

TEST_F(NoticeWorld, ContentEightShowsItsSourcesTitleUpperCasedOrTheDefault)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Content8");
    go->AddComponent(OrvanEngine::TypeOf<OrvanEngine::RectTransform>());
    const Ref<TitleNoticeContent> content = go->AddComponent<TitleNoticeContent>();
    content->Title = Label(go, "Title");
    Ref<TitleNoticeContent::InputParameters> source = OrvanEngine::New<TitleNoticeContent::InputParameters>();
    // Mixed case on purpose, so that the upper-casing is visible in the result.
    source->Title = "Bone hall";
    content->OnOpened(source);
    EXPECT_EQ(TextOf(content->Title), "BONE HALL");
    // Opened again on the same content: the default has to overwrite "BONE HALL", not merely fill
    // an empty label.
    content->OnOpened(nullptr);
    EXPECT_EQ(TextOf(content->Title), ToUpperInvariant(LocalizedText::Get(TitleNoticeContent::kDefaultTitleKey)));
    // A boxed int is what the mode notice accepts, but this one takes its own parameter class or
    // null.
    EXPECT_THROW(content->OnOpened(OrvanEngine::BoxValue<int32_t>(1)), OrvanEngine::InvalidCastException);
    OrvanEngine::Object::DestroyImmediate(go);
}
} // namespace
} // namespace Game::test
