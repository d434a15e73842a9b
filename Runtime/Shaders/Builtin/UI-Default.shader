// The canvas's default: vertex colour times the sampled texture (plus white for
// alpha-only textures, so font coverage becomes alpha), cut to the clip
// rectangle when the draw call asks, blended over what is there. The stencil and
// colour-mask properties are what masks set on their copies of this material; the
// defaults test nothing and write every channel. Alpha clip drops transparent
// fragments so a mask's stencil follows its sprite's shape.
Shader "UI/Default" {
Properties {
    _MainTex ("Sprite Texture", 2D) = "white" {}
    _Color ("Tint", Color) = (1,1,1,1)
    _StencilComp ("Stencil Comparison", Float) = 8
    _Stencil ("Stencil ID", Float) = 0
    _StencilOp ("Stencil Operation", Float) = 0
    _StencilWriteMask ("Stencil Write Mask", Float) = 255
    _StencilReadMask ("Stencil Read Mask", Float) = 255
    _ColorMask ("Color Mask", Float) = 15
    _UseUIAlphaClip ("Use Alpha Clip", Float) = 0
}
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" "PreviewType"="Plane" "CanUseSpriteAtlas"="True" }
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
            SubProgram "gles3 " { "file:UI-Default.gles3.glsl" }
            SubProgram "gles " { "file:UI-Default.gles.glsl" }
            SubProgram "metal " { "file:UI-Default.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:UI-Default.metal" }
        }
    }
}
}
