#pragma once
// The shop's script classes and its entries of the menu-side set-up's factory table.
namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
void RegisterShopScriptClasses(OrvanEngine::ScriptImageBuilder& img);
// The right slide panel: the edge strip whose drag brings in window 34.
void InstallShopFactories();
} // namespace Game
