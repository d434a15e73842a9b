// High range to display range; l = dot(rgb, (0.2125, 0.7154, 0.0721)), e = _ExposureAdjustment.
// Pass 0 (adaptive): a = exp(_SmallTex(0.5).r), s = l * _HdrParams.x / (0.001 + a),
//   out.rgb = rgb * (s * (1 + s / _HdrParams.w) / (1 + s)) / max(l, 1e-5).
// Pass 1 (luminance): out = (log(0.0001 + l), l, 0, 1).
// Pass 2 (adapt, blended over the history): out = (in.rg, 0, clamp(0.0125 * _AdaptionSpeed, 0.03, 1)).
// Pass 3 (first adaptation): out = (in.rg, 0, 1).
// Pass 4 (user curve): out.c = _Curve(clamp(c * _RangeScale, 0, 1)).r for each channel c.
// Pass 5: out.rgb = 1 - exp2(-e * rgb).
// Pass 6: x = e * rgb, out.rgb = x / (1 + x).
// Pass 7: x = max(0, e * rgb - 0.004), out.rgb = x (6.2 x + 0.5) / (x (6.2 x + 1.7) + 0.06).
// Pass 8: x = e * rgb, out.rgb = clamp(x (2.51 x + 0.03) / (x (2.43 x + 0.59) + 0.14), 0, 1).
// Pass 9 (reduction): the mean of r and the largest g of the four source texels round the target texel.
// Pass 10 (adaptive, white from the brightest): pass 0 with _HdrParams.w = w * w,
//   w = max(_SmallTex(0.5).g * _HdrParams.x / (0.001 + a), 0.001).
// The alpha of passes 0 and 4 to 8 is the source's.
Shader "Hidden/ImageEffects/Tonemapping" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _SmallTex ("Adapted luminance", 2D) = "grey" {}
    _Curve ("Curve", 2D) = "white" {}
    _ExposureAdjustment ("Exposure", Float) = 1.5
    _RangeScale ("Range scale", Float) = 1
    _AdaptionSpeed ("Adaption speed", Float) = 1.5
    _HdrParams ("Parameters", Vector) = (0.4,0.4,0.4,4)
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Tonemap-Adaptive.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Adaptive.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Adaptive.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Tonemap-Luminance.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Luminance.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Luminance.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Tonemap-Blend.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Blend.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Blend.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Tonemap-Init.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Init.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Init.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Tonemap-Curve.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Curve.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Curve.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Tonemap-Photographic.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Photographic.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Photographic.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Tonemap-Reinhard.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Reinhard.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Reinhard.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Tonemap-Filmic.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Filmic.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Filmic.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Tonemap-Fitted.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Fitted.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Fitted.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Tonemap-Reduce.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Reduce.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Tonemap-Reduce.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Tonemap-AdaptiveWhite.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Tonemap-AdaptiveWhite.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Tonemap-AdaptiveWhite.metal" }
        }
    }
}
Fallback Off
}
