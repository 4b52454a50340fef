/*
 * Compiles the always-inline group transposes into each clone, in that clone's own instruction
 * set.
 */
#include "VoiceLanes.h"

#include "simd/InstructionSets.h"

namespace voicelanes
{
TESSAPHON_CLONES(avx2)
void toLaneGroups(const float* const* rows, float* lanes, int groups, int count) noexcept
{
    groupRowsToLanes(rows, lanes, groups, count);
}

TESSAPHON_CLONES(avx2)
void fromLaneGroups(const float* lanes, float* const* rows, int groups, int count) noexcept
{
    // With count 16, group 1 is read from lanes + 128 into rows 8 to 15.
    groupLanesToRows(lanes, rows, groups, count);
}
} // namespace voicelanes
