// Colour fringes towards the border, with d = uv - 0.5 and s = d * dot(d, d) * _ChromaticAberration / 8.
// Pass 0: out = t(uv) (the half-size copy before the border blur).
// Pass 1 (lateral): out = (t(uv).r, t(uv - s).g, t(uv - 2s).b, t(uv).a).
// Pass 2 (lateral and axial): pass 1, then blue mixed towards the mean of the two samples _BlurDistance.x and .y
// texels out along d, by clamp(_AxialAberration * 4 dot(d, d) * clamp(luma(far) * _Luminance, 0, 1), 0, 1).
Shader "Hidden/ImageEffects/ChromaticAberration" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _ChromaticAberration ("Lateral", Float) = 0.2
    _AxialAberration ("Axial", Float) = 0.5
    _Luminance ("Luminance", Float) = 4
    _BlurDistance ("Blur distance", Vector) = (-2.5,2.5,0,0)
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Aberration-Copy.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Aberration-Copy.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Aberration-Copy.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Aberration-Simple.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Aberration-Simple.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Aberration-Simple.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Aberration-Advanced.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Aberration-Advanced.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Aberration-Advanced.metal" }
        }
    }
}
Fallback Off
}
