// A cheap glow: a bright pass at reduced size, a few blurs, added back. t = 1 / the source's size in texels, p = _Parameter, T(x) the bilinear source at x; the alpha follows the same sums.
// Pass 0: out.rgb = T(uv).rgb + _Bloom(uv).rgb * p.w; out.a = T(uv).a.
// Pass 1: out = max(0.25 (T(uv + t(-1,-1)) + T(uv + t(1,-1)) + T(uv + t(-1,1)) + T(uv + t(1,1))) - p.z, 0).
// Pass 2 (vertical), o = (0, p.x t.y): out = sum over k = -3..3 of C(6, k + 3) T(uv + k o) / 64 (1 6 15 20 15 6 1).
// Pass 3 (horizontal): pass 2 with o = (p.x t.x, 0).
// Passes 4 and 5: the vertical and horizontal five-tap means, sum over k = -2..2 of T(uv + k o) / 5.
Shader "Hidden/ImageEffects/FastBloom" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _Bloom ("Bloom", 2D) = "black" {}
    _Parameter ("Parameter", Vector) = (1,0,0.25,0.75)
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-FastBloom-Composite.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-FastBloom-Composite.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-FastBloom-Composite.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Down4.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Down4.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Down4.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Gauss7V.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Gauss7V.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Gauss7V.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Gauss7H.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Gauss7H.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Gauss7H.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Box5V.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Box5V.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Box5V.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Box5H.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Box5H.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Box5H.metal" }
        }
    }
}
Fallback Off
}
