// Creases darkened where the full-size depth lies behind its blurred half-size copy. Pass 0:
//   out.rgb = rgb * (1 - clamp(8 _Intensity max(_HrDepthTex(uv).r - _LrDepthTex(uv).r, 0), 0, 1)); out.a = in.a.
Shader "Hidden/ImageEffects/CreaseApply" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _HrDepthTex ("Depth", 2D) = "white" {}
    _LrDepthTex ("Blurred depth", 2D) = "white" {}
    _Intensity ("Intensity", Float) = 0.5
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Crease-Apply.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Crease-Apply.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Crease-Apply.metal" }
        }
    }
}
Fallback Off
}
