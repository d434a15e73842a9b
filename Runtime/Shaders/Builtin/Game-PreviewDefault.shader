// Characters shown in menus: lit by the menu's own light, not the scene's, so a preview
// looks the same over any floor. albedo × (shadow colour + N·L × light colour), with L the
// light direction (towards the light, any length; none: the shadow colour alone). No fog.
// Without a template's values it draws the albedo as it is.
Shader "Game/Preview Default" {
Properties {
    _Color ("Color", Color) = (1,1,1,1)
    _MainTex ("Albedo (RGB)", 2D) = "white" {}
    _PreviewShadow ("Shadow Color", Color) = (1,1,1,1)
    _PreviewLight ("Light Color", Color) = (0,0,0,0)
    _PreviewLightDirection ("Light Direction", Vector) = (0,1,0,0)
}
SubShader {
    Tags { "Queue"="Geometry" "RenderType"="Opaque" }
    LOD 100
    Pass {
        Program "vp" {
            SubProgram "gles3 " { "file:Game-PreviewDefault.gles3.glsl" }
            SubProgram "gles " { "file:Game-PreviewDefault.gles.glsl" }
            SubProgram "metal " { "file:Game-PreviewDefault.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Game-PreviewDefault.metal" }
        }
    }
}
}
