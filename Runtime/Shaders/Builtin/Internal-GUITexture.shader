// Screen-space GUI textures: the texture tinted by the vertex colour, blended
// over the target by its alpha.
Shader "Hidden/Internal-GUITexture" {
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
            SubProgram "gles3 " { "file:Internal-GUITexture.gles3.glsl" }
            SubProgram "gles " { "file:Internal-GUITexture.gles.glsl" }
            SubProgram "metal " { "file:Internal-GUITexture.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Internal-GUITexture.metal" }
        }
    }
}
Fallback Off
}
