// The older bloom's bright pass. Pass 0, t = _Threshold, c the source:
//   out = (max(c.rgb - t.x, 0) t.y, 1) * mix(1, c.a, _MaskAmount) (t.y scales what passes to the full range).
Shader "Hidden/ImageEffects/LegacyBloomBright" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _Threshold ("Threshold", Vector) = (0.5,2,0,0)
    _MaskAmount ("Mask", Float) = 0.5
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Legacy-Bright.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Legacy-Bright.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Legacy-Bright.metal" }
        }
    }
}
Fallback Off
}
