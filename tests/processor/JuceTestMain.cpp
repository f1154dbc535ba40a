// GoogleTest entry for tests that need the toolkit: the main thread becomes
// the message thread, as in a host.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    // The editor keeps the user's zoom in the user's configuration folder
    // ($XDG_CONFIG_HOME). Every run of a test program gets an empty one of
    // its own, never the real one; plug-ins hosted in the process read the
    // same variable.
    char folderTemplate[] = "/tmp/corvane-config-XXXXXX";
    const char* configFolder = mkdtemp (folderTemplate);
    if (configFolder == nullptr || setenv ("XDG_CONFIG_HOME", configFolder, 1) != 0)
        return 1;

    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI toolkit;
        ::testing::InitGoogleTest (&argc, argv);
        status = RUN_ALL_TESTS();
    }

    juce::File (configFolder).deleteRecursively();
    return status;
}
