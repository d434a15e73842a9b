// The canvas default for ETC1 textures: as "UI/Default", with the alpha taken
// from the red channel of "_AlphaTex", since ETC1 carries no alpha; cut to the clip
// rectangle when the draw call asks, blended over what is there.
Shader "UI/DefaultETC1" {
Properties {
    _MainTex ("Sprite Texture", 2D) = "white" {}
    _AlphaTex ("Alpha (A)", 2D) = "white" {}
    _Color ("Tint", Color) = (1,1,1,1)
}
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" "PreviewType"="Plane" "CanUseSpriteAtlas"="True" }
    Pass {
        Cull Off
        Lighting Off
        ZWrite Off
        ZTest [orvan_GUIZTestMode]
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles3 " { "file:UI-DefaultETC1.gles3.glsl" }
            SubProgram "gles " { "file:UI-DefaultETC1.gles.glsl" }
            SubProgram "metal " { "file:UI-DefaultETC1.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:UI-DefaultETC1.metal" }
        }
    }
}
}
