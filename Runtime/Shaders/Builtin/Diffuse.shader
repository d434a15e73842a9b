// The plain lit diffuse surface (the lit shader's base pass): albedo texture times colour; far
// terrain patches draw their base map with it.
Shader "Diffuse" {
Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
    Tags { "Queue"="Geometry" "RenderType"="Opaque" }
    LOD 150
    Pass {
        Name "FORWARD"
        Tags { "LightMode"="ForwardBase" }
        Program "vp" {
            SubProgram "gles3 " { "file:Lit-ForwardBase.gles3.glsl" }
            SubProgram "metal " { "file:Lit-ForwardBase.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Lit-ForwardBase.metal" }
        }
    }
}
}
