// A texture laid over the image. c the image, o = _Overlay((dot(uv, M.xy), dot(uv, M.zw))), M = _UV_Transform, I = _Intensity;
// out.a = c.a. Pass 0 add: c + o I. 1 screen: 1 - (1 - c)(1 - o I). 2 multiply: c o I.
// 3 overlay: mix(c, c < 0.5 ? 2 c o : 1 - 2 (1 - c)(1 - o), I) per channel. 4 alpha blend: mix(c, o, o.a I).
// A missing overlay reads white.
Shader "Hidden/ImageEffects/BlendModesOverlay" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _Overlay ("Overlay", 2D) = "white" {}
    _UV_Transform ("UV transform", Vector) = (1,0,0,1)
    _Intensity ("Intensity", Float) = 1
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Overlay-Add.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Overlay-Add.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Overlay-Add.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Overlay-Screen.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Overlay-Screen.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Overlay-Screen.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Overlay-Multiply.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Overlay-Multiply.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Overlay-Multiply.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Overlay-Overlay.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Overlay-Overlay.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Overlay-Overlay.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Overlay-AlphaBlend.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Overlay-AlphaBlend.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Overlay-AlphaBlend.metal" }
        }
    }
}
Fallback Off
}
