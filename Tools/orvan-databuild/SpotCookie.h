#pragma once
// The default spot-light cookie, made for the built-in resource file as "Soft.psd":
// a square alpha texture holding a soft disc inscribed in it. A spot light's cookie
// coordinates put the cone's edge on the circle of radius 0.5 round the centre, so
// the light is full inside radius kSpotCookieFullRadius, fades smoothly to nothing
// at 0.5 and leaves the square's corners dark (the cone is round, not a pyramid).
#include <cstdint>
#include <string>
#include <vector>

class SerializedFileBuilder;

constexpr int kSpotCookieSize = 64;
constexpr float kSpotCookieFullRadius = 0.42f;

// Alpha of the texel centred at (u, v) in [0, 1]², as stored (0 to 255).
uint8_t SpotCookieAlpha(float u, float v);
// Rows bottom-up, kSpotCookieSize × kSpotCookieSize bytes.
std::vector<uint8_t> MakeSpotCookieImage();

bool AddBuiltinSpotCookieToResources(SerializedFileBuilder& builder, std::string& error);
