/*
 * Gives the always-inline group transposes bodies of their own, so the transpose code is inlined
 * into and built for each listed target.
 */
#include "VoiceLanes.h"

#include "TargetClones.h"

namespace voicelanes
{
TESSAPHON_TARGET_CLONES("avx2", "default")
void toLaneGroups(const float* const* rows, float* lanes, int groups, int count) noexcept
{
    groupRowsToLanes(rows, lanes, groups, count);
}

TESSAPHON_TARGET_CLONES("avx2", "default")
void fromLaneGroups(const float* lanes, float* const* rows, int groups, int count) noexcept
{
    groupLanesToRows(lanes, rows, groups, count);
}
} // namespace voicelanes
