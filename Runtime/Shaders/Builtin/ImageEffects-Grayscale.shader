// Grey by luminance, optionally through a ramp. Pass 0:
//   l = dot(rgb, (0.299, 0.587, 0.114))
//   out.rgb = _UseRamp == 0 ? (l, l, l) : _RampTex(clamp(l + _RampOffset, 0, 1), 0.5).rgb; out.a = in.a
Shader "Hidden/ImageEffects/Grayscale" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _RampTex ("Ramp", 2D) = "grey" {}
    _RampOffset ("Ramp offset", Float) = 0
    _UseRamp ("Use the ramp", Float) = 0
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Grayscale.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Grayscale.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Grayscale.metal" }
        }
    }
}
Fallback Off
}
