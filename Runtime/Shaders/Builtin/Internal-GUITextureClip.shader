// GUI textures cut at the GUI's draw clip: the texture tinted by the vertex colour,
// its alpha times the clip texture's (opaque only between coordinates 0.0625 and
// 0.9375, which the device's GUI clip matrix puts on the clip rectangle).
Shader "Hidden/Internal-GUITextureClip" {
Properties {
    _MainTex ("Texture", any) = "" {}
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
            SubProgram "gles3 " { "file:Internal-GUITextureClip.gles3.glsl" }
            SubProgram "gles " { "file:Internal-GUITextureClip.gles.glsl" }
            SubProgram "metal " { "file:Internal-GUITextureClip.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Internal-GUITextureClip.metal" }
        }
    }
}
Fallback Off
}
