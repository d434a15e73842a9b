// Pass 0: out = T(uv) * _Intensity, added to the target.
Shader "Hidden/ImageEffects/LegacyBloomAdd" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _Intensity ("Intensity", Float) = 1
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Blend One One
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Legacy-Add.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Legacy-Add.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Legacy-Add.metal" }
        }
    }
}
Fallback Off
}
