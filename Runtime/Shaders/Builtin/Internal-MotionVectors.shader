// Per-pixel motion in clip units × 0.5: pass 0 an object between its previous and
// current matrices, passes 1 and 2 the camera's own motion from its depth texture.
Shader "Hidden/Internal-MotionVectors" {
SubShader {
    Pass {
        Tags { "LightMode"="MotionVectors" }
        ZTest LEqual ZWrite On Cull Back
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-MotionVectors-Object.gles3.glsl" }
            SubProgram "metal " { "file:Internal-MotionVectors-Object.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Internal-MotionVectors-Object.metal" }
        }
    }
    Pass {
        ZTest Always ZWrite Off Cull Off
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-MotionVectors-Camera.gles3.glsl" }
            SubProgram "metal " { "file:Internal-MotionVectors-Camera.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Internal-MotionVectors-Camera.metal" }
        }
    }
    Pass {
        ZTest Always ZWrite Off Cull Off
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-MotionVectors-Camera.gles3.glsl" }
            SubProgram "metal " { "file:Internal-MotionVectors-Camera.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Internal-MotionVectors-Camera.metal" }
        }
    }
}
Fallback Off
}
