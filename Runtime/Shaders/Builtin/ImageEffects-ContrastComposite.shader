// Local contrast against a blurred copy. Pass 0, d = T(uv).rgb - _BlurTex(uv).rgb, T the source:
//   out.rgb = T(uv).rgb + d * _Intensity where dot(|d|, (0.22, 0.707, 0.071)) >= _Threshold, else T(uv).rgb; out.a = T(uv).a.
Shader "Hidden/ImageEffects/ContrastComposite" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _BlurTex ("Blurred", 2D) = "grey" {}
    _Intensity ("Intensity", Float) = 0.5
    _Threshold ("Threshold", Float) = 0
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Contrast-Unsharp.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Contrast-Unsharp.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Contrast-Unsharp.metal" }
        }
    }
}
Fallback Off
}
