// Filmic grain laid over the image by a grid of cells, each showing one noise texel picked at random (the quads' first
// coordinates; their positions are the image's). c the image, l = dot(c, (0.22, 0.707, 0.071)), m = _MidGrey, a = _NoiseAmount:
// w = mix(a.y, a.x, l / m.x) below m.x, else mix(a.x, a.z, (l - m.x) m.y); n_i = _NoiseTex(uv * _NoiseTilingPerChannel_i / 64)_i - 0.5;
// g = n * _IntensityVec.rgb * w (a grey noise texture gives grey grain).
// Pass 0: out.rgb = c + g. Pass 2: out = (g + 0.5, 1), the grain alone at a reduced size. Pass 1: out.rgb = c + _NoiseTex(uv) - 0.5.
Shader "Hidden/ImageEffects/FilmicGrain" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _NoiseTex ("Noise", 2D) = "grey" {}
    _NoiseTilingPerChannel ("Tiling", Vector) = (64,64,64,0)
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Grain-Over.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Grain-Over.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Grain-Over.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Grain-Composite.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Grain-Composite.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Grain-Composite.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Grain-Soft.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Grain-Soft.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Grain-Soft.metal" }
        }
    }
}
Fallback Off
}
