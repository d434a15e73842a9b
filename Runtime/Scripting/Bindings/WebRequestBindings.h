#pragma once
// OrvanEngine.Networking.OrvanWebRequest and its handlers.
void RegisterWebRequestBindings();
