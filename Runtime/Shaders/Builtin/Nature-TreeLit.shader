// A terrain's mesh tree: its prototype's mesh scaled per tree and squashed flat towards the
// camera in the cross-fade band, half lit by the ambient and half by the main light. Its
// billboard copy draws the tree's picture for the imposter atlas.
Shader "Nature/TreeLit" {
Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
    _Cutoff ("Alpha cutoff", Range(0,1)) = 0.5
}
SubShader {
    Tags { "Queue"="Geometry+200" "RenderType"="Opaque" }
    LOD 200
    Pass {
        Name "FORWARD"
        Tags { "LightMode"="ForwardBase" }
        Program "vp" {
            SubProgram "gles3 " { "file:TerrainEngine-Trees.gles3.glsl?TREE_MESH" }
            SubProgram "metal " { "file:TerrainEngine-Trees-Mesh.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:TerrainEngine-Trees-Mesh.metal" }
        }
    }
}
Dependency "BillboardShader" = "Hidden/TerrainEngine/TreeImposter"
}
