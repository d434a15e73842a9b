// The canvas's default: vertex colour times the sampled texture (plus white for
// alpha-only textures, so font coverage becomes alpha), cut to the clip
// rectangle when the draw call asks, blended over what is there.
Shader "UI/Default" {
Properties {
    _MainTex ("Sprite Texture", 2D) = "white" {}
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
            SubProgram "gles3 " { "file:UI-Default.gles3.glsl" }
            SubProgram "gles " { "file:UI-Default.gles.glsl" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
        }
    }
}
}
