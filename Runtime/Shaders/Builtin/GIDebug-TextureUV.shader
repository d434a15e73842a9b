// A GI debug texture over a quad: RGBM decoded when _Decode_HDR.x is positive.
Shader "Hidden/GIDebug/TextureUV" {
Properties {
    _MainTex ("Texture", 2D) = "white" {}
    _StaticUV1 ("Static UV set", Float) = 0
    _Decode_HDR ("RGBM range", Vector) = (-1,1,0,0)
    _ConvertToLinearSpace ("To linear", Float) = 0
}
SubShader {
    Pass {
        ZTest Always ZWrite Off Cull Off
        Program "vp" {
            SubProgram "gles3 " { "file:GIDebug-TextureUV.gles3.glsl" }
            SubProgram "metal " { "file:GIDebug-TextureUV.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:GIDebug-TextureUV.metal" }
        }
    }
}
}
