// Clears part of a target by drawing: a quad in vertex colours on the far plane, one pass per
// combination of colour (1), depth (2) and stencil (4) to write. Stencil is cleared to 0.
Shader "Hidden/InternalClear" {
SubShader {
    // nothing
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        ColorMask 0
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-Clear.gles3.glsl" }
            SubProgram "gles " { "file:Internal-Clear.gles.glsl" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
        }
    }
    // colour
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-Clear.gles3.glsl" }
            SubProgram "gles " { "file:Internal-Clear.gles.glsl" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
        }
    }
    // depth
    Pass {
        ZTest Always
        Cull Off
        ZWrite On
        ColorMask 0
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-Clear.gles3.glsl" }
            SubProgram "gles " { "file:Internal-Clear.gles.glsl" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
        }
    }
    // colour + depth
    Pass {
        ZTest Always
        Cull Off
        ZWrite On
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-Clear.gles3.glsl" }
            SubProgram "gles " { "file:Internal-Clear.gles.glsl" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
        }
    }
    // stencil
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        ColorMask 0
        Stencil { Ref 0 Comp Always Pass Replace }
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-Clear.gles3.glsl" }
            SubProgram "gles " { "file:Internal-Clear.gles.glsl" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
        }
    }
    // colour + stencil
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Stencil { Ref 0 Comp Always Pass Replace }
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-Clear.gles3.glsl" }
            SubProgram "gles " { "file:Internal-Clear.gles.glsl" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
        }
    }
    // depth + stencil
    Pass {
        ZTest Always
        Cull Off
        ZWrite On
        ColorMask 0
        Stencil { Ref 0 Comp Always Pass Replace }
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-Clear.gles3.glsl" }
            SubProgram "gles " { "file:Internal-Clear.gles.glsl" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
        }
    }
    // colour + depth + stencil
    Pass {
        ZTest Always
        Cull Off
        ZWrite On
        Stencil { Ref 0 Comp Always Pass Replace }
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
