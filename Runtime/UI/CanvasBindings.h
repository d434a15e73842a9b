#pragma once
// The engine side of OrvanEngine.Canvas, CanvasGroup, CanvasRenderer and
// RectTransformUtility, and the hook through which the canvas manager calls the
// script side's "SendWillRenderCanvases" each frame.
void RegisterCanvasBindings();
