#version 440
// One pass of a separable Gaussian blur: the weighted sum of the texels
// along `texelStep` up to `reach` texels either side, weights of standard
// deviation `deviation` (in texels), normalised to one. Neighbouring taps are
// paired into one bilinear fetch, so a reach of n costs about n + 1 fetches.
// The source is premultiplied, so the colours blur without dark fringes.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 texelStep;
    float deviation;
    float reach;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    if (deviation <= 0.0 || reach < 1.0) {
        fragColor = texture(source, qt_TexCoord0) * qt_Opacity;
        return;
    }
    // Weights by the incremental Gaussian: g.x is the weight of the current
    // tap, multiplied by g.y (then by g.z for the step after) for the next.
    vec3 g;
    g.x = 1.0;
    g.y = exp(-0.5 / (deviation * deviation));
    g.z = g.y * g.y;
    vec4 sum = texture(source, qt_TexCoord0);
    float total = 1.0;
    g.xy *= g.yz;
    // At most 64 taps either side (a bounded loop for every shading language).
    for (int i = 1; i <= 63; i += 2) {
        if (float(i) > reach)
            break;
        float w1 = g.x;
        g.xy *= g.yz;
        float w2 = float(i + 1) <= reach ? g.x : 0.0;
        g.xy *= g.yz;
        float w = w1 + w2;
        float offset = (float(i) * w1 + float(i + 1) * w2) / w;
        sum += (texture(source, qt_TexCoord0 + texelStep * offset)
                + texture(source, qt_TexCoord0 - texelStep * offset)) * w;
        total += 2.0 * w;
    }
    fragColor = sum / total * qt_Opacity;
}
