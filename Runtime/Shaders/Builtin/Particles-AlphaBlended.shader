// Particle billboards: vertex colour times the tint times the sampled texture,
// blended over what is there. Depth is tested, never written, and both
// faces draw, so stretched and rotated quads show from either side.
Shader "Particles/Alpha Blended" {
Properties {
    _MainTex ("Particle Texture", 2D) = "white" {}
    _TintColor ("Tint", Color) = (1,1,1,1)
}
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" "PreviewType"="Plane" }
    Pass {
        Cull Off
        Lighting Off
        ZWrite Off
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles3 " { "file:Particles-AlphaBlended.gles3.glsl" }
            SubProgram "gles " { "file:Particles-AlphaBlended.gles.glsl" }
            SubProgram "metal " { "file:Particles-AlphaBlended.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Particles-AlphaBlended.metal" }
        }
    }
}
}
