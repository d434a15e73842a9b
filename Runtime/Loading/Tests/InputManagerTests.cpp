/*
 * Drives an InputManager by hand through its setters for keys, mouse and joysticks, and checks
 * what its axes and queries report. The data runs from the setters into the manager's state, from
 * there through InputAxis::Update into each axis value, and is read by name through GetAxis and
 * its relatives. ResetInputAfterFrame then drops what belongs to one frame, so updates have to
 * come before it. Other tests cover the key name table and the stored form of the axes.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/Loading/Settings/InputManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
class InputManagerTest : public ::testing::Test
{
protected:
    // Each test gets a new manager with the default axes, so key states and changed axes do not
    // carry over.
    void SetUp() override { input = static_cast<InputManager*>(CreateObjectFromCode(ClassID(InputManager))); }
    void TearDown() override { DestroyObject(input); }

    // One frame of key-axis processing at 1/60 s, then the frame's end.
    void Frame(float dt = 1.0f / 60.0f)
    {
        // The axes are updated before the reset, because a key pressed and released within one
        // frame is visible only until the reset.
        for (int i = 0; i < input->GetAxisCount(); ++i)
            input->GetAxisAt(i).Update(*input, dt);
        input->ResetInputAfterFrame();
    }
    // Several default axes share a name, such as the keyboard and joystick "Horizontal", so the
    // type is needed to tell them apart. If none matches, a failure is recorded and the first axis
    // returned, which keeps the reference valid.
    InputAxis& Axis(const char* name, int type)
    {
        for (int i = 0; i < input->GetAxisCount(); ++i)
            if (input->GetAxisAt(i).GetName() == std::string_view(name) && input->GetAxisAt(i).type == type)
                return input->GetAxisAt(i);
        ADD_FAILURE() << name;
        return input->GetAxisAt(0);
    }
    InputManager* input = nullptr;
};
} // namespace

// The numbers are fixed, as each joystick has a block of 20 codes starting at 350: joystick 2
// button 0 is 370, and joystick 11 button 19 is 350 + 200 + 19 = 569.
TEST(KeyNames, FixedNamesAndTheirCodes)
{
    const struct { int code; const char* name; } kCases[] = {
        {8, "backspace"}, {13, "return"}, {32, "space"}, {33, "!"}, {36, "$"}, {38, "&"}, {48, "0"}, {64, "@"},
        {91, "["}, {97, "a"}, {122, "z"}, {127, "delete"}, {160, "world 0"}, {255, "world 95"}, {256, "[0]"},
        {266, "[.]"}, {270, "[+]"}, {271, "enter"}, {272, "equals"}, {273, "up"}, {281, "page down"}, {282, "f1"},
        {296, "f15"}, {300, "numlock"}, {313, "alt gr"}, {322, "undo"}, {323, "mouse 0"}, {329, "mouse 6"},
        {330, "joystick button 0"}, {349, "joystick button 19"}, {350, "joystick 1 button 0"},
        {369, "joystick 1 button 19"}, {370, "joystick 2 button 0"}, {569, "joystick 11 button 19"},
    };
    for (const auto& c : kCases)
    {
        EXPECT_STREQ(KeyCodeToName(c.code), c.name) << c.code;
        EXPECT_EQ(KeyNameToCode(c.name), c.code) << c.name;
    }
    // Codes in gaps of the table and codes outside it both give an empty string, not null, so the
    // result can be read without a check.
    for (int code : {0, 1, 37, 65, 90, 123, 128, 159, 297, 299, 570, 1000, -1})
        EXPECT_STREQ(KeyCodeToName(code), "") << code;
    // Names must match exactly, including case. The result 0 stands for no key, which is why code
    // 0 itself has no name.
    for (const char* name : {"", "A", "Space", "joystick 12 button 0", "mouse 7"})
        EXPECT_EQ(KeyNameToCode(name), 0) << name;
    EXPECT_EQ(KeyNameToCode(nullptr), 0);

    // Every name is unique and finds its own code.
    std::set<std::string> seen;
    for (int code = 0; code < kKeyCodeCount; ++code)
        if (*KeyCodeToName(code))
        {
            // The insert reports false for a name seen before, so two codes with the same name
            // fail here.
            EXPECT_TRUE(seen.insert(KeyCodeToName(code)).second) << code;
            EXPECT_EQ(KeyNameToCode(KeyCodeToName(code)), code);
        }
}

// The order matters as well as the content: this test and the round trip test address default axes
// by index.
TEST_F(InputManagerTest, DefaultAxesInTheirOrder)
{
    ASSERT_EQ(input->GetAxisCount(), 18);
    const char* const kNames[] = {"Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X", "Mouse Y",
                                  "Mouse ScrollWheel", "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump",
                                  "Submit", "Submit", "Cancel"};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(input->GetAxisAt(i).GetName(), std::string_view(kNames[i])) << i;
    const InputAxis& h = input->GetAxisAt(0);
    EXPECT_EQ(h.positiveButton, kKeyRightArrow);
    EXPECT_EQ(h.altNegativeButton, 'a');
    EXPECT_TRUE(h.snap);
    EXPECT_FLOAT_EQ(h.gravity, 3.0f);
    // Index 10 is the second "Vertical", the joystick one. The keyboard axis of that name is at
    // index 1.
    const InputAxis& joyV = input->GetAxisAt(10);
    EXPECT_EQ(joyV.type, InputAxis::kJoystickAxis);
    EXPECT_TRUE(joyV.invert);
    EXPECT_FLOAT_EQ(joyV.dead, 0.19f);
    EXPECT_EQ(joyV.axis, 1);
    EXPECT_EQ(input->GetAxisAt(8).axis, 2);
    EXPECT_EQ(input->GetAxisAt(17).altPositiveButton, kKeyJoystickButton0 + 1);
    EXPECT_TRUE(input->GetSimulateMouseWithTouches());
}

// Follows one keyboard axis through pressing, opposing keys, reversal and release. With a speed of
// 3 per second and a frame of 1/60 s, each step is 0.05.
TEST_F(InputManagerTest, KeyAxisRisesSnapsAndFallsBack)
{
    const float dt = 1.0f / 60.0f;
    InputAxis& h = Axis("Horizontal", InputAxis::kKeyOrMouseButton);
    input->SetKeyState(kKeyRightArrow, true);
    Frame(dt);
    EXPECT_FLOAT_EQ(h.value, 3.0f * dt);
    EXPECT_FLOAT_EQ(h.rawValue, 1.0f);
    // Together with the first frame this would reach 31 * 0.05 = 1.55, so the value has to be held
    // at 1.
    for (int i = 0; i < 30; ++i)
        Frame(dt);
    EXPECT_FLOAT_EQ(h.value, 1.0f);
    // Left while right is still held: both pressed, nothing moves.
    input->SetKeyState(kKeyLeftArrow, true);
    Frame(dt);
    EXPECT_FLOAT_EQ(h.value, 1.0f);
    EXPECT_FLOAT_EQ(h.rawValue, 0.0f);
    // Left alone: snap to 0 first, then negative.
    input->SetKeyState(kKeyRightArrow, false);
    // Without snapping the value would still be close to 1 after this frame. The raw value does
    // not wait and turns to -1 at once.
    Frame(dt);
    EXPECT_FLOAT_EQ(h.value, 0.0f);
    EXPECT_FLOAT_EQ(h.rawValue, -1.0f);
    Frame(dt);
    EXPECT_FLOAT_EQ(h.value, -3.0f * dt);
    // Released: gravity takes it back to exactly 0 and no further.
    input->SetKeyState(kKeyLeftArrow, false);
    // Gravity is also 3, so this step covers exactly the 0.05 that is left. The frame after it
    // shows that the value stays at 0 and does not swing to the other side.
    Frame(dt);
    EXPECT_FLOAT_EQ(h.value, 0.0f);
    Frame(dt);
    EXPECT_FLOAT_EQ(h.value, 0.0f);
    EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), 0.0f);
}

// A press and release between two frames must not get lost. GetKey therefore reports true for that
// frame, while IsKeyHeld tells the real state.
TEST_F(InputManagerTest, KeyDownAndUpInOneFrameStillCountsAsPressed)
{
    input->SetKeyState(kKeySpace, true);
    input->SetKeyState(kKeySpace, false);
    EXPECT_TRUE(input->GetKey(kKeySpace));
    EXPECT_TRUE(input->GetKeyDown(kKeySpace));
    EXPECT_TRUE(input->GetKeyUp(kKeySpace));
    EXPECT_FALSE(input->IsKeyHeld(kKeySpace));
    EXPECT_TRUE(input->GetButtonDown("Jump"));
    EXPECT_TRUE(input->GetButtonDown("Submit"));   // the second "Submit" has "space" as its alternative
    // The update inside Frame still sees the press, hence the raw value of 1 below, and the reset
    // after it removes the press.
    Frame();
    EXPECT_FLOAT_EQ(Axis("Jump", 0).rawValue, 1.0f);
    EXPECT_FALSE(input->GetKey(kKeySpace));
    EXPECT_FALSE(input->GetButtonDown("Jump"));

    // A key held across frames goes down once; codes outside the table are ignored.
    input->SetKeyState(kKeyMouse0, true);
    Frame();
    // A repeated report for a key that is already down must not count as a new press.
    input->SetKeyState(kKeyMouse0, true);
    EXPECT_FALSE(input->GetMouseButtonDown(0));
    EXPECT_TRUE(input->GetMouseButton(0));
    // Only mouse buttons 0 to 6 have key codes, so 7 reads as not pressed.
    EXPECT_FALSE(input->GetMouseButton(7));
    input->SetKeyState(kKeyCodeCount, true);
    input->SetKeyState(-1, true);
    EXPECT_FALSE(input->GetKey(kKeyCodeCount));
}

TEST_F(InputManagerTest, JoystickAxesDeadZoneAggregateAndInvert)
{
    // This axis is never added to the manager; Update only needs the manager to read the joystick
    // state from.
    InputAxis a("Stick");
    a.type = InputAxis::kJoystickAxis;
    a.joyNum = 1;
    a.dead = 0.19f;
    a.sensitivity = 1.0f;
    // Beyond the dead zone the rest is stretched to the full range: (0.595 - 0.19) / 0.81 = 0.5.
    // Results are held between -1 and 1, and the sign is kept. The raw value stays as it came in,
    // so 1.5 remains 1.5.
    const struct { float in, out; } kCases[] = {{0.1f, 0.0f}, {-0.1f, 0.0f}, {0.595f, 0.5f}, {-0.595f, -0.5f}, {1.5f, 1.0f}, {-3.0f, -1.0f}};
    for (const auto& c : kCases)
    {
        input->SetJoystickAxis(1, 0, c.in);
        // Joystick axes follow the input directly, so a time step of 0 is enough.
        a.Update(*input, 0.0f);
        EXPECT_NEAR(a.value, c.out, 1e-6f) << c.in;
        EXPECT_FLOAT_EQ(a.rawValue, c.in);
    }

    // Slot 0 takes the value of largest magnitude over all joysticks.
    input->SetJoystickAxis(2, 3, -0.8f);
    input->SetJoystickAxis(5, 3, 0.5f);
    // The aggregate is computed here, so it has to run after the joystick values are set. Between
    // -0.8 and 0.5 the first wins, with its sign kept.
    input->ProcessInput();
    EXPECT_FLOAT_EQ(input->GetJoystickAxis(0, 3), -0.8f);
    // Out of range reads 0; writes are dropped.
    input->SetJoystickAxis(12, 0, 1.0f);
    input->SetJoystickAxis(1, 28, 1.0f);
    EXPECT_EQ(input->GetJoystickAxis(12, 0), 0.0f);
    EXPECT_EQ(input->GetJoystickAxis(1, 28), 0.0f);
    EXPECT_EQ(input->GetJoystickAxis(-1, 0), 0.0f);

    // Inverted, read twice: the stored negation is undone before each update.
    a.invert = true;
    // Without a dead zone the expected value is plainly the negated input. An update that started
    // from the already negated value would return to 0.5 on the second call.
    a.dead = 0.0f;
    input->SetJoystickAxis(1, 0, 0.5f);
    a.Update(*input, 0.0f);
    a.Update(*input, 0.0f);
    EXPECT_FLOAT_EQ(a.value, -0.5f);
    EXPECT_FLOAT_EQ(a.rawValue, -0.5f);
    a.dead = 0.19f;
    a.Update(*input, 0.0f);
    // The dead zone is applied to the magnitude and the sign comes after it: 0.31 / 0.81 is about
    // 0.383, negated.
    EXPECT_NEAR(a.value, -(0.5f - 0.19f) / 0.81f, 1e-6f);
}

TEST_F(InputManagerTest, AxesByNamePickTheLargestMagnitude)
{
    input->SetJoystickAxis(1, kJoystickAxisCount - 1, 0.0f);
    input->SetKeyState(kKeyLeftControl, true);
    // The step is very short because this axis rises to 0.1 in 0.0001 s. A normal frame would take
    // it to 1 and hide the difference between the value and the raw value.
    Frame(0.0001f);   // keyboard "Fire1" 0.1, joystick "Fire1" 0
    EXPECT_FLOAT_EQ(input->GetAxis("Fire1"), 0.1f);
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Fire1"), 1.0f);

    // Mouse axes read their deltas with the factor; raw reads the processed value.
    input->SetMouseDelta(Vector2f(10.0f, -4.0f));
    input->SetMouseScrollDelta(Vector2f(0.0f, 2.0f));
    // The axes are updated directly instead of through Frame, whose reset would also clear the
    // mouse deltas. The factor is 0.1, so 10 becomes 1, -4 becomes -0.4 and 2 becomes 0.2.
    for (int i = 0; i < input->GetAxisCount(); ++i)
        input->GetAxisAt(i).Update(*input, 0.0f);
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Mouse Y"), -0.4f);
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse ScrollWheel"), 0.2f);

    // An unknown or null name is not an error for the caller: axes read 0 and buttons false.
    EXPECT_EQ(input->GetAxis("No Such Axis"), 0.0f);
    EXPECT_EQ(input->GetAxisRaw(nullptr), 0.0f);
    EXPECT_FALSE(input->GetButtonDown("No Such Axis"));
    EXPECT_FALSE(input->HasAxis("No Such Axis"));
    EXPECT_TRUE(input->HasAxis("Cancel"));
}

// Separates what ends with a frame from what ends with a clear. Held keys and axis values outlast
// the frame but not the clear, while the mouse position survives both.
TEST_F(InputManagerTest, FrameEndAndClearKeepWhatTheyShould)
{
    input->SetKeyState('w', true);
    input->SetMousePosition(Vector2f(5.0f, 6.0f));
    input->SetMouseDelta(Vector2f(1.0f, 1.0f));
    input->AppendInputString("hi");
    input->SetJoystickAxis(3, 1, 0.7f);
    Frame();
    EXPECT_TRUE(input->IsKeyHeld('w'));
    EXPECT_FALSE(input->GetKeyDown('w'));
    EXPECT_EQ(input->GetInputString(), "");
    EXPECT_EQ(input->GetMouseDelta(), Vector2f(0.0f, 0.0f));
    EXPECT_GT(input->GetAxis("Vertical"), 0.0f);

    input->ClearAllInput();
    EXPECT_FALSE(input->GetKey('w'));
    EXPECT_EQ(input->GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(input->GetJoystickAxis(3, 1), 0.0f);
    EXPECT_EQ(input->GetMousePosition(), Vector2f(5.0f, 6.0f));
}

TEST_F(InputManagerTest, StoredFormKeepsAxesWithKeyNames)
{
    TypeTree tree;
    GenerateTypeTree(*input, tree);
    // The axis record's fields, in stream order.
    std::string fields;
    size_t axisNode = 0;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        if (std::string_view(tree.GetTypeName(i)) == "InputAxis")
        {
            axisNode = i;
            break;
        }
    // Node 0 is the root of the tree, so 0 can stand for "not found".
    ASSERT_NE(axisNode, 0u);
    // Only direct children are listed. The inner nodes of the strings lie deeper and are passed
    // over, and the loop ends at the first node that is outside the record.
    const int depth = tree.GetNode(axisNode).depth + 1;
    for (size_t i = axisNode + 1; i < tree.GetNodeCount() && tree.GetNode(i).depth >= depth; ++i)
        if (tree.GetNode(i).depth == depth)
            fields += std::string(tree.GetFieldName(i)) + ":" + tree.GetTypeName(i) + " ";
    EXPECT_EQ(fields, "m_Name:string descriptiveName:string descriptiveNegativeName:string negativeButton:string "
                      "positiveButton:string altNegativeButton:string altPositiveButton:string gravity:float dead:float "
                      "sensitivity:float snap:bool invert:bool type:int axis:int joyNum:int ");
    EXPECT_EQ(tree.GetNode(0).version, 2);

    // Round trip: names out, codes back in; a code without a name comes back as 0.
    input->GetAxisAt(0).positiveButton = kKeyJoystick1Button0 + 5;
    // Code 37 has no name, so it is written as an empty string and cannot be recovered.
    input->GetAxisAt(0).negativeButton = 37;
    InputAxis extra("Custom");
    extra.type = InputAxis::kMouseMovement;
    extra.axis = 3;
    extra.sensitivity = 0.25f;
    input->AddAxis(extra);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*input, bytes);
    InputManager* loaded = static_cast<InputManager*>(CreateObjectFromCode(ClassID(InputManager)));
    // The new manager already holds the 18 default axes. They are removed so that the 19 counted
    // below can only come from the data.
    loaded->ClearAxes();
    ASSERT_TRUE(ReadObjectFromVector(*loaded, bytes));
    ASSERT_EQ(loaded->GetAxisCount(), 19);
    EXPECT_EQ(loaded->GetAxisAt(0).positiveButton, kKeyJoystick1Button0 + 5);
    EXPECT_EQ(loaded->GetAxisAt(0).negativeButton, 0);
    EXPECT_EQ(loaded->GetAxisAt(0).altPositiveButton, 'd');
    EXPECT_EQ(loaded->GetAxisAt(18).GetName(), std::string_view("Custom"));
    EXPECT_EQ(loaded->GetAxisAt(18).axis, 3);
    EXPECT_FLOAT_EQ(loaded->GetAxisAt(18).sensitivity, 0.25f);
    EXPECT_FLOAT_EQ(loaded->GetAxis("Custom"), 0.0f);   // found by its name (hash rebuilt on read)
    // Axis 3 reads the horizontal scroll, and the stored sensitivity is applied: 4 * 0.25 = 1.
    loaded->SetMouseScrollDelta(Vector2f(4.0f, 0.0f));
    loaded->GetAxisAt(18).Update(*loaded, 0.0f);
    EXPECT_FLOAT_EQ(loaded->GetAxis("Custom"), 1.0f);

    // Data stored before version 2 lacks the last three default axes: they are appended.
    TypeTree old;
    GenerateTypeTree(*input, old);
    // Only the version in the tree is lowered, while the bytes stay the same. The data already
    // holds all 19 axes, so the upgrade adds three more and gives 22, with the added ones at 19 to
    // 21.
    old.GetNode(0).version = 1;
    loaded->ClearAxes();
    ASSERT_TRUE(ReadObjectFromVectorByTypeTree(*loaded, bytes, old));
    ASSERT_EQ(loaded->GetAxisCount(), 22);
    EXPECT_EQ(loaded->GetAxisAt(19).GetName(), std::string_view("Submit"));
    EXPECT_EQ(loaded->GetAxisAt(21).GetName(), std::string_view("Cancel"));
    EXPECT_EQ(loaded->GetAxisAt(21).positiveButton, kKeyEscape);
    loaded->ClearAxes();
    // The same bytes under the current version add nothing, so the version alone decides about the
    // extra axes.
    ASSERT_TRUE(ReadObjectFromVectorByTypeTree(*loaded, bytes, tree));
    EXPECT_EQ(loaded->GetAxisCount(), 19);
    EXPECT_EQ(loaded->GetAxisAt(0).positiveButton, kKeyJoystick1Button0 + 5);
    DestroyObject(loaded);
}
