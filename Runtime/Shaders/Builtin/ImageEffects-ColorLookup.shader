// Colours through a look-up volume, s = _Scale ((n - 1) / n) and o = _Offset (1 / 2n) for a side of n.
// Pass 0: out.rgb = _ClutTex3D(clamp(rgb, 0, 1) * s + o).rgb.
// Pass 1 (linear colour space): the same on sqrt(rgb), squared again.
Shader "Hidden/ImageEffects/ColorLookup" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _ClutTex3D ("Volume", 3D) = "" {}
    _Scale ("Scale", Float) = 0.9375
    _Offset ("Offset", Float) = 0.03125
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Lookup-Gamma.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Lookup-Gamma.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Lookup-Gamma.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Lookup-Linear.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Lookup-Linear.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Lookup-Linear.metal" }
        }
    }
}
Fallback Off
}
