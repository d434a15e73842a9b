// A further four specular terrain layers added onto the first pass.
Shader "Hidden/TerrainEngine/Splatmap/Specular-AddPass" {
Properties {
    _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
    _Shininess ("Shininess", Range (0.03, 1)) = 0.078125
    _Control ("Control (RGBA)", 2D) = "red" {}
    _Splat3 ("Layer 3 (A)", 2D) = "white" {}
    _Splat2 ("Layer 2 (B)", 2D) = "white" {}
    _Splat1 ("Layer 1 (G)", 2D) = "white" {}
    _Splat0 ("Layer 0 (R)", 2D) = "white" {}
    _Normal3 ("Normal 3", 2D) = "bump" {}
    _Normal2 ("Normal 2", 2D) = "bump" {}
    _Normal1 ("Normal 1", 2D) = "bump" {}
    _Normal0 ("Normal 0", 2D) = "bump" {}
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
            SubProgram "gles3 " { "file:Nature-Terrain-Diffuse.gles3.glsl?TERRAIN_SPECULAR+TERRAIN_ADD_PASS" }
            SubProgram "gles3 " { "file:Nature-Terrain-Diffuse.gles3.glsl?TERRAIN_SPECULAR+TERRAIN_ADD_PASS+_TERRAIN_NORMAL_MAP" Keywords { "_TERRAIN_NORMAL_MAP" } }
            SubProgram "metal " { "file:Nature-Terrain-Diffuse.metal?TERRAIN_SPECULAR+TERRAIN_ADD_PASS" }
            SubProgram "metal " { "file:Nature-Terrain-Diffuse.metal?TERRAIN_SPECULAR+TERRAIN_ADD_PASS+_TERRAIN_NORMAL_MAP" Keywords { "_TERRAIN_NORMAL_MAP" } }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles3 " { Keywords { "_TERRAIN_NORMAL_MAP" } }
            SubProgram "metal " { "file:Nature-Terrain-Diffuse.metal?TERRAIN_SPECULAR+TERRAIN_ADD_PASS" }
            SubProgram "metal " { "file:Nature-Terrain-Diffuse.metal?TERRAIN_SPECULAR+TERRAIN_ADD_PASS+_TERRAIN_NORMAL_MAP" Keywords { "_TERRAIN_NORMAL_MAP" } }
        }
    }
}
}
