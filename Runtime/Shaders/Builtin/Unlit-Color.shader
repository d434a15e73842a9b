// One colour without lighting.
Shader "Unlit/Color" {
Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
}
SubShader {
    Tags { "RenderType"="Opaque" }
    LOD 100
    Pass {
        Program "vp" {
            SubProgram "gles3 " { "file:Unlit-Color.gles3.glsl" }
            SubProgram "gles " { "file:Unlit-Color.gles.glsl" }
            SubProgram "metal " { "file:Unlit-Color.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Unlit-Color.metal" }
        }
    }
}
}
