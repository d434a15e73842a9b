// A motion blur that keeps a share of the frames before: the new frame blended over the accumulated image.
// p = _AccumOrig (1 - persistence). Pass 0, blended over the history (colour only, its alpha kept):
//   history.rgb = c.rgb * p + history.rgb * (1 - p)
Shader "Hidden/ImageEffects/AccumulationMotionBlur" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _AccumOrig ("Accumulation origin", Float) = 0.65
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Blend SrcAlpha OneMinusSrcAlpha
        ColorMask RGB
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Accumulation.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Accumulation.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Accumulation.metal" }
        }
    }
}
Fallback Off
}
