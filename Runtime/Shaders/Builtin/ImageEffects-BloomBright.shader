// The bloom's bright pass. Passes 0 and 1: out = max(T(uv) - _Threshold, 0), T the bilinear source.
Shader "Hidden/ImageEffects/BloomBright" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _Threshold ("Threshold", Vector) = (0.5,0.5,0.5,0.5)
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Bloom-Bright.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Bloom-Bright.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Bloom-Bright.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Bloom-Bright.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Bloom-Bright.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Bloom-Bright.metal" }
        }
    }
}
Fallback Off
}
