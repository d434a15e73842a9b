// The older depth of field's blurs: seven taps s_i = T(uv + (i - 3) _Offsets.xy), i = 0..6, weights w = 1 6 15 20 15 6 1.
// Passes 0 and 4 (behind the focus): rgb = sum w_i a_i s_i / sum w_i a_i with the centre's a taken as 1, alpha kept.
// Passes 1 and 2 (before it): rgb = sum w_i s_i / 64, alpha = the largest tap alpha. Pass 3: M = _TapMedium, rgb = mix(M, _TapLow, M.a), alpha M.a.
Shader "Hidden/ImageEffects/DepthOfFieldLegacyBlur" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _TapLow ("Low", 2D) = "black" {}
    _TapMedium ("Medium", 2D) = "black" {}
    _TapHigh ("High", 2D) = "black" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DofLegacyBlur-Background.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DofLegacyBlur-Background.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DofLegacyBlur-Background.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DofLegacyBlur-Foreground.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DofLegacyBlur-Foreground.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DofLegacyBlur-Foreground.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DofLegacyBlur-Foreground.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DofLegacyBlur-Foreground.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DofLegacyBlur-Foreground.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DofLegacyBlur-Defocus.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DofLegacyBlur-Defocus.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DofLegacyBlur-Defocus.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DofLegacyBlur-Background.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DofLegacyBlur-Background.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DofLegacyBlur-Background.metal" }
        }
    }
}
Fallback Off
}
