// A mesh tree drawn into its tile of the imposter atlas: its colour, opaque, unlit (the
// billboards that show it are lit by their vertex colours).
Shader "Hidden/TerrainEngine/TreeImposter" {
Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
    _HalfOverCutoff ("0.5 / Alpha cutoff", Range(0,1)) = 1.0
}
SubShader {
    Tags { "Queue"="Geometry" "RenderType"="Opaque" }
    Cull Off
    LOD 200
    Pass {
        Name "FORWARD"
        Tags { "LightMode"="ForwardBase" }
        Program "vp" {
            SubProgram "gles3 " { "file:TerrainEngine-Trees.gles3.glsl?TREE_IMPOSTER" }
            SubProgram "metal " { "file:TerrainEngine-Trees-Imposter.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:TerrainEngine-Trees-Imposter.metal" }
        }
    }
}
}
