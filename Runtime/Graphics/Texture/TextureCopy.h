#pragma once
// Copies a rectangle of one mip level of one element of a texture into another on the device,
// mirrored in the CPU pixel copies when both textures have them.
class Texture;

bool CopyTexture(Texture* src, int srcElement, int srcMip, int srcX, int srcY, int srcWidth, int srcHeight, Texture* dst, int dstElement, int dstMip,
                 int dstX, int dstY);
