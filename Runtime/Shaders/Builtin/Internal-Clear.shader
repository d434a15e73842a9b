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
            SubProgram "metal " { "file:Internal-Clear.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Internal-Clear.metal" }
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
            SubProgram "metal " { "file:Internal-Clear.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Internal-Clear.metal" }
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
            SubProgram "metal " { "file:Internal-Clear.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Internal-Clear.metal" }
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
            SubProgram "metal " { "file:Internal-Clear.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Internal-Clear.metal" }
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
            SubProgram "metal " { "file:Internal-Clear.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Internal-Clear.metal" }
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
            SubProgram "metal " { "file:Internal-Clear.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Internal-Clear.metal" }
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
            SubProgram "metal " { "file:Internal-Clear.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Internal-Clear.metal" }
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
            SubProgram "metal " { "file:Internal-Clear.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Internal-Clear.metal" }
        }
    }
}
Fallback Off
}
