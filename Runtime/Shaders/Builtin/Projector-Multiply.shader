// A projector's material that darkens what it falls on: inside the projector's
// frustum the target is multiplied by the texture times the colour, outside
// it is left alone (blob shadows).
Shader "Projector/Multiply" {
Properties {
    _ShadowTex ("Cookie", 2D) = "white" {}
    _Color ("Color", Color) = (1,1,1,1)
}
SubShader {
    Tags { "Queue"="Transparent" }
    Pass {
        ZWrite Off
        ColorMask RGB
        Blend DstColor Zero
        Offset -1, -1
        Program "vp" {
            SubProgram "gles3 " { "file:Projector-Multiply.gles3.glsl" }
            SubProgram "gles " { "file:Projector-Multiply.gles.glsl" }
            SubProgram "metal " { "file:Projector-Multiply.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Projector-Multiply.metal" }
        }
    }
}
Fallback Off
}
