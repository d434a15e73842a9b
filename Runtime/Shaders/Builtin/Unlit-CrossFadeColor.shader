// One colour weighted by the renderer's share of a LOD cross-fade: the fading levels
// take their parts of the colour; a level outside a fade draws it whole.
Shader "Unlit/CrossFadeColor" {
Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
}
SubShader {
    Tags { "RenderType"="Opaque" "DisableBatching"="LodFading" }
    LOD 100
    Pass {
        Program "vp" {
            SubProgram "gles3 " { "file:Unlit-CrossFadeColor.gles3.glsl" }
            SubProgram "gles " { "file:Unlit-CrossFadeColor.gles.glsl" }
            SubProgram "metal " { "file:Unlit-CrossFadeColor.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Unlit-CrossFadeColor.metal" }
        }
    }
}
}
