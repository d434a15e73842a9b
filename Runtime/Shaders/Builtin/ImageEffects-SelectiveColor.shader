// One colour replaced by another, softly. Pass 0: out.rgb = mix(_TargetColor.rgb, rgb, clamp(2 |rgb - _SelColor.rgb|, 0, 1)).
Shader "Hidden/ImageEffects/ColorCorrectionSelective" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _SelColor ("From", Color) = (1,1,1,1)
    _TargetColor ("To", Color) = (1,1,1,1)
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-SelectiveColor.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-SelectiveColor.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-SelectiveColor.metal" }
        }
    }
}
Fallback Off
}
