// Filter 6. Pass 0: out = (rgb, luminance). Pass 1 gates as filter 1 on that alpha, pass 2 on the diagonal neighbours:
// the four cross neighbours n (diagonal ones in the diagonal passes), l their luminances (0.299, 0.587, 0.114) with the centre's;
// range = max l - min l; out.rgb = c below max(_EdgeThresholdMin, max l * _EdgeThreshold), else mix(c, mean n, clamp(range * _EdgeSharpness, 0, 1) / 2).
Shader "Hidden/ImageEffects/AntialiasLumaPair" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _EdgeThresholdMin ("Minimum", Float) = 0.0625
    _EdgeThreshold ("Threshold", Float) = 0.166
    _EdgeSharpness ("Sharpness", Float) = 8
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-AA-LumaToAlpha.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-AA-LumaToAlpha.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-AA-LumaToAlpha.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-AA-GatedLuma.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-AA-GatedLuma.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-AA-GatedLuma.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-AA-GatedDiagonal.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-AA-GatedDiagonal.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-AA-GatedDiagonal.metal" }
        }
    }
}
Fallback Off
}
