// A host asks the edit controller which parameter carries each MIDI
// controller on each channel, and validators ask beyond the table too
// (program change, poly pressure, channels that do not exist). Inside the
// table every controller maps to a parameter the controller lists; outside
// it the answer is "no mapping".
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <set>

namespace kelvo::test
{
namespace
{
using namespace Steinberg;

// A second edit controller from the bundle's own factory, connected to the
// hosted component the way a host connects its controller.
struct ConnectedController
{
    // The SDK's host object counts no references: it lives as long as this.
    Vst::HostApplication hostApplication;
    juce::DynamicLibrary module;
    IPluginFactory* factory = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;

    explicit ConnectedController (Vst::IComponent& component)
    {
        if (!module.open (KELVO_VST3_BINARY))
            return;
        using GetFactory = IPluginFactory*(PLUGIN_API*)();
        if (auto* get = (GetFactory)module.getFunction ("GetPluginFactory"))
            factory = get ();
        TUID controllerId{};
        if (factory == nullptr || component.getControllerClassId (controllerId) != kResultOk)
            return;
        void* created = nullptr;
        if (factory->createInstance (controllerId, Vst::IEditController::iid, &created) != kResultOk)
            return;
        controller = static_cast<Vst::IEditController*> (created);
        controller->initialize (&hostApplication);
        controller->queryInterface (Vst::IConnectionPoint::iid, (void**)&controllerPoint);
        component.queryInterface (Vst::IConnectionPoint::iid, (void**)&componentPoint);
        if (controllerPoint != nullptr && componentPoint != nullptr)
            controllerPoint->connect (componentPoint);
    }

    ~ConnectedController ()
    {
        if (controllerPoint != nullptr && componentPoint != nullptr)
            controllerPoint->disconnect (componentPoint);
        if (componentPoint != nullptr)
            componentPoint->release ();
        if (controllerPoint != nullptr)
            controllerPoint->release ();
        if (controller != nullptr)
        {
            controller->terminate ();
            controller->release ();
        }
        if (factory != nullptr)
            factory->release ();
    }
};

TEST (MidiMapping, EveryControllerOfTheTableMapsAndNothingBeyondIt)
{
    HostedPlugin host;
    auto* component = host.component ();
    ASSERT_NE (component, nullptr);
    ConnectedController connected (*component);
    ASSERT_NE (connected.controller, nullptr);
    Vst::IMidiMapping* mapping = nullptr;
    ASSERT_EQ (connected.controller->queryInterface (Vst::IMidiMapping::iid, (void**)&mapping), kResultOk);
    ASSERT_NE (mapping, nullptr);

    std::set<Vst::ParamID> listed;
    for (int32 i = 0; i < connected.controller->getParameterCount (); ++i)
    {
        Vst::ParameterInfo info{};
        ASSERT_EQ (connected.controller->getParameterInfo (i, info), kResultOk);
        listed.insert (info.id);
    }

    const int32 eventBuses = component->getBusCount (Vst::kEvent, Vst::kInput);
    ASSERT_GE (eventBuses, 1);
    // A validator asks for one bus more than there are, and maps only the buses that exist.
    Vst::BusInfo noBus{};
    EXPECT_NE (component->getBusInfo (Vst::kEvent, Vst::kInput, eventBuses, noBus), kResultOk);
    for (int32 bus = 0; bus < eventBuses; ++bus)
    {
        Vst::BusInfo info{};
        ASSERT_EQ (component->getBusInfo (Vst::kEvent, Vst::kInput, bus, info), kResultOk);
        ASSERT_EQ (info.channelCount, 16);
        std::set<Vst::ParamID> mapped;
        for (int16 channel = 0; channel < (int16)info.channelCount; ++channel)
        {
            for (int cc = 0; cc < Vst::kCountCtrlNumber; ++cc)
            {
                Vst::ParamID id = Vst::kNoParamId;
                ASSERT_EQ (mapping->getMidiControllerAssignment (bus, channel, (Vst::CtrlNumber)cc, id), kResultTrue)
                    << "channel " << channel << " controller " << cc;
                EXPECT_EQ (listed.count (id), 1u) << "channel " << channel << " controller " << cc;
                mapped.insert (id);
            }
            // Program change, poly pressure, quarter frame and beyond, and numbers no controller has.
            for (const int cc : {(int)Vst::kCountCtrlNumber, (int)Vst::kCtrlPolyPressure, (int)Vst::kCtrlQuarterFrame,
                                 140, 255, 32767, -1, -32768})
            {
                Vst::ParamID id = Vst::kNoParamId;
                EXPECT_EQ (mapping->getMidiControllerAssignment (bus, channel, (Vst::CtrlNumber)cc, id), kResultFalse)
                    << "channel " << channel << " controller " << cc;
            }
        }
        // Every channel and controller has a parameter of its own.
        EXPECT_EQ (mapped.size (), (size_t)info.channelCount * (size_t)Vst::kCountCtrlNumber);

        for (const int channel : {16, 17, 255, 32767, -1, -32768})
            for (const int cc : {0, 1, 64, 129})
            {
                Vst::ParamID id = Vst::kNoParamId;
                EXPECT_EQ (mapping->getMidiControllerAssignment (bus, (int16)channel, (Vst::CtrlNumber)cc, id),
                           kResultFalse)
                    << "channel " << channel << " controller " << cc;
            }
    }
    mapping->release ();
}
} // namespace
} // namespace kelvo::test
