// What a host really shows: the built VST3 module's editor opened in a real window, its pixels
// read back from the X server and compared with the picture the plug-in draws of itself
// in-process (written by zendra_editor_snapshot). Both draw with the same embedded images and
// font, so they agree pixel for pixel up to rounding.
#include "tests/host/Vst3Fixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <algorithm>
#include <memory>
#include <set>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
using HostEditorPicture = Vst3AppFixture;

// The window's pixels as the X server holds them (children included), or an invalid image.
juce::Image grab_window(unsigned long window, int width, int height)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return {};
    XSync(display, False);
    XImage* shot = XGetImage(display, static_cast<Window>(window), 0, 0, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), AllPlanes, ZPixmap);
    juce::Image picture;
    if (shot != nullptr)
    {
        picture = juce::Image(juce::Image::RGB, width, height, false);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const unsigned long p = XGetPixel(shot, x, y);
                picture.setPixelAt(x, y,
                                   juce::Colour(static_cast<juce::uint8>((p & shot->red_mask) >> 16),
                                                static_cast<juce::uint8>((p & shot->green_mask) >> 8),
                                                static_cast<juce::uint8>(p & shot->blue_mask)));
            }
        XDestroyImage(shot);
    }
    XCloseDisplay(display);
    return picture;
}

struct Difference
{
    int differing = 0; // pixels where a channel differs by more than the tolerance
    int largest = 0;
};

Difference compare(const juce::Image& a, const juce::Image& b, int tolerance)
{
    Difference d;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const juce::Colour p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            const int diff = std::max({std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                                       std::abs(p.getBlue() - q.getBlue())});
            d.largest = std::max(d.largest, diff);
            if (diff > tolerance) ++d.differing;
        }
    return d;
}

int distinct_colours(const juce::Image& image)
{
    std::set<juce::uint32> seen;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            seen.insert(image.getPixelAt(x, y).getARGB() & 0xFFF0F0F0u);
    return static_cast<int>(seen.size());
}

TEST_F(HostEditorPicture, TheHostShowsTheEditorAsItDrawsItself)
{
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";

    const juce::File reference = juce::File(home()).getChildFile("editor-in-process.png");
    juce::ChildProcess tool;
    ASSERT_TRUE(tool.start(juce::StringArray{ZENDRA_SNAPSHOT_TOOL, reference.getFullPathName(), "300"}));
    const juce::String toolOutput = tool.readAllProcessOutput();
    ASSERT_TRUE(tool.waitForProcessToFinish(60000));
    ASSERT_EQ(tool.getExitCode(), 0u) << toolOutput;
    const juce::Image expected = juce::ImageFileFormat::loadFrom(reference);
    ASSERT_EQ(expected.getWidth(), 850);
    ASSERT_EQ(expected.getHeight(), 558);
    ASSERT_GT(distinct_colours(expected), 40) << "the in-process picture holds drawn artwork";

    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    plugin->setPlayConfigDetails(0, 2, 44100.0, 512);
    plugin->prepareToPlay(44100.0, 512);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable(); // X11's own allocations while a window exists (see the editor suite)
#endif
    juce::Image shown;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        show_at_top_left(*editor);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1200);
        ASSERT_EQ(editor->getWidth(), 850);
        ASSERT_EQ(editor->getHeight(), 558);
        ASSERT_NE(editor->getPeer(), nullptr);
        shown = grab_window(reinterpret_cast<unsigned long>(editor->getPeer()->getNativeHandle()), 850, 558);
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    plugin->releaseResources();
    ASSERT_TRUE(shown.isValid()) << "the X server gave the window's pixels";

    const Difference d = compare(expected, shown, 24);
    if (d.differing > 0)
    {
        shown.convertedToFormat(juce::Image::ARGB);
        juce::FileOutputStream stream(juce::File(home()).getSiblingFile("zendra-editor-as-shown.png"));
        juce::PNGImageFormat().writeImageToStream(shown, stream);
    }
    // A few pixels may round apart where edges are anti-aliased; a missing or shifted drawing
    // differs over whole panels.
    EXPECT_LT(d.differing, 850 * 558 / 500) << "largest channel difference " << d.largest;
}
} // namespace
