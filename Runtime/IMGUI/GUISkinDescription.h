#pragma once
// The default skin as text (Assets/GUI/GameSkin.guiskin.json): flat faces with a
// one-pixel border, and the standard styles over them. The data builder checks it
// before it goes into the built-in resources, and the GUI reads it with the same
// checks when it makes the skin, so a broken description is refused where it enters.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIStyleRecord.h"

struct GUISkinFaceDescription
{
    std::string name;
    std::string image;                      // "button.png": the built-in table's "GameSkin/button.png"
    uint8_t face[4] = {0, 0, 0, 255};
    uint8_t border[4] = {0, 0, 0, 255};
};

struct GUISkinStyleEntry
{
    int standard = -1;                      // the slot among the skin's standard styles
    GUIStyleRecord record;                  // backgrounds left empty
    int faces[kStyleStateCount] = {-1, -1, -1, -1, -1, -1, -1, -1};   // index into faces, -1 none
};

struct GUISkinDescription
{
    std::vector<GUISkinFaceDescription> faces;
    std::vector<GUISkinStyleEntry> styles;
};

// False with `error` naming the field ("styles.button.states.9: ...") when the text
// is not a valid description: an unknown field or standard style, a state outside
// 0 to 7, a face that is not described, a value of the wrong kind or range, a face
// without its image or two faces on one image.
bool ParseGUISkinDescription(const std::string& text, GUISkinDescription& out, std::string& error);

// The built-in resource the description is kept under.
extern const char* const kGUISkinResourceName;

// A face's image: kGUISkinImageSize square, RGBA, the face colour inside a one-pixel
// border, kept in the built-in resources under GUISkinImageResourceName.
constexpr int kGUISkinImageSize = 8;
std::string GUISkinImageResourceName(const GUISkinFaceDescription& face);
void FillGUISkinImage(const GUISkinFaceDescription& face, uint8_t* rgba, size_t rowBytes);
