#include "Runtime/Serialize/PPtr.h"

#include <mutex>
#include <set>
#include <string>

Object* PPtrToObject(InstanceID id, int32_t classID)
{
    if (id == 0)
        return nullptr;
    Object* object = FindObjectOrLoad(id);
    // A reference to an object of another class must not be used as one of this class.
    if (object && classID != ClassID(Object) && !object->IsDerivedFrom(classID))
        return nullptr;
    return object;
}

const char* GetPPtrTypeString(const char* className)
{
    static std::mutex mutex;
    static std::set<std::string> names;
    std::lock_guard<std::mutex> lock(mutex);
    return names.insert(std::string("PPtr<") + className + ">").first->c_str();
}
