// Detail quads standing up towards the camera, waving in the wind.
Shader "Hidden/TerrainEngine/Details/BillboardWavingDoublePass" {
Properties {
    _WavingTint ("Fade Color", Color) = (.7,.6,.5, 0)
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    _WaveAndDistance ("Wave and distance", Vector) = (12, 3.6, 1, 1)
    _Cutoff ("Cutoff", float) = 0.5
}
SubShader {
    Tags { "Queue"="Geometry+200" "RenderType"="Opaque" }
    Cull Off
    LOD 200
    Pass {
        Name "FORWARD"
        Tags { "LightMode"="ForwardBase" }
        Program "vp" {
            SubProgram "gles3 " { "file:TerrainEngine-Details.gles3.glsl?DETAIL_BILLBOARD" }
            SubProgram "metal " { "file:TerrainEngine-Details.metal?DETAIL_BILLBOARD" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:TerrainEngine-Details.metal?DETAIL_BILLBOARD" }
        }
    }
}
}
