// ui-probe: shows what the interface looks like without a host.
//
//   ui-probe list
//   ui-probe gallery WIDGET [--size WxH] [--state TOKENS] --out file.png
//   ui-probe gallery --all --out-dir DIR
//   ui-probe dump WIDGET [--size WxH] [--state TOKENS]
//
// gallery renders one widget in a state to a PNG (a component snapshot, which
// needs no window manager); dump prints every component of the rendered tree
// as one JSON object a line. Run it under Xvfb (xvfb-run -a) on a machine
// without a display.

#include "WidgetGallery.h"

#include "ui/widgets/ProgramTypeface.h"

#include <iostream>

namespace
{
using namespace kelvo;

// Returns the exit status as well as printing, so a caller can end with "return usage();". Status
// 2 means the command line did not make sense; 1 is kept for an unknown widget, a refused state or
// a file that could not be written.
int usage()
{
    std::cerr << "usage:\n"
                 "  ui-probe list\n"
                 "  ui-probe gallery WIDGET [--size WxH] [--state TOKENS] --out file.png\n"
                 "  ui-probe gallery --all --out-dir DIR\n"
                 "  ui-probe dump WIDGET [--size WxH] [--state TOKENS]\n";
    return 2;
}

// A width or height of 0 means --size was not given; renderToFile and runDump then take the
// widget's default for it. An empty state is passed on to the build as it is.
struct Options
{
    juce::String widget, state, out, outDir;
    int width = 0, height = 0;
    bool all = false;
};

// Splits at the first x, in either case: "640x480" and "640X480" both give 640 and 480. "640" and
// "640x" fail because the height is empty, and "10x20x30" because its height part, "20x30", is not
// all digits. Each side must lie in 1 to 8192. The outputs may already be overwritten when this
// returns false, so use them only on success.
bool parseSize (const juce::String& text, int& width, int& height)
{
    const auto w = text.upToFirstOccurrenceOf ("x", false, true);
    const auto h = text.fromFirstOccurrenceOf ("x", false, true);
    // The isEmpty tests are needed because containsOnly is true for an empty string.
    if (! w.containsOnly ("0123456789") || ! h.containsOnly ("0123456789") || w.isEmpty() || h.isEmpty())
        return false;
    width = w.getIntValue();
    height = h.getIntValue();
    return width > 0 && height > 0 && width <= 8192 && height <= 8192;
}

// Reads from index first, which lets main skip the command word. A repeated option overwrites the
// earlier value. On false the options may be half filled and must be dropped; main answers with
// the usage text, so a missing value needs no message here.
bool parseOptions (const juce::StringArray& args, int first, Options& options)
{
    for (int i = first; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Advances i past the value it takes, so the loop does not read that value again as an
        // option or a widget name.
        auto next = [&] (juce::String& into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        juce::String value;
        if (arg == "--size")
        {
            if (! next (value) || ! parseSize (value, options.width, options.height))
            {
                std::cerr << "--size needs WIDTHxHEIGHT\n";
                return false;
            }
        }
        else if (arg == "--state")
        {
            if (! next (options.state))
                return false;
        }
        else if (arg == "--out")
        {
            if (! next (options.out))
                return false;
        }
        else if (arg == "--out-dir")
        {
            if (! next (options.outDir))
                return false;
        }
        else if (arg == "--all")
        {
            options.all = true;
        }
        else if (! arg.startsWith ("--") && options.widget.isEmpty())
        {
            // Only the first bare word lands here; a second one falls through to the unknown
            // argument branch.
            options.widget = arg;
        }
        else
        {
            std::cerr << "unknown argument " << arg << "\n";
            return false;
        }
    }
    return true;
}

// Both gallery modes write through here. The widget and state are checked before the disk is
// touched, so a mistyped state leaves an existing image alone.
juce::Result renderToFile (const juce::String& widget, const juce::String& state, int width, int height, const juce::File& file)
{
    const auto* info = gallery::findWidget (widget);
    if (info == nullptr)
        return juce::Result::fail ("unknown widget \"" + widget + "\" (see ui-probe list)");

    gallery::Stage stage;
    auto result = gallery::build (widget, state, width > 0 ? width : info->defaultWidth,
                                  height > 0 ? height : info->defaultHeight, stage);
    if (result.failed())
        return result;

    const auto image = gallery::snapshot (stage);
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so without this the new PNG would sit behind
    // the old bytes.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        return juce::Result::fail ("cannot write " + file.getFullPathName());
    return juce::Result::ok();
}

// With --all the widget, --state, --size and --out are ignored: each widget is drawn at its
// default size in its main states. Relative paths resolve against the working directory, absolute
// ones are kept.
int runGallery (const Options& options)
{
    if (options.all)
    {
        if (options.outDir.isEmpty())
            return usage();
        const juce::File dir = juce::File::getCurrentWorkingDirectory().getChildFile (options.outDir);
        int written = 0;
        for (const auto& info : gallery::widgets())
            for (const auto& state : info.mainStates)
            {
                // The state "framed,down" of a widget W goes to W-framed_down.png.
                const auto file = dir.getChildFile (info.name + "-" + gallery::stateSlug (state) + ".png");
                const auto result = renderToFile (info.name, state, info.defaultWidth, info.defaultHeight, file);
                if (result.failed())
                {
                    std::cerr << result.getErrorMessage() << "\n";
                    // The first failure ends the run; images written before it stay on disk.
                    return 1;
                }
                ++written;
            }
        std::cout << written << " images written to " << dir.getFullPathName() << "\n";
        return 0;
    }

    if (options.widget.isEmpty() || options.out.isEmpty())
        return usage();
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.out);
    const auto result = renderToFile (options.widget, options.state, options.width, options.height, file);
    if (result.failed())
    {
        std::cerr << result.getErrorMessage() << "\n";
        return 1;
    }
    std::cout << file.getFullPathName() << "\n";
    return 0;
}

// Picks the size as renderToFile does, so a dump describes the same layout as the image made with
// the same options.
int runDump (const Options& options)
{
    const auto* info = gallery::findWidget (options.widget);
    if (info == nullptr)
    {
        std::cerr << "unknown widget \"" << options.widget << "\" (see ui-probe list)\n";
        return 1;
    }
    gallery::Stage stage;
    const auto result = gallery::build (options.widget, options.state, options.width > 0 ? options.width : info->defaultWidth,
                                        options.height > 0 ? options.height : info->defaultHeight, stage);
    if (result.failed())
    {
        std::cerr << result.getErrorMessage() << "\n";
        return 1;
    }
    gallery::snapshot (stage); // dump what a render leaves behind
    for (const auto& line : gallery::dumpTree (stage, gallery::designScaleOf (stage)))
        std::cout << line << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    if (args.isEmpty())
        return usage();

    // Must outlive every component, so it is created before any stage; the stages are locals of
    // the run functions and are gone before it shuts JUCE down.
    juce::ScopedJuceInitialiser_GUI juceInit;
    kelvo::ProgramTypeface::makeDefault();

    const auto command = args[0];
    if (command == "list")
    {
        for (const auto& info : kelvo::gallery::widgets())
        {
            juce::StringArray states;
            // An empty state is shown as a pair of quotes, or it would vanish from the joined
            // list: an empty state and "selected" print as "" | selected.
            for (const auto& state : info.mainStates)
                states.add (state.isEmpty() ? juce::String ("\"\"") : state);
            std::cout << info.name << "  " << info.description << "  (" << info.defaultWidth << "x" << info.defaultHeight
                      << "; states: " << states.joinIntoString (" | ") << ")\n";
        }
        return 0;
    }

    Options options;
    if (! parseOptions (args, 1, options))
        return usage();
    if (command == "gallery")
        return runGallery (options);
    if (command == "dump")
        return runDump (options);
    return usage();
}
