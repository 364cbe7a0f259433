#pragma once

// A host's view of the plug-in: the built VST3 (and VST2, where built) module loaded through
// JUCE's own hosting classes, with HOME pointed at a sandbox because the module keeps its data
// folder under HOME/Music.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

class Vst3Fixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/zendra-host-home-XXXXXX";
        home() = mkdtemp(pattern);
        std::filesystem::create_directories(std::filesystem::path(home()) / "Music");
        setenv("HOME", home().c_str(), 1);
        unsetenv("XDG_MUSIC_DIR");
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(home(), ignored);
    }
    static std::string& home()
    {
        static std::string path;
        return path;
    }

    std::unique_ptr<juce::AudioPluginInstance> load(juce::PluginDescription* out = nullptr)
    {
        return load_module(format, ZENDRA_VST3_PATH, out);
    }

    // The first plug-in type the module at `path` offers, instantiated at 44,100 Hz.
    static std::unique_ptr<juce::AudioPluginInstance>
    load_module(juce::AudioPluginFormat& moduleFormat, const juce::String& path, juce::PluginDescription* out = nullptr)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        moduleFormat.findAllTypesForFile(types, path);
        if (types.isEmpty()) return nullptr;
        if (out != nullptr) *out = *types[0];
        juce::String error;
        auto instance = moduleFormat.createInstanceFromDescription(*types[0], 44100.0, 512, error);
        EXPECT_TRUE(error.isEmpty()) << error;
        return instance;
    }

    juce::ScopedJuceInitialiser_GUI juce_runtime;
    juce::VST3PluginFormat format;
#if JUCE_PLUGINHOST_VST
    juce::VSTPluginFormat vst_format; // the VST2 module, where its interface headers were found
#endif
};

// A host application: JUCE takes a process as one only when an application factory is set, and
// only then installs its X error handlers (Xlib's default handler ends the process on the first
// error, for example a window property a bare X server without a window manager does not know).
// The suites that open editors in real windows use it.
class Vst3AppFixture : public Vst3Fixture
{
protected:
    static void SetUpTestSuite()
    {
        Vst3Fixture::SetUpTestSuite();
        juce::JUCEApplicationBase::createInstance = [] { return static_cast<juce::JUCEApplicationBase*>(nullptr); };
    }
    static void TearDownTestSuite()
    {
        juce::JUCEApplicationBase::createInstance = nullptr;
        Vst3Fixture::TearDownTestSuite();
    }

    // Shows `editor` in a window of its own at the screen's top left, in front.
    static void show_at_top_left(juce::Component& editor)
    {
        editor.setTopLeftPosition(0, 0);
        editor.addToDesktop(0);
        editor.setVisible(true);
        editor.toFront(false);
    }
};
