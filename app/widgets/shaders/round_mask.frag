#version 440
// The source inside the largest circle (ellipse for a non-square item) that
// fits the item, with an edge one pixel wide smoothed.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float diameter;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    float distanceToEdge = (0.5 - length(qt_TexCoord0 - vec2(0.5))) * max(diameter, 1.0);
    float coverage = clamp(distanceToEdge + 0.5, 0.0, 1.0);
    fragColor = texture(source, qt_TexCoord0) * coverage * qt_Opacity;
}
