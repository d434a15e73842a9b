#pragma once
// OrvanEngine.WWW: the legacy download's internal calls.
void RegisterWWWBindings();
