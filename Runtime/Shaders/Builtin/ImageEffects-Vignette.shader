// A darkened and softened border. Pass 0, with d = (uv - 0.5) * 2 and r2 = dot(d, d):
//   c = mix(_MainTex(uv), _VignetteTex(uv), clamp(_Blur * r2, 0, 1))
//   out.rgb = c.rgb * clamp(1 - _Intensity * 0.5 * r2, 0, 1); out.a = c.a
Shader "Hidden/ImageEffects/Vignette" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _VignetteTex ("Blurred", 2D) = "black" {}
    _Intensity ("Intensity", Float) = 0.375
    _Blur ("Blur", Float) = 0
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Vignette.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Vignette.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Vignette.metal" }
        }
    }
}
Fallback Off
}
