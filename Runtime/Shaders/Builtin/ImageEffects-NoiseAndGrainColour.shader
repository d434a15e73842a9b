// Colour grain and scratches: as NoiseAndGrain with three grain taps (shifted by (0.37, 0), (0, 0.61) and none) for r, g, b.
Shader "Hidden/ImageEffects/NoiseAndGrainColour" {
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
            SubProgram "gles3 " { "file:ImageEffects-Noise-Luma.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Noise-Luma.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Noise-Luma.metal" }
        }
    }
}
Fallback Off
}
