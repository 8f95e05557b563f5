#pragma once

#include <array>
#include <cstdint>

namespace kelvo
{
// Decides when the render loop takes a new engine snapshot between two of its
// steps: when a parameter changed, a smoother still ramps, or a modulation
// source that the last snapshot used has moved. It remembers which sources
// that snapshot used and the values it saw.
class SnapshotTrigger
{
public:
    // The smoothed wheel and expression, the highest pressure and slide.
    using ControllerLevels = std::array<float, 4>;

    // The source bits the last snapshot's reads logged.
    void noteSourcesUsed (std::uint32_t sourceBits) noexcept;
    // The source values the last snapshot saw.
    void remember (float lfo, const ControllerLevels& controllers, float swell) noexcept;
    // The next step takes a snapshot whatever the sources do.
    void force () noexcept { forced = true; }

    // Whether the controller levels need measuring before the test: the last
    // snapshot used one and something follows them.
    bool followsControllers (bool anyVoiceActive, std::uint32_t effectSourceBits) const noexcept;
    const ControllerLevels& rememberedControllers () const noexcept { return controllerReference; }

    // True when a new snapshot is due; the values become the remembered ones.
    bool isSnapshotDue (float lfo, float swell, const ControllerLevels& controllers, bool anyVoiceActive,
                        std::uint32_t effectSourceBits) noexcept;

private:
    float lfoReference = 0.0f;
    float swellReference = 0.0f;
    ControllerLevels controllerReference{};
    bool lfoInUse = false;
    bool swellInUse = false;
    bool controllersInUse = false;
    bool forced = false;
};
} // namespace kelvo
