// The deferred paths' depth-normals texture from their buffers: the view normal of
// the normals texture and the depth texture's linear depth, packed as the
// depth-normals pass packs them.
Shader "Hidden/Internal-CombineDepthNormals" {
SubShader {
    Pass {
        ZTest Always Cull Off ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-CombineDepthNormals.gles3.glsl" }
            SubProgram "metal " { "file:Internal-CombineDepthNormals.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Internal-CombineDepthNormals.metal" }
        }
    }
}
Fallback Off
}
