// Pass 0: out = the linear depth 1 / (_ZBufferParams.x d + _ZBufferParams.y) in every channel.
Shader "Hidden/ImageEffects/CreaseDepthFetch" {
Properties {
    _MainTex ("Texture", any) = "" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Crease-Depth.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Crease-Depth.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Crease-Depth.metal" }
        }
    }
}
Fallback Off
}
