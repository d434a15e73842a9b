// Detail meshes lit with their own normals; no wind.
Shader "Hidden/TerrainEngine/Details/Vertexlit" {
Properties {
    _WavingTint ("Fade Color", Color) = (.7,.6,.5, 0)
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    _WaveAndDistance ("Wave and distance", Vector) = (12, 3.6, 1, 1)
    _Cutoff ("Cutoff", float) = 0.5
}
SubShader {
    Tags { "Queue"="Geometry" "RenderType"="Opaque" }
    Cull Off
    LOD 200
    Pass {
        Name "FORWARD"
        Tags { "LightMode"="ForwardBase" }
        Program "vp" {
            SubProgram "gles3 " { "file:TerrainEngine-Details.gles3.glsl" }
            SubProgram "metal " { "file:TerrainEngine-Details.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:TerrainEngine-Details.metal" }
        }
    }
}
}
