// Pass 0: out = (l, l, l, 1), l = dot(rgb, (0.22, 0.707, 0.071)).
Shader "Hidden/ImageEffects/ContrastStretchLuminance" {
Properties {
    _MainTex ("Texture", any) = "" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Contrast-Luminance.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Contrast-Luminance.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Contrast-Luminance.metal" }
        }
    }
}
Fallback Off
}
