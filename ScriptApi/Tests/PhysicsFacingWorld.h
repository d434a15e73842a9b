#pragma once
// For tests of script-side code that asks the engine's 3D physics (the UI library's
// raycasters): the physics classes and bindings, once, and a physics manager of its
// own while a PhysicsFacingScene lives. The real module: a collider added through
// the script API answers queries at once. End the scene after the objects it holds.
// The 2D queries' bindings too: the program has no concrete 2D collider, so they
// answer no hit here.
class Object;

namespace OrvanEngine::scripttest
{
void EnsurePhysics2DFacingBindings();

class PhysicsFacingScene
{
public:
    PhysicsFacingScene();
    ~PhysicsFacingScene();
    PhysicsFacingScene(const PhysicsFacingScene&) = delete;
    PhysicsFacingScene& operator=(const PhysicsFacingScene&) = delete;

private:
    ::Object* m_Manager = nullptr;
};
} // namespace OrvanEngine::scripttest
