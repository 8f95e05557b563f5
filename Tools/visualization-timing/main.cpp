// visualization-timing: how long the sound visualization takes per frame.
//
//   visualization-timing [--frames N] [--size WxH] [--scene S] [--cap C] [--split]
//
// For every scene, window size (1280x720, 1920x1080) and resolution cap
// (720, 1080) it plays the probe's chord sequence for N frames (300 by
// default), timing the frame step (updateFrame) and the paint separately,
// and prints the median and 95th percentile of each in milliseconds; --size,
// --scene and --cap run only that one (for a profiler); --split also times
// the capped path's parts on their own: the scene at the cap, the scale-up
// into a whole frame, its copy, scale-up and copy in bands, and the
// scale-up straight into the window's image (without the backdrop's rows
// taken from its scaled copy, which the paint adds). The budget is half the
// frame interval: 16.7 ms at 30 frames a second, 8.3 ms at 60. The figures
// are recorded, not checked.

#include "../ui-probe/VisualizationDemo.h"

#include "ui/widgets/ProgramTypeface.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <vector>

namespace
{
double percentile (std::vector<double> values, double share)
{
    if (values.empty ())
        return 0.0;
    std::sort (values.begin (), values.end ());
    const auto index = static_cast<size_t> (std::min<double> (
        static_cast<double> (values.size () - 1), std::ceil (share * static_cast<double> (values.size ())) - 1.0));
    return values[index];
}

double milliseconds (std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now () - from).count ();
}
} // namespace

int main (int argc, char** argv)
{
    int frames = 300, onlyScene = 0, onlyCap = 0;
    bool split = false;
    juce::Point<int> onlySize;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const juce::String value = i + 1 < argc ? juce::String (argv[i + 1]) : juce::String ();
        const bool number = value.isNotEmpty () && value.containsOnly ("0123456789");
        if (arg == "--split")
        {
            split = true;
            continue;
        }
        if (arg == "--frames" && number)
            frames = juce::jlimit (1, 100000, value.getIntValue ());
        else if (arg == "--scene" && number)
            onlyScene = value.getIntValue ();
        else if (arg == "--cap" && number)
            onlyCap = value.getIntValue ();
        else if (arg == "--size" && value.matchesWildcard ("*x*", true) &&
                 value.removeCharacters ("xX").containsOnly ("0123456789"))
            onlySize = {value.upToFirstOccurrenceOf ("x", false, true).getIntValue (),
                        value.fromFirstOccurrenceOf ("x", false, true).getIntValue ()};
        else
        {
            std::cerr << "usage: visualization-timing [--frames N] [--size WxH] [--scene S] [--cap C] [--split]\n";
            return 2;
        }
        ++i;
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    kelvo::ProgramTypeface::makeDefault ();

    std::printf ("%-6s %-10s %-6s %12s %12s %12s %12s\n", "scene", "size", "cap", "update p50", "update p95",
                 "paint p50", "paint p95");
    for (const auto size : {juce::Point<int> (1280, 720), juce::Point<int> (1920, 1080)})
        for (int cap : {720, 1080})
            for (int scene = 1; scene <= 5; ++scene)
            {
                if ((onlySize.x > 0 && size != onlySize) || (onlyScene > 0 && scene != onlyScene) ||
                    (onlyCap > 0 && cap != onlyCap))
                    continue;
                kelvo::gallery::VisualizationDemo::Options options;
                options.scene = scene;
                options.frames = 0;
                options.maxResolution = cap;
                kelvo::gallery::VisualizationDemo demo (options);
                demo.setSize (size.x, size.y);
                auto& v = demo.visualization;
                juce::Image window (juce::Image::RGB, size.x, size.y, true);

                std::vector<double> updates, paints;
                for (int f = 0; f < frames; ++f)
                {
                    demo.playAudio ();
                    demo.now += 1000.0 / 30.0;
                    auto start = std::chrono::steady_clock::now ();
                    v.updateFrame (juce::String ("Glass Bells"), juce::String ("Keys 3 / 40"));
                    updates.push_back (milliseconds (start));
                    ++demo.frame;

                    start = std::chrono::steady_clock::now ();
                    {
                        juce::Graphics g (window);
                        v.paint (g);
                    }
                    paints.push_back (milliseconds (start));
                }
                if (split && v.getCachedFrame ().isValid ())
                {
                    std::vector<double> render, scale, copy, banded, direct;
                    juce::Image full (juce::Image::RGB, size.x, size.y, false);
                    for (int f = 0; f < frames; ++f)
                    {
                        auto start = std::chrono::steady_clock::now ();
                        {
                            juce::Image frameImage = v.getCachedFrame ();
                            juce::Graphics frame (frameImage);
                            frame.addTransform (juce::AffineTransform::scale ((float)cap / (float)size.y));
                            const juce::ScopedValueSetter<float> sc (v.renderScale, (float)cap / (float)size.y);
                            v.renderScene (frame);
                        }
                        render.push_back (milliseconds (start));
                        start = std::chrono::steady_clock::now ();
                        v.upscaler.scale (v.getCachedFrame (), full);
                        scale.push_back (milliseconds (start));
                        start = std::chrono::steady_clock::now ();
                        {
                            juce::Image band (juce::Image::RGB, size.x, 16, false);
                            juce::Graphics g (window);
                            for (int y = 0; y < size.y; y += 16)
                            {
                                v.upscaler.scaleRows (v.getCachedFrame (), size.x, size.y, y, band);
                                g.drawImageAt (band, 0, y);
                            }
                        }
                        banded.push_back (milliseconds (start));
                        start = std::chrono::steady_clock::now ();
                        {
                            const juce::Image::BitmapData pixels (window, juce::Image::BitmapData::writeOnly);
                            v.upscaler.scaleArea (v.getCachedFrame (), size.x, size.y, {size.x, size.y}, pixels.data,
                                                  pixels.lineStride, pixels.pixelStride);
                        }
                        direct.push_back (milliseconds (start));
                        start = std::chrono::steady_clock::now ();
                        {
                            juce::Graphics g (window);
                            g.drawImageAt (full, 0, 0);
                        }
                        copy.push_back (milliseconds (start));
                    }
                    std::printf ("split render %.3f scale %.3f copy %.3f banded %.3f direct %.3f\n",
                                 percentile (render, 0.5), percentile (scale, 0.5), percentile (copy, 0.5),
                                 percentile (banded, 0.5), percentile (direct, 0.5));
                }
                std::printf ("%-6d %4dx%-5d %-6d %12.3f %12.3f %12.3f %12.3f\n", scene, size.x, size.y, cap,
                             percentile (updates, 0.5), percentile (updates, 0.95), percentile (paints, 0.5),
                             percentile (paints, 0.95));
            }
    return 0;
}
