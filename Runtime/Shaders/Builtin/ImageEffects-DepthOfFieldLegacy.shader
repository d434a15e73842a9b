// The older depth of field. z = 1 / (_ZBufferParams.x depth + _ZBufferParams.y); C = _CurveParams = (near slope, far slope, sharp half-range,
// focal distance); far amount b = clamp((z - C.w - C.z) C.y, 0, 1), near amount n = clamp((C.w - z - C.z) C.x, 0, 1). T = _MainTex, c = T(uv).
// Pass 3: alpha <- b. 5: (c.rgb, n). 6: the mean of T(uv + (+-1/4, +-1/4) _InvRenderTargetSize.xy). 7, 9, 10: c; 8: c added (One One).
// Pass 0: rgb = mix(c, _TapLowBackground, c.a). 4: rgb = mix(c, F, clamp(F.a _ForegroundBlurExtrude, 0, 1)), F = _TapLowForeground.
// Pass 2 (far areas): mix(c, (0.2, 0.4, 1), c.a / 2); 1 (near areas): mix(c, (1, 0.4, 0.2), F.a / 2).
// Pass 11: c where luma(c) - the mean luma of its four neighbours one texel out > _Threshhold.x and luma(c) > _Threshhold.y, else 0;
//   luma = (0.22, 0.707, 0.071). Passes keep c.a unless they say otherwise.
Shader "Hidden/ImageEffects/DepthOfFieldLegacy" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _TapLowBackground ("Low background", 2D) = "black" {}
    _TapLowForeground ("Low foreground", 2D) = "black" {}
    _TapMedium ("Medium", 2D) = "black" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DofLegacy-Background.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-Background.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-Background.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DofLegacy-ShowNear.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-ShowNear.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-ShowNear.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DofLegacy-ShowFar.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-ShowFar.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-ShowFar.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        ColorMask A
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DofLegacy-FarAmount.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-FarAmount.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-FarAmount.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DofLegacy-Foreground.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-Foreground.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-Foreground.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DofLegacy-NearAmount.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-NearAmount.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-NearAmount.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DofLegacy-Shrink.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-Shrink.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-Shrink.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DofLegacy-Copy.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-Copy.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-Copy.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Blend One One
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DofLegacy-Copy.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-Copy.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-Copy.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DofLegacy-Copy.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-Copy.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-Copy.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DofLegacy-Copy.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-Copy.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-Copy.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DofLegacy-SpriteCandidates.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-SpriteCandidates.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-SpriteCandidates.metal" }
        }
    }
}
Fallback Off
}
