#pragma once
// Dependency links between engine objects: an asset's user list reaches the
// objects that use it (single nodes) and other lists, and every link is known
// to both ends. Removal swaps in the last entry and fixes its back reference.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"

class Object;
struct MessageIdentifier;
struct MessageData;
class UserList;

class UserListNode
{
public:
    explicit UserListNode(Object* owner) : m_Owner(owner) {}
    ~UserListNode() { Clear(); }
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

    // Leaves its list.
    void Clear();
    bool IsInList() const { return m_List != nullptr; }
    Object* GetOwner() const { return m_Owner; }
    UserList* GetList() const { return m_List; }
    int GetIndex() const { return m_Index; }

private:
    friend class UserList;
    Object* m_Owner;
    UserList* m_List = nullptr;
    int m_Index = -1;
};

class UserList
{
public:
    explicit UserList(Object* owner) : m_Owner(owner) {}
    ~UserList() { Clear(); }
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // The node leaves its current list first.
    void AddUser(UserListNode& node);
    // Links both lists to each other.
    void AddUser(UserList& other);
    // Detaches every target, then releases the entries.
    void Clear();
    // The message to the owner of every target, last entry first; a target that
    // leaves during the delivery does not end it early.
    void SendMessage(const MessageIdentifier& message, MessageData& data);

    int GetSize() const { return static_cast<int>(m_Entries.size()); }
    Object* GetOwner() const { return m_Owner; }
    Object* GetTargetOwner(int i) const;

private:
    friend class UserListNode;
    struct Entry
    {
        void* target;   // a UserListNode when index is -1, else a UserList
        int index;      // the back entry's position in the target list
    };
    void RemoveAt(int i);
    void SetBackIndex(int i);

    Object* m_Owner;
    dynamic_array<Entry> m_Entries = dynamic_array<Entry>(kMemBaseObject);
};
