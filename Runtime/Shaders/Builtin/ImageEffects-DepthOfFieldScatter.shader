// Depth of field. z = 1 / (_ZBufferParams.x depth + _ZBufferParams.y); the blur amount a(z) = clamp(C.z |z - C.w| / z - C.y, 0, C.x),
// C = _CurveParams = (1, sharp range, aperture / 10, focal distance); the near amount is a(z) where z < C.w, else 0. O = _Offsets, T = _MainTex.
// Pass 0: alpha <- a (colour kept). 4: (0, 0, 0, near amount). 13: alpha <- max(a, _FgOverlap.a). 3: alpha <- T.a. 16: (a, a, a, 1).
// Pass 2: seven taps T(uv + (i - 3) O.xy texels), weights 1 6 15 20 15 6 1 / 64. 19: the mean of five taps (i = -2..2). 5 and 21: the centre
//   and four taps at i = +-1, +-2, each weighted by its alpha, the centre by 1; alpha kept. 6, 1, 7, 8, 10, 14, 20: T(uv).
// Pass 11: the centre and 6 taps on a ring of radius O.w T.a texels; 17: 12 taps on that ring and 6 on the ring of half the radius; each tap
//   weighted by its alpha, the centre by 1: rgb = (c + sum a_i s_i) / (1 + sum a_i), alpha kept.
// Pass 12: rgb = mix(c, _LowRez(uv), c.a); 18: the same with the mean of _LowRez at uv and the four points (+-1/2, +-1/2) of its texels;
//   9: mix(c, _LowRez(uv), max(c.a, _FgOverlap.a)). 15: (max(c - 1, 0) c.a, c.a). Every pass keeps c.a unless it says otherwise.
Shader "Hidden/ImageEffects/DepthOfFieldScatter" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _FgOverlap ("Near overlap", 2D) = "black" {}
    _LowRez ("Low resolution", 2D) = "black" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        ColorMask A
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-Amount.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Amount.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Amount.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-Copy.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Copy.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Copy.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-Spread.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Spread.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Spread.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        ColorMask A
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-MergeAmount.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-MergeAmount.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-MergeAmount.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-NearMask.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-NearMask.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-NearMask.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-WeightedLine.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-WeightedLine.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-WeightedLine.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-Shrink.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Shrink.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Shrink.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-Copy.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Copy.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Copy.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-Copy.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Copy.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Copy.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-CompositeNear.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-CompositeNear.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-CompositeNear.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-Copy.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Copy.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Copy.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-DiscLow.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-DiscLow.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-DiscLow.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-Composite.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Composite.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Composite.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        ColorMask A
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-AmountWithNear.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-AmountWithNear.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-AmountWithNear.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-Copy.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Copy.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Copy.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-Bright.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Bright.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Bright.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-ShowFocus.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-ShowFocus.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-ShowFocus.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-DiscHigh.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-DiscHigh.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-DiscHigh.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-CompositeHigh.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-CompositeHigh.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-CompositeHigh.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-Line.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Line.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Line.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-Copy.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Copy.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-Copy.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DepthOfField-WeightedLine.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-WeightedLine.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DepthOfField-WeightedLine.metal" }
        }
    }
}
Fallback Off
}
