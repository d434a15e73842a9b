#pragma once
// A camera renders the scene around its position into the faces of a cube: a
// readable Cubemap (read back face by face) or a cube render texture (copied on the GPU).
// The camera's target, path, field of view, aspect and view matrix are restored after.
class Camera;
class Texture;

extern const char* const kCubemapNotReadableMessage;
extern const char* const kCubemapUnsupportedFormatMessage;
extern const char* const kCubemapRenderTextureNotCubeMessage;
extern const char* const kCubemapNoTargetMessage;
extern const char* const kCubemapNoTemporaryMessage;

// Face i is rendered when bit i of the mask is set (+X, -X, +Y, -Y, +Z, -Z). True when the faces were rendered.
bool RenderToCubemap(Camera& camera, Texture* target, int faceMask);

class Matrix4x4f;
// The world-to-camera rotation of a face (mirrored: the device's user back-face mode is on while faces render).
Matrix4x4f CubemapFaceRotation(int face);
