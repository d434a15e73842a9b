// The camera's depth-normals texture: each opaque object's view-space normal
// (stereographic, xy) and its linear 0..1 depth in two 8-bit channels (zw).
Shader "Hidden/Internal-DepthNormalsTexture" {
SubShader {
    Tags { "RenderType"="Opaque" }
    Pass {
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-DepthNormalsTexture.gles3.glsl" }
            SubProgram "metal " { "file:Internal-DepthNormalsTexture.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Internal-DepthNormalsTexture.metal" }
        }
    }
}
Fallback Off
}
