// Clears part of a target: a quad in vertex colours, written whatever the depth.
Shader "Hidden/InternalClear" {
SubShader {
    Pass {
        ZTest Always
        Cull Off
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-Clear.gles3.glsl" }
            SubProgram "gles " { "file:Internal-Clear.gles.glsl" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
        }
    }
}
Fallback Off
}
