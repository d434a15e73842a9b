// Cube filter pass: each face of a cube render texture is drawn as a quad whose
// texture coordinates are the cube directions of its corners.
Shader "Hidden/CubeBlur" {
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:CubeBlur.gles3.glsl" }
            SubProgram "metal " { "file:CubeBlur.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:CubeBlur.metal" }
        }
    }
}
Fallback Off
}
