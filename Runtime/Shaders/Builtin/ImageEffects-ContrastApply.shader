// Pass 0, a = _AdaptTex(0.5): out.rgb = clamp((rgb - a.g) / max(a.b - a.g, 1/255), 0, 1); out.a = in.a.
Shader "Hidden/ImageEffects/ContrastStretchApply" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _AdaptTex ("Adapted", 2D) = "black" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Contrast-Apply.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Contrast-Apply.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Contrast-Apply.metal" }
        }
    }
}
Fallback Off
}
