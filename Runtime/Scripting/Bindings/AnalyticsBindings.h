#pragma once
// OrvanEngine.Analytics.CustomEventData and OrvanAnalyticsHandler: custom events
// built by script code and sent through the engine's analytics service.
void RegisterAnalyticsBindings();
