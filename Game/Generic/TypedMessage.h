#pragma once
// The typed value messages' base, as far as the game's other subsystems need
// it: a message is run as a routine that the runner steps; the message types
// of the scripted steps derive from it and supply their effect. Stored
// messages also write and read their values as a payload
// (Game/Menus/TutorialMessages/MessagePayload.h).
#include <memory>

#include "ScriptApi/System.h"

namespace Game
{
class MessagePayload;

// What every stored message offers: its full type name (the factory's key), a
// new payload of its values, and reading its values back from one.
class IPayloadMessage
{
public:
    virtual ~IPayloadMessage() = default;
    virtual const char* get_TypeName() const = 0;
    virtual std::shared_ptr<MessagePayload> ToPayload() const;
    // Reads the values by their keys (absent ones take their defaults).
    virtual void FromPayload(const MessagePayload&) {}
};

class TypedMessage : public OrvanEngine::ScriptObject, public IPayloadMessage
{
public:
    // The routine that performs the message (none by default).
    virtual OrvanEngine::Ref<OrvanEngine::ScriptObject> Run() { return nullptr; }
    // What the message does.
    virtual void Apply() {}
    // Once its routine has run its last task (each task of the routine, in order).
    virtual void Finish() {}
    const char* get_TypeName() const override { return "Game.TypedMessage"; }
};
} // namespace Game
