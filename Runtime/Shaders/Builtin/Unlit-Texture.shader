// A texture without lighting, with its scale and offset.
Shader "Unlit/Texture" {
Properties {
    _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
    Tags { "Queue"="Geometry" "RenderType"="Opaque" }
    LOD 100
    Pass {
        Program "vp" {
            SubProgram "gles3 " { "file:Unlit-Texture.gles3.glsl" }
            SubProgram "gles " { "file:Unlit-Texture.gles.glsl" }
            SubProgram "metal " { "file:Unlit-Texture.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Unlit-Texture.metal" }
        }
    }
}
}
