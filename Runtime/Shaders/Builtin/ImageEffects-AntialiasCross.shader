// Filter 0. Pass 0: out = (4 T(uv) + the four cross neighbours one texel out) / 8.
Shader "Hidden/ImageEffects/AntialiasCross" {
Properties {
    _MainTex ("Texture", any) = "" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-AA-Cross.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-AA-Cross.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-AA-Cross.metal" }
        }
    }
}
Fallback Off
}
