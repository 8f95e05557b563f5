// Stand-in until the second table is merged in: no sounds yet.
#include "FactorySound.h"

namespace kelvo::factory
{
const std::vector<FactorySound>& factorySoundsOrganToExperimental ()
{
    static const std::vector<FactorySound> sounds;
    return sounds;
}
} // namespace kelvo::factory
