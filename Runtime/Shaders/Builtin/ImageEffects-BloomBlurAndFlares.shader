// The bloom's blurs and light streaks. T(x) the bilinear source at x, t its texel, E(x) the _ColorBuffer texture at x; colours are rgba unless said. o = _Offsets.xy (texture coordinates).
// Pass 0 copies. Pass 1 (stretch): out = the largest T(uv + j o _StretchWidth / 3), j = -3..3.
// Pass 2 (streak bright): c = max(T(uv) - _Threshold.x, 0) _Threshold.y, l = dot(c.rgb, (0.2126, 0.7152, 0.0722)),
//   out = (mix(l, c.rgb, _Saturation), c.a) * _TintColor.
// Pass 3: the four-tap mean of passes 2 and 6 of the blend shader.
// Pass 4: out = (T(uv - 2o) + 4 T(uv - o) + 6 T(uv) + 4 T(uv + o) + T(uv + 2o)) / 16.
Shader "Hidden/ImageEffects/BloomBlurAndFlares" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _Offsets ("Offsets", Vector) = (0,0,0,0)
    _Threshold ("Threshold", Vector) = (0.3,1,0,0)
    _TintColor ("Tint", Color) = (1,1,1,1)
    _Saturation ("Saturation", Float) = 0.75
    _StretchWidth ("Stretch", Float) = 2.5
}
SubShader {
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
            SubProgram "gles3 " { "file:ImageEffects-Bloom-Stretch.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Bloom-Stretch.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Bloom-Stretch.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Bloom-StreakBright.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Bloom-StreakBright.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Bloom-StreakBright.metal" }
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
            SubProgram "gles3 " { "file:ImageEffects-SeparableBlur.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-SeparableBlur.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-SeparableBlur.metal" }
        }
    }
}
Fallback Off
}
