// A terrain's first four surface layers: each layer texture tiled by its own scale and offset,
// weighed by the control map, lit as the lit shader's base pass lights, fogged linearly.
// Queued before the add passes, which draw in the next queues.
Shader "Nature/Terrain/Diffuse" {
Properties {
    _Control ("Control (RGBA)", 2D) = "red" {}
    _Splat3 ("Layer 3 (A)", 2D) = "white" {}
    _Splat2 ("Layer 2 (B)", 2D) = "white" {}
    _Splat1 ("Layer 1 (G)", 2D) = "white" {}
    _Splat0 ("Layer 0 (R)", 2D) = "white" {}
    _Normal3 ("Normal 3 (A)", 2D) = "bump" {}
    _Normal2 ("Normal 2 (B)", 2D) = "bump" {}
    _Normal1 ("Normal 1 (G)", 2D) = "bump" {}
    _Normal0 ("Normal 0 (R)", 2D) = "bump" {}
    _MainTex ("BaseMap (RGB)", 2D) = "white" {}
    _Color ("Main Color", Color) = (1,1,1,1)
}
SubShader {
    Tags { "Queue"="Geometry-100" "RenderType"="Opaque" }
    LOD 150
    Pass {
        Name "FORWARD"
        Tags { "LightMode"="ForwardBase" }
        Program "vp" {
            SubProgram "gles3 " { "file:Nature-Terrain-Diffuse.gles3.glsl" }
            SubProgram "gles3 " { "file:Nature-Terrain-Diffuse.gles3.glsl?_TERRAIN_NORMAL_MAP" Keywords { "_TERRAIN_NORMAL_MAP" } }
            SubProgram "metal " { "file:Nature-Terrain-Diffuse.metal" }
            SubProgram "metal " { "file:Nature-Terrain-Diffuse.metal?_TERRAIN_NORMAL_MAP" Keywords { "_TERRAIN_NORMAL_MAP" } }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles3 " { Keywords { "_TERRAIN_NORMAL_MAP" } }
            SubProgram "metal " { "file:Nature-Terrain-Diffuse.metal" }
            SubProgram "metal " { "file:Nature-Terrain-Diffuse.metal?_TERRAIN_NORMAL_MAP" Keywords { "_TERRAIN_NORMAL_MAP" } }
        }
    }
}
Dependency "AddPassShader" = "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"
Dependency "BaseMapShader" = "Diffuse"
}
