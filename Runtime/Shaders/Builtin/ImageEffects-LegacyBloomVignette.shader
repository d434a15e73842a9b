// The older bloom's flare mask without a mask texture. Pass 0, d = (uv - 0.5) * 2:
//   out = T(uv) * clamp(1 - _Intensity * dot(d, d), 0, 1).
Shader "Hidden/ImageEffects/LegacyBloomVignette" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _Intensity ("Amount", Float) = 0.975
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Legacy-Vignette.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Legacy-Vignette.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Legacy-Vignette.metal" }
        }
    }
}
Fallback Off
}
