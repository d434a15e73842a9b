// A further four metallic/smoothness terrain layers added onto the first pass.
Shader "Hidden/TerrainEngine/Splatmap/Standard-AddPass" {
Properties {
    _Control ("Control (RGBA)", 2D) = "red" {}
    _Splat3 ("Layer 3 (A)", 2D) = "white" {}
    _Splat2 ("Layer 2 (B)", 2D) = "white" {}
    _Splat1 ("Layer 1 (G)", 2D) = "white" {}
    _Splat0 ("Layer 0 (R)", 2D) = "white" {}
    _Normal3 ("Normal 3", 2D) = "bump" {}
    _Normal2 ("Normal 2", 2D) = "bump" {}
    _Normal1 ("Normal 1", 2D) = "bump" {}
    _Normal0 ("Normal 0", 2D) = "bump" {}
    _Metallic0 ("Metallic 0", Range(0.0, 1.0)) = 0.0
    _Metallic1 ("Metallic 1", Range(0.0, 1.0)) = 0.0
    _Metallic2 ("Metallic 2", Range(0.0, 1.0)) = 0.0
    _Metallic3 ("Metallic 3", Range(0.0, 1.0)) = 0.0
    _Smoothness0 ("Smoothness 0", Range(0.0, 1.0)) = 1.0
    _Smoothness1 ("Smoothness 1", Range(0.0, 1.0)) = 1.0
    _Smoothness2 ("Smoothness 2", Range(0.0, 1.0)) = 1.0
    _Smoothness3 ("Smoothness 3", Range(0.0, 1.0)) = 1.0
    _MainTex ("BaseMap (RGB)", 2D) = "white" {}
    _Color ("Main Color", Color) = (1,1,1,1)
}
SubShader {
    Tags { "Queue"="Geometry-99" "RenderType"="Opaque" }
    LOD 150
    Pass {
        Name "FORWARD"
        Tags { "LightMode"="ForwardBase" }
        ZWrite Off
        Blend One One
        Program "vp" {
            SubProgram "gles3 " { "file:Nature-Terrain-Diffuse.gles3.glsl?TERRAIN_STANDARD+TERRAIN_ADD_PASS" }
            SubProgram "gles3 " { "file:Nature-Terrain-Diffuse.gles3.glsl?TERRAIN_STANDARD+TERRAIN_ADD_PASS+_TERRAIN_NORMAL_MAP" Keywords { "_TERRAIN_NORMAL_MAP" } }
            SubProgram "metal " { "file:Nature-Terrain-Diffuse.metal?TERRAIN_STANDARD+TERRAIN_ADD_PASS" }
            SubProgram "metal " { "file:Nature-Terrain-Diffuse.metal?TERRAIN_STANDARD+TERRAIN_ADD_PASS+_TERRAIN_NORMAL_MAP" Keywords { "_TERRAIN_NORMAL_MAP" } }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles3 " { Keywords { "_TERRAIN_NORMAL_MAP" } }
            SubProgram "metal " { "file:Nature-Terrain-Diffuse.metal?TERRAIN_STANDARD+TERRAIN_ADD_PASS" }
            SubProgram "metal " { "file:Nature-Terrain-Diffuse.metal?TERRAIN_STANDARD+TERRAIN_ADD_PASS+_TERRAIN_NORMAL_MAP" Keywords { "_TERRAIN_NORMAL_MAP" } }
        }
    }
}
}
