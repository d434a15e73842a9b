// Far mesh trees: each quad stood up from its corner offsets along the imposter camera's right
// and up, textured by its prototype's tile of the atlas, cut where the tile is empty.
Shader "Hidden/TerrainEngine/BillboardTree" {
Properties {
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
}
SubShader {
    Tags { "Queue"="AlphaTest" "RenderType"="TreeBillboard" }
    Cull Off
    LOD 200
    Pass {
        Name "FORWARD"
        Tags { "LightMode"="ForwardBase" }
        Program "vp" {
            SubProgram "gles3 " { "file:TerrainEngine-Trees.gles3.glsl?TREE_BILLBOARD" }
            SubProgram "metal " { "file:TerrainEngine-Trees-Billboard.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:TerrainEngine-Trees-Billboard.metal" }
        }
    }
}
}
