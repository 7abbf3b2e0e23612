// The other side of a desktop file drag, for the end-to-end test: a small borderless
// window that plays the file manager (press and drag it to drag a file out) and the
// host's timeline (drop files on it and it writes down their paths).
//
//     stabwright_file_drag_peer --bounds X,Y,W,H [--offer FILE] [--record LOG]
//
// --offer names the file that a press-and-drag on the window drags out; --record names
// the file to which every dropped path is appended, one a line, as soon as it arrives.

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
constexpr int dragStartDistance = 4;

class PeerWindow : public juce::Component,
                   public juce::FileDragAndDropTarget
{
public:
    PeerWindow (juce::File offeredFile, juce::File recordFile)
        : offered (std::move (offeredFile)), record (std::move (recordFile))
    {
        setName ("Stabwright file drag peer");
        setOpaque (true);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (dropCount > 0 ? juce::Colours::darkgreen : juce::Colours::darkslategrey);
        g.setColour (juce::Colours::white);
        const auto offer = offered == juce::File() ? juce::String ("nothing") : offered.getFileName();
        g.drawFittedText ("drags " + offer + "\n" + juce::String (dropCount) + " dropped",
                          getLocalBounds().reduced (6), juce::Justification::centred, 3);
    }

    void mouseDown (const juce::MouseEvent&) override { dragStarted = false; }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (dragStarted || e.getDistanceFromDragStart() < dragStartDistance || ! offered.existsAsFile())
            return;

        dragStarted = true;
        juce::DragAndDropContainer::performExternalDragDropOfFiles ({ offered.getFullPathName() }, false, this);
    }

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }

    void filesDropped (const juce::StringArray& files, int, int) override
    {
        for (const auto& path : files)
        {
            std::cout << "dropped " << path << std::endl;
            if (record != juce::File())
                record.appendText (path + "\n", false, false, "\n");
        }
        ++dropCount;
        repaint();
    }

private:
    const juce::File offered, record;
    bool dragStarted = false;
    int dropCount = 0;
};

juce::String optionValue (const juce::StringArray& args, const juce::String& name)
{
    const int index = args.indexOf (name);
    return index >= 0 ? args[index + 1] : juce::String();
}

// "X,Y,W,H" in screen pixels; a small window at the top left when absent or malformed.
juce::Rectangle<int> parseBounds (const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens (text, ",", {});
    if (parts.size() != 4)
        return { 0, 0, 160, 160 };
    return { parts[0].getIntValue(), parts[1].getIntValue(), parts[2].getIntValue(), parts[3].getIntValue() };
}

juce::File fileOption (const juce::StringArray& args, const juce::String& name)
{
    const auto path = optionValue (args, name);
    return path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

class PeerApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "StabwrightFileDragPeer"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        const auto args = getCommandLineParameterArray();
        window = std::make_unique<PeerWindow> (fileOption (args, "--offer"), fileOption (args, "--record"));
        window->setBounds (parseBounds (optionValue (args, "--bounds")));
        window->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window->setVisible (true);
    }

    void shutdown() override { window = nullptr; }

private:
    std::unique_ptr<PeerWindow> window;
};
} // namespace

START_JUCE_APPLICATION (PeerApplication)
