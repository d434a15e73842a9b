// The screen's curtain for scene changes: one colour over the whole canvas whose
// coverage is the cover amount (0 clear, 1 fully covered), so a fade needs no
// texture and a copy of the material per curtain.
Shader "UI/Curtain" {
Properties {
    _MainTex ("Sprite Texture", 2D) = "white" {}
    _Color ("Curtain Colour", Color) = (0,0,0,1)
    _Cover ("Cover Amount", Float) = 1
    _StencilComp ("Stencil Comparison", Float) = 8
    _Stencil ("Stencil ID", Float) = 0
    _StencilOp ("Stencil Operation", Float) = 0
    _StencilWriteMask ("Stencil Write Mask", Float) = 255
    _StencilReadMask ("Stencil Read Mask", Float) = 255
    _ColorMask ("Color Mask", Float) = 15
}
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" "PreviewType"="Plane" }
    Pass {
        Stencil {
            Ref [_Stencil]
            Comp [_StencilComp]
            Pass [_StencilOp]
            ReadMask [_StencilReadMask]
            WriteMask [_StencilWriteMask]
        }
        Cull Off
        Lighting Off
        ZWrite Off
        ZTest [orvan_GUIZTestMode]
        Blend SrcAlpha OneMinusSrcAlpha
        ColorMask [_ColorMask]
        Program "vp" {
            SubProgram "gles3 " { "file:UI-Curtain.gles3.glsl" }
            SubProgram "gles " { "file:UI-Curtain.gles.glsl" }
            SubProgram "metal " { "file:UI-Curtain.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:UI-Curtain.metal" }
        }
    }
}
}
