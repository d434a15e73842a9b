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
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
        }
    }
}
Fallback Off
}
