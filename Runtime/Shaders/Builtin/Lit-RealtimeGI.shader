// A surface shown as real-time GI sees it: the GI output already carries the
// surface's albedo and emission, so the forward pass shows the decoded lightmap
// alone. The meta pass gives GI the albedo (_Color) and emission (_EmissionColor)
// laid out by the second UV set.
Shader "Orvan/RealtimeGI" {
Properties {
    _Color ("Albedo", Color) = (1,1,1,1)
    _EmissionColor ("Emission", Color) = (0,0,0,1)
}
SubShader {
    Tags { "RenderType"="Opaque" }
    LOD 100
    Pass {
        Name "FORWARD"
        Tags { "LightMode"="ForwardBase" }
        Program "vp" {
            SubProgram "gles3 " { "file:Lit-RealtimeGI.gles3.glsl" }
            SubProgram "metal " { "file:Lit-RealtimeGI.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Lit-RealtimeGI.metal" }
        }
    }
    Pass {
        Name "META"
        Tags { "LightMode"="Meta" }
        Cull Off
        Program "vp" {
            SubProgram "gles3 " { "file:Lit-RealtimeGI-Meta.gles3.glsl" }
            SubProgram "metal " { "file:Lit-RealtimeGI-Meta.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Lit-RealtimeGI-Meta.metal" }
        }
    }
}
}
