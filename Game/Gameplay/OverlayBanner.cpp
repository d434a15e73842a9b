/*
 * Draws a textured square and a line of text on a screen overlay canvas built in code, but only
 * when asked by the process-wide flag or by a start line. Start does all the work in one pass and
 * logs the text's pen positions at the end. The two drawings are independent: without the texture
 * an error is logged and the label is still made.
 */
#include "Game/Gameplay/OverlayBanner.h"

#include "Game/Generic/CanvasLabel.h"
#include "Game/Base/Text.h"
#include "Game/Gameplay/Operations/StartupConsole.h"

#include <cmath>
#include <vector>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Font.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/System.h"
#include "ScriptApi/TextGenerator.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/TypeOf.h"

namespace Game
{
using namespace OrvanEngine;

// Handed out by reference so that other code can set it; that must happen before Start, which
// reads it once.
bool& OverlayBanner::Asked()
{
    static bool asked = false;
    return asked;
}

bool OverlayBanner::AskedByStartLines()
{
    for (const std::string& line : Game::StartupConsole::NativeLines())
    {
        std::vector<std::string> words;
        for (const std::string& word : Split(line, ' '))
            if (!word.empty())
                words.push_back(ToLowerInvariant(word));
        // Exactly two words, in any case and with any number of spaces between them; a third word
        // makes the line no match.
        if (words.size() == 2 && words[0] == Game::StartupConsole::kDebugSwitchWord && words[1] == kSwitchName)
            return true;
    }
    return false;
}

void OverlayBanner::Start()
{
    // The flag is tested first, so the start lines are not fetched when it is set.
    if (!Asked() && !AskedByStartLines())
        return;
    Ref<GameObject> canvasObject = New<GameObject>("Overlay Canvas");
    canvasObject->AddComponent(TypeOf<RectTransform>());
    Ref<Canvas> canvas = canvasObject->AddComponent<Canvas>();
    if (!canvas)
        return;
    canvas->set_renderMode(RenderMode::ScreenSpaceOverlay);
    // The overlay's space has its origin at the screen's centre, one unit a pixel.
    const Vector2 centre(float(Screen::get_width() / 2), float(Screen::get_height() / 2));
    const Ref<Material> material = Canvas::GetDefaultCanvasMaterial();

    Ref<Texture2D> texture = Resources::Load<Texture2D>("Textures/Checker");
    if (texture)
    {
        Ref<CanvasRenderer> image = NewCanvasChild("Image", canvasObject)->AddComponent<CanvasRenderer>();
        // Moves a pixel position into the overlay's space: on a 1920 by 1080 screen the centre is
        // (960, 540), so a corner at (100, 100) becomes (-860, -440). The centre is halved in
        // integers, which keeps whole pixels whole.
        const float x0 = imageCorner.x - centre.x, y0 = imageCorner.y - centre.y;
        const float x1 = x0 + imageSize, y1 = y0 + imageSize;
        Ref<Mesh> quad = New<Mesh>();
        quad->set_vertices(Array<Vector3>::From({Vector3(x0, y0, 0), Vector3(x0, y1, 0), Vector3(x1, y1, 0), Vector3(x1, y0, 0)}));
        // Vertices, texture coordinates and colours are matched by index, so a change to the order
        // of the corners must be made here as well.
        quad->set_uv(Array<Vector2>::From({Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)}));
        const Color32 white(255, 255, 255, 255);
        quad->set_colors32(Array<Color32>::From({white, white, white, white}));
        quad->set_triangles(QuadTriangles(1));
        image->SetMesh(quad);
        image->SetMaterial(material, texture);
    }
    else
        Debug::LogError("OverlayBanner: no texture at Textures/Checker");

    CanvasLabelLine line;
    // Fills line with the label's layout; when it fails there are no pens to log.
    if (!AddCanvasLabel(canvasObject, "Label", kText, fontSize, textCorner, centre, material, "OverlayBanner", line))
        return;
    Debug::Log(PenText(line.lineTop, line.pens));
}

// Rounds to the nearest whole number: a line top of 12.4 with pens 3.5 and 10.2 gives
// "OverlayBanner: line top 12, pens 4 10". With no pens the text ends at the word "pens".
std::string OverlayBanner::PenText(float lineTop, const std::vector<float>& pens)
{
    std::string s = "OverlayBanner: line top " + std::to_string(int(std::lround(lineTop))) + ", pens";
    for (float x : pens)
        s += " " + std::to_string(int(std::lround(x)));
    return s;
}
} // namespace Game
