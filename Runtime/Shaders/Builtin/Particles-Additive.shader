// Particle billboards: vertex colour times the tint times the sampled texture,
// added to what is there (sparks, glows). Depth is tested, never written, and both
// faces draw, so stretched and rotated quads show from either side.
Shader "Particles/Additive" {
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
        Blend SrcAlpha One
        Program "vp" {
            SubProgram "gles3 " { "file:Particles-Additive.gles3.glsl" }
            SubProgram "gles " { "file:Particles-Additive.gles.glsl" }
            SubProgram "metal " { "file:Particles-Additive.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Particles-Additive.metal" }
        }
    }
}
}
