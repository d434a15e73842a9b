// Lens flares: camera-facing quads whose vertex colour tints the flare
// texture, added to the target.
Shader "Hidden/Internal-Flare" {
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
    Pass {
        Cull Off
        Lighting Off
        ZWrite Off
        Blend One One
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-Flare.gles3.glsl" }
            SubProgram "gles " { "file:Internal-Flare.gles.glsl" }
            SubProgram "metal " { "file:Internal-Flare.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Internal-Flare.metal" }
        }
    }
}
Fallback Off
}
