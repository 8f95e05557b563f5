/*
 * Builds the popup menu of visualization choices and turns a chosen item ID back into a settings
 * change; both functions rely on the same ID ranges, so the ranges have to change in both
 * together.
 */
#include "ui/editor/VisualizationSettingsMenu.h"

namespace kelvo
{
juce::PopupMenu makeVisualizationSettingsMenu (const VisualizationSettings& settings, bool withKeyboardSection)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Max resolution");
    for (int height : {720, 1080, 1440, 2160})
        menu.addItem (height, height == 2160 ? juce::String ("4K UHD (2160p)") : juce::String (height) + "p", true,
                      settings.maxResolution == height);
    menu.addSectionHeader ("Frame rate");
    for (int rate : {15, 30, 60})
        menu.addItem (frameRateMenuOffset + rate, juce::String (rate) + " FPS", true, settings.frameRate == rate);
    if (withKeyboardSection)
    {
        menu.addSectionHeader ("Keyboard");
        menu.addItem (virtualKeysMenuId, "Virtual keys", true, settings.showVirtualKeys);
    }
    return menu;
}

bool applyVisualizationMenuResult (VisualizationSettings& settings, int result)
{
    if (result <= 0)
        return false;
    // Tested before the ranges because 20300 also lies above frameRateMenuOffset and would
    // otherwise become a frame rate of 10300. Of the rest, 1440 sets the resolution and 10030
    // gives 30 FPS.
    if (result == virtualKeysMenuId)
        settings.showVirtualKeys = !settings.showVirtualKeys;
    else if (result < frameRateMenuOffset)
        settings.maxResolution = result;
    else
        settings.frameRate = result - frameRateMenuOffset;
    return true;
}
} // namespace kelvo
