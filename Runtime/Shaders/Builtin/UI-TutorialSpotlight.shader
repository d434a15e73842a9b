// The tutorial's dim: the tint over the whole canvas but for a soft-edged hole round
// the pointed target and, in mode 1, a second one round the spotlight. Both centres are
// clip-space points (x, y after the divide); the hole sizes are half-axes in the same
// units (xy the target's, zw the spotlight's), so a hole is round on any screen.
Shader "UI/TutorialSpotlight" {
Properties {
    _MainTex ("Sprite Texture", 2D) = "white" {}
    _Color ("Tint", Color) = (0,0,0,0.7)
    _TargetPos ("Target Position", Vector) = (0,0,0,0)
    _SpotlightPos ("Spotlight Position", Vector) = (0,0,0,0)
    _SpotlightMode ("Spotlight Mode", Float) = 0
    _HoleSize ("Hole Half-Axes", Vector) = (0.1,0.1,0.1,0.1)
    _HoleSoftness ("Hole Edge", Float) = 0.15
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
            SubProgram "gles3 " { "file:UI-TutorialSpotlight.gles3.glsl" }
            SubProgram "gles " { "file:UI-TutorialSpotlight.gles.glsl" }
            SubProgram "metal " { "file:UI-TutorialSpotlight.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:UI-TutorialSpotlight.metal" }
        }
    }
}
}
