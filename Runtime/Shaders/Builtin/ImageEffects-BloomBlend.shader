// The bloom's composites and resampling. T(x) the bilinear source at x, t its texel, E(x) the _ColorBuffer texture at x; colours are rgba unless said.
// Pass 0 (screen): b = T(uv).rgb * _Intensity, out.rgb = 1 - (1 - E(uv).rgb)(1 - b), out.a = E(uv).a.
// Pass 1 (add): out.rgb = E(uv).rgb + T(uv).rgb * _Intensity, out.a = E(uv).a.
// Passes 2 and 6: out = 0.25 (T(uv + t(-1,-1)) + T(uv + t(1,-1)) + T(uv + t(-1,1)) + T(uv + t(1,1))).
// Pass 3 (mask): out = T(uv) E(uv). Pass 7 (mask in place): out = E(uv), multiplied into the target.
// Pass 9: out = T(uv) * _Intensity, added to the target. Pass 10: out = T(uv), the target keeps the larger.
// Passes 4, 5 and 8 copy.
Shader "Hidden/ImageEffects/BloomBlend" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _ColorBuffer ("Colour", 2D) = "black" {}
    _Intensity ("Intensity", Float) = 0.5
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Bloom-Screen.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Bloom-Screen.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Bloom-Screen.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Bloom-Add.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Bloom-Add.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Bloom-Add.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Mean4.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Mean4.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Mean4.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Bloom-Mask.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Bloom-Mask.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Bloom-Mask.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-PassCopy.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-PassCopy.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-PassCopy.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-PassCopy.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-PassCopy.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-PassCopy.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Mean4.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Mean4.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Mean4.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Blend DstColor Zero
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Bloom-MaskInPlace.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Bloom-MaskInPlace.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Bloom-MaskInPlace.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-PassCopy.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-PassCopy.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-PassCopy.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Blend One One
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Bloom-Scaled.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Bloom-Scaled.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Bloom-Scaled.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Blend One One
        BlendOp Max
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-PassCopy.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-PassCopy.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-PassCopy.metal" }
        }
    }
}
Fallback Off
}
