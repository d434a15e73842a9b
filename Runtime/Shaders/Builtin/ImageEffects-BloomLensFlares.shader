// Four ghost images of the bright parts mirrored through the centre, added to the target. d = uv - 0.5:
//   out = T(0.5 - 0.85 d) A + T(0.5 - 1.45 d) B + T(0.5 - 2.55 d) C + T(0.5 - 4.15 d) D, A..D the _FlareColor vectors.
Shader "Hidden/ImageEffects/BloomLensFlares" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _FlareColorA ("A", Color) = (0.4,0.4,0.8,0.75)
    _FlareColorB ("B", Color) = (0.4,0.8,0.8,0.75)
    _FlareColorC ("C", Color) = (0.8,0.4,0.8,0.75)
    _FlareColorD ("D", Color) = (0.8,0.4,0,0.75)
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Blend One One
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Bloom-Flares.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Bloom-Flares.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Bloom-Flares.metal" }
        }
    }
}
Fallback Off
}
