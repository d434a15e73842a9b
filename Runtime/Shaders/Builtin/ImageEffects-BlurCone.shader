// A cone blur of four taps. Pass 0: out = (T(uv0) + T(uv1) + T(uv2) + T(uv3)) / 4, the four texture
// coordinate sets the multi-tap blit shifts by its four offsets.
Shader "Hidden/ImageEffects/BlurCone" {
Properties {
    _MainTex ("Texture", any) = "" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-ConeTaps.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-ConeTaps.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-ConeTaps.metal" }
        }
    }
}
Fallback Off
}
