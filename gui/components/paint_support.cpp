/*
 * Implements the controls' shared drawing and text helpers. font builds on typeface, which takes
 * its face from a reference-counted pair shared by the whole process; the other functions keep no
 * state.
 */
#include "gui/components/paint_support.h"

namespace gui_paint
{

void blit(juce::Graphics& g, const juce::Image& image, int dx, int dy, int w, int h, int sx, int sy)
{
    if (image.isNull() || w <= 0 || h <= 0) return;
    g.drawImage(image, dx, dy, w, h, sx, sy, w, h);
}

namespace
{
// The two embedded faces, alive while any window (or caller) holds them, so that no typeface
// outlives the framework at unload.
struct Embedded_Faces
{
    juce::Typeface::Ptr plain = juce::Typeface::createSystemTypefaceFor(
        BinaryData::DejaVuSans_ttf, static_cast<size_t>(BinaryData::DejaVuSans_ttfSize));
    juce::Typeface::Ptr bold = juce::Typeface::createSystemTypefaceFor(
        BinaryData::DejaVuSansBold_ttf, static_cast<size_t>(BinaryData::DejaVuSansBold_ttfSize));
};
} // namespace

juce::Typeface::Ptr typeface(bool bold)
{
    // Joins the existing pair, or builds it when nobody holds one. In that case the pair is
    // released again on return, and the returned pointer keeps just its own face alive.
    const juce::SharedResourcePointer<Embedded_Faces> faces;
    return bold ? faces->bold : faces->plain;
}

juce::Font font(float height, bool bold, float horizontal_scale)
{
    juce::Font f(typeface(bold));
    f.setHeight(height);
    f.setHorizontalScale(horizontal_scale);
    return f;
}

juce::String latin1(const char* text)
{
    juce::String out;
    if (text == nullptr) return out;
    // Reading through unsigned char keeps bytes above 127 positive: 0xE9 becomes character 233,
    // where a signed char would give -23.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c)
        out += static_cast<juce::juce_wchar>(*c);
    return out;
}

juce::Colour target_colour(int drag_kind)
{
    switch (drag_kind)
    {
    case 0:
        return juce::Colour(0xFFECDC80);
    case 1:
        return juce::Colour(0xFF87EC80);
    case 2:
        return juce::Colour(0xFF5088C5);
    default:
        return juce::Colours::transparentBlack;
    }
}

void zone_veil(juce::Graphics& g, int w, int h)
{
    // At alpha 0.57 the control below still shows through at 43 percent.
    g.setColour(juce::Colours::black.withAlpha(0.57f));
    g.fillRect(0, 0, w, h);
}

} // namespace gui_paint
