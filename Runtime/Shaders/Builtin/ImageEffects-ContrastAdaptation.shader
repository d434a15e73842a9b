// The adapted luminance and its window, p = _Parameter (share, lower and upper bound of the half width).
// Pass 0: m = mix(T(uv).r, _CurTex(0.5).r, p.x), w = clamp(m, p.y, p.z); out = (m, m - w, m + w, 1).
Shader "Hidden/ImageEffects/ContrastStretchAdaptation" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _CurTex ("Measured", 2D) = "black" {}
    _Parameter ("Parameter", Vector) = (0.02,0.2,0.6,0)
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Contrast-Adapt.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Contrast-Adapt.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Contrast-Adapt.metal" }
        }
    }
}
Fallback Off
}
