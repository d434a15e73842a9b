// GUI text cut at the GUI's draw clip: the vertex colour times the tint, its alpha
// times the font texture's coverage and the clip texture's (opaque only between
// coordinates 0.0625 and 0.9375, which the device's GUI clip matrix puts on the clip
// rectangle).
Shader "Hidden/Internal-GUITextureClipText" {
Properties {
    _MainTex ("Font Texture", 2D) = "white" {}
    _Color ("Text Color", Color) = (1,1,1,1)
}
SubShader {
    Tags { "RenderType"="Overlay" }
    Pass {
        Lighting Off
        Blend SrcAlpha OneMinusSrcAlpha
        Cull Off
        ZWrite Off
        ZTest Always
        Program "vp" {
            SubProgram "gles3 " { "file:Internal-GUITextureClipText.gles3.glsl" }
            SubProgram "gles " { "file:Internal-GUITextureClipText.gles.glsl" }
            SubProgram "metal " { "file:Internal-GUITextureClipText.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Internal-GUITextureClipText.metal" }
        }
    }
}
Fallback Off
}
