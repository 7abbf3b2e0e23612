#pragma once

#include "tests/engine/ResourceLimits.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <ostream>

namespace juce
{
// Test failures show the path rather than the object's bytes.
inline void PrintTo (const File& file, std::ostream* out) { *out << file.getFullPathName(); }
} // namespace juce

// Points HOME at a fresh temporary folder for one test, so Documents resolves inside it;
// restores HOME and removes the folder afterwards.
class ScopedExportHome
{
public:
    ScopedExportHome()
        : home (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("stabwright-home-" + juce::Uuid().toDashedString()))
    {
        home.createDirectory();
        if (const char* previous = std::getenv ("HOME"))
            oldHome = previous;
        hadHome = std::getenv ("HOME") != nullptr;
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedExportHome()
    {
        if (hadHome)
            setenv ("HOME", oldHome.toRawUTF8(), 1);
        else
            unsetenv ("HOME");
        home.deleteRecursively();
    }

    juce::File documents() const { return home.getChildFile ("Documents"); }
    juce::File folder (const juce::String& name) const { return documents().getChildFile ("Stabwright").getChildFile (name); }

    juce::Array<juce::File> filesIn (const juce::String& name) const
    {
        return folder (name).findChildFiles (juce::File::findFiles, false);
    }

    const juce::File home;

private:
    juce::String oldHome;
    bool hadHome = false;
};
