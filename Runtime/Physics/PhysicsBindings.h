#pragma once
// The engine side of the script API's 3D physics: Physics, Rigidbody, Joint,
// ConfigurableJoint, the colliders, CharacterController and Cloth.
void RegisterPhysicsBindings();
