// Each screen triangle (its three corners at its cell, first coordinates (0, 0), (1, 0), (0, 1)) grown into a sprite:
// corner = position.xy + uv × _SpriteSize.xy in clip space. Pass 0: out = _Color.
Shader "Hidden/ImageEffects/ScreenTriangleSprites" {
Properties {
    _Color ("Colour", Color) = (1,1,1,1)
    _SpriteSize ("Sprite size", Vector) = (0.01,0.01,0,0)
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-ScreenTriangle-Sprite.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-ScreenTriangle-Sprite.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-ScreenTriangle-Sprite.metal" }
        }
    }
}
Fallback Off
}
