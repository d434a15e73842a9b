// Edges drawn black over the image, faded towards _BgColor by _BgFade: out.rgb = mix(c, bg, fade) * (1 - e), out.a = c.a.
// The taps lie at uv +- t (1, 1) and uv +- t (1, -1), t = _SampleDistance texels; S = _Sensitivity; e from the two differences' sum:
// Pass 0: normals (rg of _CameraDepthNormalsTexture) n, depth (ba) z: e = step(0.1, n S.y) or step(0.09, z S.x).
// Pass 1: e = clamp((n S.y + z S.x)^_Exponent, 0, 1). Pass 2: linear depth g = sum |dl| S.x, e = step(_Threshold, g).
// Pass 3: e = clamp(g^_Exponent, 0, 1). Pass 4: luminance (0.299, 0.587, 0.114) g = sum |dl|, e = step(_Threshold, g).
Shader "Hidden/ImageEffects/EdgeDetect" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _BgColor ("Background", Color) = (1,1,1,1)
    _BgFade ("Fade", Float) = 0
    _SampleDistance ("Distance", Float) = 1
    _Exponent ("Exponent", Float) = 1
    _Threshold ("Threshold", Float) = 0.2
    _Sensitivity ("Sensitivity", Vector) = (1,1,1,1)
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Edge-DepthNormals.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Edge-DepthNormals.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Edge-DepthNormals.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Edge-DepthNormalsSoft.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Edge-DepthNormalsSoft.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Edge-DepthNormalsSoft.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Edge-Depth.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Edge-Depth.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Edge-Depth.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Edge-DepthSoft.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Edge-DepthSoft.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Edge-DepthSoft.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Edge-Colour.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Edge-Colour.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Edge-Colour.metal" }
        }
    }
}
Fallback Off
}
