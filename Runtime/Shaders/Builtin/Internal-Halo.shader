// Halos: camera-facing fans whose vertex colour is weighted by the round
// falloff texture's alpha and added to the target.
Shader "Hidden/Internal-Halo" {
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
    Pass {
        Cull Off
        Lighting Off
        ZWrite Off
        Blend One One
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-Halo.gles3.glsl" }
            SubProgram "gles " { "file:Internal-Halo.gles.glsl" }
            SubProgram "metal " { "file:Internal-Halo.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Internal-Halo.metal" }
        }
    }
}
Fallback Off
}
