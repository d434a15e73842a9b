// A lens blur outside a sharp band (even passes) or circle (odd passes). T the bilinear source, s its size in texels:
// a = |2 uv.y - 1| (band) or |((2 uv.x - 1) s.x / s.y, 2 uv.y - 1)| (circle); w = clamp(a^2 _BlurArea, 0, 1);
// out.rgb = (T(uv) + sum over i < n of T(uv + w _BlurSize (cos, sin)(2 pi i / n) / s)) / (n + 1), out.a = w;
// n = 4 in passes 0 and 1, 8 in 2 and 3, 12 in 4 and 5.
// Pass 6 (composite), B = _Blurred(uv): out.rgb = mix(T(uv).rgb, B.rgb, B.a), out.a = T(uv).a.
Shader "Hidden/ImageEffects/TiltShift" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _Blurred ("Blurred", 2D) = "black" {}
    _BlurSize ("Blur size", Float) = 5
    _BlurArea ("Blur area", Float) = 1
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-TiltShift-Band4.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-TiltShift-Band4.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-TiltShift-Band4.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-TiltShift-Circle4.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-TiltShift-Circle4.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-TiltShift-Circle4.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-TiltShift-Band8.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-TiltShift-Band8.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-TiltShift-Band8.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-TiltShift-Circle8.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-TiltShift-Circle8.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-TiltShift-Circle8.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-TiltShift-Band12.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-TiltShift-Band12.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-TiltShift-Band12.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-TiltShift-Circle12.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-TiltShift-Circle12.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-TiltShift-Circle12.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-TiltShift-Composite.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-TiltShift-Composite.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-TiltShift-Composite.metal" }
        }
    }
}
Fallback Off
}
