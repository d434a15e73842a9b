// Each channel through its row of the 256 x 4 table (rows 0, 1, 2: red, green, blue), then saturation.
// Pass 0: x = clamp(rgb, 0, 1) * 255 / 256 + 0.5 / 256; o = (_RgbTex(x.r, 0.125).r, _RgbTex(x.g, 0.375).r, _RgbTex(x.b, 0.625).r);
//   l = dot(o, (0.22, 0.707, 0.071)); out.rgb = mix((l, l, l), o, _Saturation); out.a = in.a
Shader "Hidden/ImageEffects/ColorCorrectionCurvesSimple" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _RgbTex ("Channels", 2D) = "" {}
    _Saturation ("Saturation", Float) = 1
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Curves-Simple.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Curves-Simple.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Curves-Simple.metal" }
        }
    }
}
Fallback Off
}
