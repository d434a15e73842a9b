// Grain and scratches. G = _GrainOffsetScale, S = _ScratchOffsetScale, I = _Intensity: g = _GrainTex(uv G.zw + G.xy).r - 0.5,
// s = _ScratchTex(uv S.zw + S.xy).r - 0.5. Pass 0: out.rgb = c + g I.x + s I.y (grey grain); out.a = c.a.
Shader "Hidden/ImageEffects/NoiseAndGrain" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _GrainTex ("Grain", 2D) = "grey" {}
    _ScratchTex ("Scratches", 2D) = "grey" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Noise-Colour.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Noise-Colour.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Noise-Colour.metal" }
        }
    }
}
Fallback Off
}
