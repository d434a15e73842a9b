// Filter 1, a blur gated by local contrast. Pass 0: the four cross neighbours n (diagonal ones in the diagonal passes), l their luminances (0.299, 0.587, 0.114) with the centre's;
// range = max l - min l; out.rgb = c below max(_EdgeThresholdMin, max l * _EdgeThreshold), else mix(c, mean n, clamp(range * _EdgeSharpness, 0, 1) / 2).
Shader "Hidden/ImageEffects/AntialiasGated" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _EdgeThresholdMin ("Minimum", Float) = 0.05
    _EdgeThreshold ("Threshold", Float) = 0.2
    _EdgeSharpness ("Sharpness", Float) = 4
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-AA-Gated.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-AA-Gated.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-AA-Gated.metal" }
        }
    }
}
Fallback Off
}
