#pragma once
// A data asset that holds one list of texts, authored under Resources (the
// loading view's tips, Config/LoadingTips); the builder checks its entries
// where the asset's owner needs them to be (there: localisation keys).
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/System.h"

namespace Game
{
class ListDataAsset : public OrvanEngine::ScriptableObject
{
public:
    using List = OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::String>>>;
    List list = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::String>>>(0);
    const List& get_List() const { return list; }
    void set_List(List value) { list = std::move(value); }
};
} // namespace Game
