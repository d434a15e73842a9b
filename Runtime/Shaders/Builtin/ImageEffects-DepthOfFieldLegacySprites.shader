// The older depth of field's sprites: each cache quad sits at its pixel p (second coordinates) of _Source, I = _Source(p); its corners move
// out by (uv - 1/2) 2 _ArScale.xy I.a (none where I is black); out = (_MainTex(uv).rgb I.rgb _Intensity, 1), added to the target.
Shader "Hidden/ImageEffects/DepthOfFieldLegacySprites" {
Properties {
    _MainTex ("Sprite", 2D) = "white" {}
    _Source ("Sprite sources", 2D) = "black" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Blend One One
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-DofLegacy-Sprite.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-Sprite.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-DofLegacy-Sprite.metal" }
        }
    }
}
Fallback Off
}
