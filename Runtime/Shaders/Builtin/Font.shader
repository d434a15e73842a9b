// Text drawn with a font texture: the texture holds glyph coverage in alpha
// only, so the colour comes from the vertices and the tint and the texture
// gives only the alpha.
Shader "GUI/Text Shader" {
Properties {
    _MainTex ("Font Texture", 2D) = "white" {}
    _Color ("Text Color", Color) = (1,1,1,1)
}
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" "PreviewType"="Plane" }
    Pass {
        Cull Off
        Lighting Off
        ZWrite Off
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles3 " { "file:Font.gles3.glsl" }
            SubProgram "gles " { "file:Font.gles.glsl" }
            SubProgram "metal " { "file:Font.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Font.metal" }
        }
    }
}
}
