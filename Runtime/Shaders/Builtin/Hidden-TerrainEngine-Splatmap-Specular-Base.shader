// A far terrain's pre-blended base map (colour, gloss in alpha) with the specular kind's highlight.
Shader "Hidden/TerrainEngine/Splatmap/Specular-Base" {
Properties {
    _MainTex ("Base (RGB) Gloss (A)", 2D) = "white" {}
    _Color ("Main Color", Color) = (1,1,1,1)
    _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
    _Shininess ("Shininess", Range (0.03, 1)) = 0.078125
}
SubShader {
    Tags { "Queue"="Geometry-100" "RenderType"="Opaque" }
    LOD 150
    Pass {
        Name "FORWARD"
        Tags { "LightMode"="ForwardBase" }
        Program "vp" {
            SubProgram "gles3 " { "file:Hidden-TerrainEngine-Splatmap-Specular-Base.gles3.glsl" }
            SubProgram "metal " { "file:Hidden-TerrainEngine-Splatmap-Specular-Base.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:Hidden-TerrainEngine-Splatmap-Specular-Base.metal" }
        }
    }
}
}
