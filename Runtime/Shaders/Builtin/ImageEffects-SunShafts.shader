// Light shafts from the sun's screen position P = _SunPosition (xy, its radius in w); s = _ColorBuffer(uv) the shafts, c the image.
// Pass 0 (screen): out.rgb = 1 - (1 - c)(1 - clamp(s _SunColor, 0, 1)). Pass 4 (add): out.rgb = c + s _SunColor. out.a = c.a.
// Pass 1 (radial): step = (P.xy - uv) _BlurRadius4.xy; out = the mean of T(uv + k step), k = 0..5.
// Pass 2 (mask from depth): sky = 1 where the depth is the far plane's, else 0; pass 3 the same from _Skybox with sky 1:
//   out = (m, m, m, 1), m = sum(max(c - _SunThreshold, 0)) clamp(P.w - |P.xy - uv|, 0, 1) sky.
Shader "Hidden/ImageEffects/SunShafts" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _ColorBuffer ("Shafts", 2D) = "black" {}
    _Skybox ("Sky", 2D) = "black" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-SunShafts-Screen.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-SunShafts-Screen.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-SunShafts-Screen.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-SunShafts-Radial.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-SunShafts-Radial.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-SunShafts-Radial.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-SunShafts-DepthMask.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-SunShafts-DepthMask.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-SunShafts-DepthMask.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-SunShafts-SkyMask.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-SunShafts-SkyMask.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-SunShafts-SkyMask.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-SunShafts-Add.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-SunShafts-Add.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-SunShafts-Add.metal" }
        }
    }
}
Fallback Off
}
