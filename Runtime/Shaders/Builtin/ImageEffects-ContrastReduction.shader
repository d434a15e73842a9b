// Pass 0: out = T(uv), one bilinear tap at the target texel's centre (the mean of the 2 x 2 beneath when the size halves).
Shader "Hidden/ImageEffects/ContrastStretchReduction" {
Properties {
    _MainTex ("Texture", any) = "" {}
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
}
Fallback Off
}
