#pragma once
// The asset that carries an avatar constant, in its own chained allocator, and
// a table from name identifiers to names.
#include <cstdint>
#include <map>

#include "Runtime/Animation/Rozezaz/AvatarConstant.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/UserList.h"

class Avatar : public NamedObject
{
    ORVAN_DECLARE_OBJECT(Avatar, NamedObject)
    ORVAN_DECLARE_SERIALIZE(Avatar)
public:
    typedef std::map<uint32_t, core::string> TOSMap;

    const rozezaz::animation::AvatarConstant* GetAvatarConstant() const { return m_Avatar; }
    bool IsHuman() const { return m_Avatar && m_Avatar->isHuman(); }
    const TOSMap& GetTOS() const { return m_TOS; }
    uint32_t GetAvatarSize() const { return m_AvatarSize; }
    // Moves on whenever the constant is set, read, dropped or loses its human: users that
    // point into it compare this, since a new constant may take the old one's address.
    uint32_t GetConstantChanges() const { return m_ConstantChanges; }
    UserList& GetUserList() { return m_UserList; }
    rozezaz::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }

    // Takes a constant laid out in this avatar's allocator (the builder's way in).
    void SetAvatarConstant(rozezaz::animation::AvatarConstant* constant, uint32_t blobSize);
    void SetTOS(const TOSMap& tos) { m_TOS = tos; }

    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;
    void CheckConsistency() override;

protected:
    Avatar(MemoryLabel label, ObjectCreationMode mode);
    ~Avatar() override;

private:
    // After a read: the stale index array repaired, then everything the
    // evaluation indexes checked; a constant that fails is dropped, with an error.
    void ValidateAfterRead(const core::string& fault);
    void DropConstant();

    rozezaz::memory::ChainedAllocator m_Allocator{4096};
    rozezaz::animation::AvatarConstant* m_Avatar = nullptr;
    TOSMap m_TOS;
    uint32_t m_AvatarSize = 0;
    uint32_t m_ConstantChanges = 0;
    UserList m_UserList{this};
};

// The bytes the constant takes when read into one block: the avatar's stored
// m_AvatarSize. Null parts get default targets from the allocator first, as a write does.
uint32_t MeasureAvatarConstantBlob(rozezaz::animation::AvatarConstant& constant, rozezaz::memory::Allocator& allocator);
