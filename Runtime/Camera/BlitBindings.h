#pragma once
// The internal calls of OrvanEngine.Graphics' blits: the plain copy, the blit
// through a material's passes and the multi-tap blit.
void RegisterBlitBindings();
